#include "source/file_watch.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <sys/stat.h>
#endif

#include "util/file_io.h"

namespace tallomar {

FileSignature file_signature(const std::string& path) {
    FileSignature signature;
#ifdef _WIN32
    // No inode here: a file saved by rename shows through its time and size.
    struct _stat64 status {};
    if (_wstat64(to_path(path).c_str(), &status) != 0) {
        signature.error = std::strerror(errno);
        return signature;
    }
    signature.modified_ns = static_cast<std::int64_t>(status.st_mtime) * 1000000000;
#else
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        signature.error = std::strerror(errno);
        return signature;
    }
    signature.inode = static_cast<std::uint64_t>(status.st_ino);
    signature.modified_ns =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + static_cast<std::int64_t>(status.st_mtim.tv_nsec);
#endif
    signature.exists = true;
    signature.device = static_cast<std::uint64_t>(status.st_dev);
    signature.size = static_cast<std::uint64_t>(status.st_size);
    return signature;
}

FileWatch::FileWatch(std::string path) { reset(std::move(path)); }

void FileWatch::reset(std::string path) {
    path_ = std::move(path);
    read_ = file_signature(path_);
    pending_.reset();
}

bool FileWatch::look() {
    const FileSignature now = file_signature(path_);
    if (now == read_) {
        pending_.reset();
        return false;
    }
    if (pending_ && *pending_ == now) {
        read_ = now;
        pending_.reset();
        return true;
    }
    pending_ = now;
    return false;
}

}  // namespace tallomar
