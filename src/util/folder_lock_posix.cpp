#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "util/errors.h"
#include "util/file_io.h"
#include "util/folder_lock_platform.h"

namespace tallomar {

std::intptr_t open_lock_file(const std::string& path) {
    // Non-blocking, so that a FIFO planted at the name cannot hold the open.
    const int fd = ::open(to_path(path).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) throw FileError(path + ": " + std::generic_category().message(errno));
    return fd;
}

bool try_lock(std::intptr_t handle, const std::string& path) {
    // A lock of the open file itself (flock, not fcntl): two holders in one
    // process exclude each other too.
    while (::flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        const int error_number = errno;
        throw FileError(path + ": " + std::generic_category().message(error_number));
    }
    return true;
}

void close_lock_file(std::intptr_t handle) noexcept { ::close(static_cast<int>(handle)); }

}  // namespace tallomar
