#include "source/parser.h"

#include "source/file_encoding.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tallomar {

namespace {

// The reading rules on well-formed UTF-8 text, in one pass over it: lines,
// keys and values are views into the text; only what a section keeps is copied.
std::vector<Section> read_sections(std::string_view text) {
    std::vector<Section> sections;
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t end = pos;
        while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
        const std::string_view line = trim_view(text.substr(pos, end - pos));
        pos = end + ((end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') ? 2 : 1);

        if (line.empty()) continue;
        if (line.starts_with("[event")) {
            sections.emplace_back();
            continue;
        }
        if (sections.empty()) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim_view(line.substr(0, eq));
        if (key.empty()) continue;
        sections.back().set(std::string(key), std::string(trim_view(line.substr(eq + 1))));
    }
    return sections;
}

}  // namespace

std::vector<Section> parse_sections(std::string_view bytes) {
    bytes = skip_utf8_bom(bytes);
    // Bytes that are not well-formed UTF-8 are dropped before the lines are
    // read (which may join the text around them); well-formed text, the usual
    // case, is read where it is.
    if (is_valid_utf8(bytes)) return read_sections(bytes);
    return read_sections(sanitize_utf8(bytes));
}

std::vector<Section> load_events(const std::string& filename) {
    if (!path_exists(filename)) throw FileNotFoundError(filename);
    return parse_sections(scheduler_file_text(filename, read_file(filename)));
}

}  // namespace tallomar
