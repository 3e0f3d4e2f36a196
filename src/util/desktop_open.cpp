// The file: URL of a path and the one system opener; the opener itself is
// in desktop_open_posix.cpp and desktop_open_windows.cpp.
#include "util/desktop_open.h"

#include <string_view>

#include "util/desktop_open_platform.h"

namespace tallomar {
namespace {

// ASCII letters and digits, "-", ".", "_", "~" and "/", whatever the locale.
bool is_kept_in_url(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

std::string percent_encoded(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (is_kept_in_url(c)) {
            out += byte;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool starts_with_drive(std::string_view path) {
    const char letter = path.empty() ? '\0' : path[0];
    return path.size() >= 2 && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && path[1] == ':';
}

}  // namespace

std::string file_url(const std::filesystem::path& absolute_path) {
    const std::string path = desktop_open_detail::slash_separated(absolute_path);
    if (path.rfind("//", 0) == 0) return "file:" + percent_encoded(path);  // a UNC share
    if (starts_with_drive(path)) return "file:///" + path.substr(0, 2) + percent_encoded(path.substr(2));
    return "file://" + percent_encoded(path);
}

DesktopOpener& system_desktop_opener() {
    static SystemDesktopOpener opener;
    return opener;
}

}  // namespace tallomar
