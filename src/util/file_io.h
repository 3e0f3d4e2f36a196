// Whole-file reads and atomic whole-file writes, with the operating system's
// own error texts.  Paths are UTF-8 strings.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tallomar {

// UTF-8 text <-> filesystem path, on every platform.
std::filesystem::path to_path(std::string_view utf8);
std::string path_text(const std::filesystem::path& path);

// True when a file, folder or anything else exists at the path.
bool path_exists(std::string_view path);

// The whole file as bytes.  Throws FileError ("{path}: {system text}") when
// the path cannot be opened or read, a folder included.
std::string read_file(std::string_view path);

// Replaces the file with `content` atomically: the bytes go to a temporary file
// in the same folder, which is then renamed over the target.  On any failure
// the temporary file is removed, the previous file stays as it was, and a
// FileError carrying the system's text is thrown.
void write_file_atomic(std::string_view path, std::string_view content);

// Text with "\n" line breaks in the platform's line ends ("\r\n" on Windows).
std::string platform_line_ends(std::string_view text);

// Creates the folder with any missing parents; one that exists is fine.
// Throws FileError ("{path}: {system text}") when it cannot be created or the
// path names something other than a folder.
void create_folder(std::string_view path);

// The user's home folder.
std::filesystem::path home_directory();

// A leading "~" (alone, or followed by a separator) becomes the home folder.
std::string expand_user(std::string_view path);

}  // namespace tallomar
