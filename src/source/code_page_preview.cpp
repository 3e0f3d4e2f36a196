#include "source/code_page_preview.h"

#include <map>

#include "source/file_encoding.h"
#include "source/parser.h"

namespace tallomar {
namespace {

// Enough for the first events of any file; the code pages offered have one
// byte per character, so a cut splits none.
constexpr std::size_t kPreviewBytes = 64 * 1024;

}  // namespace

std::vector<std::string> first_event_names(const std::string& path, const std::string& bytes,
                                           const std::string& code_page, std::size_t count) {
    const std::string text = decode_code_page_text(path, bytes.substr(0, kPreviewBytes), code_page);
    std::map<std::size_t, std::string> names;
    parse_sections(text, [&](std::size_t section, std::string_view key, std::string_view value) {
        if (section < count && key == "TaskName") names[section] = std::string(value);
    });
    std::vector<std::string> first;
    for (auto& [section, name] : names) first.push_back(std::move(name));
    return first;
}

}  // namespace tallomar
