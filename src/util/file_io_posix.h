// The system calls that the POSIX atomic writer (file_io_posix.cpp) makes.
// Tests replace them to make each step fail; the program never changes them.
#pragma once

#include <cstddef>
#include <functional>

#include <sys/types.h>

namespace tallomar {

struct WriterSystemCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd, mode_t mode)> fchmod;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
};
WriterSystemCalls& writer_system_calls();

}  // namespace tallomar
