// The file's signature on POSIX systems: one stat, times to the nanosecond.
#include "source/file_watch.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace tallomar {

FileSignature file_signature(const std::string& path) {
    FileSignature signature;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        // The reason is part of the comparison, so a file that vanishes, or fails differently than
        // before, counts as changed.
        signature.error = std::strerror(errno);
        return signature;
    }
    signature.exists = true;
    signature.device = static_cast<std::uint64_t>(status.st_dev);
    signature.inode = static_cast<std::uint64_t>(status.st_ino);
    signature.size = static_cast<std::uint64_t>(status.st_size);
    // Widened before multiplying, so that the product is computed in 64 bits even where time_t is
    // narrower.
    signature.modified_ns =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    return signature;
}

}  // namespace tallomar
