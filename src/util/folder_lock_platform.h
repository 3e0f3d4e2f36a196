// What each platform's file (folder_lock_posix.cpp, folder_lock_windows.cpp)
// supplies to folder_lock.cpp.  Inside util/ only.
#pragma once

#include <cstdint>
#include <string>

#include "util/folder_lock.h"

namespace tallomar {

// Opens (creating when missing) the lock file so that every account that may
// write the folder can lock it; throws FileError with the system's text.
// Links are not followed.
std::intptr_t open_lock_file(const std::string& path);
// Takes the exclusive lock without waiting (a LockCall).
LockAttempt try_lock(std::intptr_t handle, const std::string& path);
// Closes the file, which gives the lock back.
void close_lock_file(std::intptr_t handle) noexcept;

}  // namespace tallomar
