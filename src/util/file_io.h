// Whole-file reads and atomic whole-file writes, with the operating system's
// own error texts.  Paths are UTF-8 strings.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tallomar {

// UTF-8 text <-> filesystem path, on every platform.
std::filesystem::path to_path(std::string_view utf8);
std::string path_text(const std::filesystem::path& path);

// True when a file, folder or anything else exists at the path: only "no
// such file" answers false, so a looping link or a folder that may not be
// entered counts as present and its reading reports the system's reason.
bool path_exists(std::string_view path);

// The whole file as bytes.  The path (links followed) must name a regular
// file: it is opened without blocking, so a FIFO or a device is refused with
// FileError "{path}: not a regular file" instead of hanging or reading
// forever.  Throws FileError ("{path}: {system text}") when the path cannot be
// opened or read, a folder included.
std::string read_file(std::string_view path);

// What an atomic write does with a symbolic link at the target path.
enum class AtLink {
    follow,   // the link stays; the file it points to is replaced
    replace,  // the link itself is replaced by the new file; nothing is followed
};

// Replaces the file with `content` atomically: the bytes go to a temporary file
// with an unpredictable name, created exclusively in the same folder, which is
// then renamed over the target.  The new file keeps the read, write and execute
// permissions of a regular file it replaces, never the set-user-ID,
// set-group-ID or sticky bits.  On any failure the temporary file is removed,
// the previous file stays as it was, and a FileError carrying the system's
// text is thrown.
void write_file_atomic(std::string_view path, std::string_view content, AtLink at_link = AtLink::follow);

// One file of a write of several.
struct FileContent {
    std::string path;
    std::string content;
};

// Replaces several files as one step as far as a file system allows: every
// content first goes to its own temporary file, as write_file_atomic does, and
// only when all of them are written are they renamed over their targets, in
// the order given.  A failure while writing (a folder standing at a target
// included) leaves every target as it was.  A failed rename, which needs an
// error of the file system itself (or, on Windows, a file held open by another
// program), leaves the targets before it replaced and the others as they were.
// No temporary file is left behind; the FileError names the file that failed.
// A stop (a signal, a console's close) that comes during the renames waits
// for the last of them (StopsDeferred); one that comes before them removes
// the temporary files and ends the program with every target as it was.
void write_files_atomic(const std::vector<FileContent>& files, AtLink at_link = AtLink::follow);

// Deletes the temporary files that atomic writes of `path` left behind (a
// program killed while writing) and that were last changed more than `age`
// ago.  Only regular files named as those writes name them are touched;
// failures are ignored.
void remove_stale_temporaries(std::string_view path, std::chrono::minutes age);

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
