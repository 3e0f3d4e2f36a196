// Noticing that the scheduler file has been changed by another program.
//
// A look costs one stat of the path (on Windows, one handle opened for the
// file's attributes alone).  A change is reported once the file has stayed the
// same over two looks in a row, so a file that is still being written
// (truncated, then filled) is not read half-way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tallomar {

// What a stat of the path shows: the file's identity (an editor that saves by
// writing a new file and renaming it over the old one changes it), size and
// modification time, or the reason it could not be looked at.
struct FileSignature {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::string error;
    bool operator==(const FileSignature&) const = default;
};

// The signature of the file at `path` (links followed); never throws.
FileSignature file_signature(const std::string& path);

class FileWatch {
public:
    // The file as it is now counts as read.
    explicit FileWatch(std::string path);
    // The file as it was when it was read.
    FileWatch(std::string path, FileSignature read);

    // Looks at the file once.  True when it differs from the state last read
    // and is the same as at the previous look: time to read it again.  The
    // state seen then counts as read from then on, whether the read succeeds
    // or not, so a file that cannot be read is tried again at its next change.
    bool look();

    const std::string& path() const { return path_; }
    // Watches another file, which counts as read as it is now.
    void reset(std::string path);

private:
    std::string path_;
    FileSignature read_;
    std::optional<FileSignature> pending_;
};

}  // namespace tallomar
