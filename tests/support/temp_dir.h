// A temporary folder for a test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tallomar::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Path of a file inside the folder, as text.
    std::string file(std::string_view name) const;
    // Writes bytes to a file inside the folder (parents created); returns its path.
    std::string write(std::string_view name, std::string_view content) const;
    std::string read(std::string_view name) const;

private:
    std::filesystem::path path_;
};

// Changes the working directory for the lifetime of the object.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& path);
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

// The whole content of a file, or throws.
std::string read_bytes(const std::filesystem::path& path);

// How many files and folders the folder holds (not counting their contents).
std::size_t entry_count(const std::filesystem::path& folder);

}  // namespace tallomar::testing

#ifndef _WIN32
namespace tallomar::testing {

// Limits the size of files this process may write, so writes beyond it fail
// (with EFBIG) even for root; restores the previous limit afterwards.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(unsigned long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    unsigned long previous_soft_;
    void (*previous_handler_)(int);
};

}  // namespace tallomar::testing
#endif
