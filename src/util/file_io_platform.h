// The atomic writer's steps, which each platform's file (file_io_posix.cpp,
// file_io_windows.cpp) carries out with its own system calls, and the helpers
// they share.  Inside util/ only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "util/file_io.h"

namespace tallomar::file_io_detail {

// Throws FileError "{path}: {text of the errno value}".
[[noreturn]] void throw_system_error(std::string_view path, int error_number);

// A name for a temporary file next to `target` that nobody can guess in
// advance: twelve random letters and digits.
std::filesystem::path temporary_sibling(const std::filesystem::path& target);

// Tries this many names before giving up on a folder full of planted files.
constexpr int kTemporaryNameTries = 100;

// A content written in full to its temporary file, waiting to be renamed over
// its target.
struct StagedFile {
    std::string path;  // as the caller named it, for messages
    std::filesystem::path target;
    std::filesystem::path temporary;
    int ticket = -1;  // of hold_temporary, while the temporary file exists
};

// Writes the content to a new temporary file next to the target; throws, with
// nothing left behind, when that fails or a folder stands at the target.
StagedFile stage_file(std::string_view path, std::string_view content, AtLink at_link);
// Renames the temporary file over the target; on failure removes it and throws.
void commit_file(const StagedFile& staged);
// Removes the temporary file of a write given up.  Both release the ticket.
void discard_file(const StagedFile& staged) noexcept;

}  // namespace tallomar::file_io_detail
