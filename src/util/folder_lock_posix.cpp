#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/errors.h"
#include "util/file_io.h"
#include "util/folder_lock_platform.h"

namespace tallomar {
namespace {

// Non-blocking, so that a FIFO planted at the name cannot hold the open.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

[[noreturn]] void fail(const std::string& path, int error_number) {
    throw FileError(path + ": " + std::generic_category().message(error_number));
}

// Readable by all, and writable by the group and the others as far as they
// may write the folder, whatever the umask: any account publishing into a
// shared folder can open the file as its creator did.
mode_t lock_file_mode(const std::string& path) {
    struct stat folder {};
    const mode_t shared = ::stat(to_path(path).parent_path().c_str(), &folder) == 0 ? folder.st_mode & 0022 : 0;
    return 0644 | shared;
}

}  // namespace

// An existing file is opened for writing, else for reading alone (an account
// that may not write it still locks it: flock takes a descriptor of either
// kind); a missing one is created.  Opening without O_CREAT first keeps an
// existing file of another account in a sticky folder open to us
// (protected_regular refuses O_CREAT there).
std::intptr_t open_lock_file(const std::string& path) {
    const auto name = to_path(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(name.c_str(), O_RDWR | kOpenFlags);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(name.c_str(), O_RDONLY | kOpenFlags);
        if (fd >= 0) return fd;
        if (errno != ENOENT) fail(path, errno);
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0644);
        if (fd >= 0) {
            // The umask has had its say at the open; fchmod gives the bits
            // meant.  Should it fail, the file still locks for this account.
            const int changed = ::fchmod(fd, lock_file_mode(path));
            static_cast<void>(changed);
            return fd;
        }
        if (errno != EEXIST) fail(path, errno);
        // Made by another publication between the two opens: open that one.
    }
    fail(path, EEXIST);
}

LockAttempt try_lock(std::intptr_t handle, const std::string& path) {
    // A lock of the open file itself (flock, not fcntl): two holders in one
    // process exclude each other too.
    while (::flock(static_cast<int>(handle), LOCK_EX | LOCK_NB) != 0) {
        const int error_number = errno;
        if (error_number == EINTR) continue;
        if (error_number == EWOULDBLOCK) return LockAttempt::held_elsewhere;
        if (error_number == ENOLCK || error_number == ENOSYS || error_number == EOPNOTSUPP)
            return LockAttempt::unsupported;
        fail(path, error_number);
    }
    return LockAttempt::taken;
}

void close_lock_file(std::intptr_t handle) noexcept { ::close(static_cast<int>(handle)); }

}  // namespace tallomar
