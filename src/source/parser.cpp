#include "source/parser.h"

#include "util/errors.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tallomar {

std::vector<Section> parse_sections(std::string_view bytes) {
    const std::string text = sanitize_utf8(skip_utf8_bom(bytes));
    std::vector<Section> sections;
    for (std::string_view raw_line : split_lines(text)) {
        const std::string line = trim(raw_line);
        if (line.empty()) continue;
        if (line.starts_with("[event")) {
            sections.emplace_back();
            continue;
        }
        if (sections.empty()) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(std::string_view(line).substr(0, eq));
        if (key.empty()) continue;
        sections.back().set(key, trim(std::string_view(line).substr(eq + 1)));
    }
    return sections;
}

std::vector<Section> load_events(const std::string& filename) {
    if (!path_exists(filename)) throw FileNotFoundError(filename);
    return parse_sections(read_file(filename));
}

}  // namespace tallomar
