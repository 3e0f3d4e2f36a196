// One writer at a time in a folder: an advisory lock on a lock file in it,
// taken by every publication, so two programs publishing into one folder at
// once (the window and a scheduled task, or two tasks) cannot mix their files.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tallomar {

// The lock file's name; the file stays in the folder between publications.
inline constexpr const char* FOLDER_LOCK_FILE = ".tallomar-publish.lock";

// How long a publication waits for another one in the same folder.
inline constexpr std::chrono::milliseconds FOLDER_LOCK_PATIENCE{30000};

// What one attempt at the lock found.
enum class LockAttempt {
    taken,
    held_elsewhere,
    unsupported,  // the file system keeps no locks (ENOLCK and the like)
};
// One attempt at the exclusive lock of the open lock file `handle`, without
// waiting; throws FileError naming `path` on a failure other than these.
using LockCall = LockAttempt (*)(std::intptr_t handle, const std::string& path);

class FolderLock {
public:
    // Takes the lock of the folder (which must exist), waiting up to
    // `patience` while another holder has it.  Throws FileError
    // "{folder}: another publication is in progress" when it is still held
    // then, and FileError "{lock file}: {system text}" when the lock file
    // cannot be opened.  Where the file system keeps no locks the folder is
    // used without one, and one line on `warnings` (standard error when none)
    // says so.  The lock is given back when the object goes, or when the
    // program ends in any way.  `lock` replaces the system's lock call
    // (tests).
    FolderLock(std::string_view folder, std::chrono::milliseconds patience = FOLDER_LOCK_PATIENCE,
               std::ostream* warnings = nullptr, LockCall lock = nullptr);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    std::intptr_t handle_;  // the open lock file: a descriptor or a HANDLE
};

}  // namespace tallomar
