// The watch itself; file_signature() is in file_watch_posix.cpp and
// file_watch_windows.cpp.
#include "source/file_watch.h"

#include <utility>

namespace tallomar {

FileWatch::FileWatch(std::string path) { reset(std::move(path)); }

FileWatch::FileWatch(std::string path, FileSignature read) : path_(std::move(path)), read_(std::move(read)) {}

void FileWatch::reset(std::string path) {
    path_ = std::move(path);
    read_ = file_signature(path_);
    pending_.reset();
}

bool FileWatch::look() {
    const FileSignature now = file_signature(path_);
    if (now == read_) {
        // The file is back to the state last read, so a change seen once is forgotten.
        pending_.reset();
        return false;
    }
    if (pending_ && *pending_ == now) {
        read_ = now;
        pending_.reset();
        return true;
    }
    // A new state starts the wait again: with A read, looks that see B, C, C return false, false,
    // true.
    pending_ = now;
    return false;
}

}  // namespace tallomar
