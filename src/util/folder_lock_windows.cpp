/*
 * Supplies the folder lock's open, attempt and close steps through a Win32 file handle. The handle
 * travels as an integer and is cast back in each later call. An attempt returns at once, which
 * leaves the waiting to the caller, and closing the handle gives up the lock.
 */
#include <system_error>

#include <windows.h>

#include "util/errors.h"
#include "util/file_io.h"
#include "util/folder_lock_platform.h"

namespace tallomar {

// An account that may not write an existing lock file opens it for reading:
// LockFileEx takes a handle of either kind.  The file's access is the
// folder's inherited one.
std::intptr_t open_lock_file(const std::string& path) {
    // Full sharing lets a second publication open the file and meet the lock instead of a sharing
    // violation. A link at the name is opened itself, not followed.
    const auto open = [&](DWORD access) {
        return CreateFileW(to_path(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    };
    HANDLE file = open(GENERIC_READ | GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) file = open(GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE)
        throw FileError(path + ": " + std::system_category().message(static_cast<int>(GetLastError())));
    return reinterpret_cast<std::intptr_t>(file);
}

LockAttempt try_lock(std::intptr_t handle, const std::string& path) {
    // The zeroed offset and the length of 1 lock the first byte, which works even in an empty
    // file. Holders exclude each other only by locking the same range.
    OVERLAPPED at_start{};
    if (LockFileEx(reinterpret_cast<HANDLE>(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &at_start))
        return LockAttempt::taken;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return LockAttempt::held_elsewhere;
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return LockAttempt::unsupported;
    throw FileError(path + ": " + std::system_category().message(static_cast<int>(error)));
}

void close_lock_file(std::intptr_t handle) noexcept { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

}  // namespace tallomar
