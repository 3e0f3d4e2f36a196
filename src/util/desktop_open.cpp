// The file: URL of a path and the one system opener; the opener itself is
// in desktop_open_posix.cpp and desktop_open_windows.cpp.
#include "util/desktop_open.h"

#include <string_view>

#include "util/desktop_open_platform.h"
#include "util/text.h"

namespace tallomar {
namespace {

bool starts_with_drive(std::string_view path) {
    const char letter = path.empty() ? '\0' : path[0];
    return path.size() >= 2 && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && path[1] == ':';
}

}  // namespace

std::string file_url(const std::filesystem::path& absolute_path) {
    const std::string path = desktop_open_detail::slash_separated(absolute_path);
    if (path.rfind("//", 0) == 0) return "file:" + percent_encoded(path, "/");  // a UNC share
    if (starts_with_drive(path)) return "file:///" + path.substr(0, 2) + percent_encoded(path.substr(2), "/");
    return "file://" + percent_encoded(path, "/");
}

DesktopOpener& system_desktop_opener() {
    static SystemDesktopOpener opener;
    return opener;
}

}  // namespace tallomar
