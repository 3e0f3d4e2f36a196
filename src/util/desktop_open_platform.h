// What the two platforms' files (desktop_open_posix.cpp,
// desktop_open_windows.cpp) supply to the shared part.  Inside util/ only.
#pragma once

#include <filesystem>
#include <string>

namespace tallomar::desktop_open_detail {

// The path's text (UTF-8) with "/" as its only separator.  A leading pair of
// separators (a Windows UNC share) stays a pair.
std::string slash_separated(const std::filesystem::path& path);

}  // namespace tallomar::desktop_open_detail
