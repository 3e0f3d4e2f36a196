// What the operating system says where tests provoke its errors, and paths in
// the platform's notation, so one expectation holds on Linux and on Windows.
#pragma once

#include <filesystem>
#include <string>

namespace tallomar::testing {

#ifdef _WIN32
inline constexpr const char* kFolderOpenedAsFile = "Permission denied";  // _wfopen of a folder
inline constexpr const char* kFolderReplacedByFile = "Access denied";    // MoveFileExW onto a folder
inline constexpr const char* kNameTooLongForTemporary = "No such file or directory";
#else
inline constexpr const char* kFolderOpenedAsFile = "Is a directory";
inline constexpr const char* kFolderReplacedByFile = "Is a directory";
inline constexpr const char* kNameTooLongForTemporary = "File name too long";
#endif

// "a/b/c" with the platform's separator ("a\b\c" on Windows).
inline std::string native_path(std::string path) {
    for (char& c : path)
        if (c == '/') c = static_cast<char>(std::filesystem::path::preferred_separator);
    return path;
}

}  // namespace tallomar::testing
