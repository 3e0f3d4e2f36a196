// What each platform's file (temporary_files_posix.cpp,
// temporary_files_windows.cpp) supplies to temporary_files.cpp.  Inside
// util/ only.
#pragma once

#include <cstddef>
#include <filesystem>

namespace tallomar {

// Files held at once (a publication writes three) and the longest name kept,
// in the platform's path characters, its terminating NUL included.
inline constexpr std::size_t kHeldFiles = 16;
inline constexpr std::size_t kHeldNameSize = 4096;

// Deletes one file by its NUL-terminated name; safe in a signal handler.
void delete_held_file(const std::filesystem::path::value_type* name) noexcept;

}  // namespace tallomar
