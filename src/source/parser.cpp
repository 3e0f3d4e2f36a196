#include "source/parser.h"

#include <cstdint>
#include <cstring>

#include "source/file_encoding.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tallomar {

namespace {

// The first line break ('\n' or '\r') at or after `pos`, or `size`; looked for
// eight bytes at a time, as lines are many and mostly short.
std::size_t line_break(const char* data, std::size_t pos, std::size_t size) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const auto has_byte = [](std::uint64_t word, char c) {
        const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
        return ((x - kOnes) & ~x & kHighs) != 0;
    };
    for (; pos + 8 <= size; pos += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + pos, 8);
        if (has_byte(word, '\n') || has_byte(word, '\r')) break;
    }
    while (pos < size && data[pos] != '\n' && data[pos] != '\r') ++pos;
    return pos;
}

// The length of the NUL bytes, byte-order marks (U+FEFF), zero-width
// characters (U+200B, U+200C, U+200D, U+2060) and white space at the start of
// a line, which is trimmed at its end.
std::size_t invisible_prefix(std::string_view line) {
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::string_view rest = line.substr(pos);
        if (rest.front() == '\0') {
            ++pos;
        } else if (rest.starts_with("\xEF\xBB\xBF") || rest.starts_with("\xE2\x80\x8B") ||
                   rest.starts_with("\xE2\x80\x8C") || rest.starts_with("\xE2\x80\x8D") ||
                   rest.starts_with("\xE2\x81\xA0")) {
            pos += 3;
        } else {
            const std::size_t spaces = rest.size() - trim_view_unicode(rest).size();
            if (spaces == 0) break;
            pos += spaces;
        }
    }
    return pos;
}

// The reading rules on well-formed UTF-8 text, in one pass over it:
// on_header(line, next line) at each event header, with the places where the
// header's line and the line after it begin; on_key(key, value) at each key
// line.  Lines, keys and values are views into the text.
template <typename OnHeader, typename OnKey>
void read_lines(std::string_view text, OnHeader on_header, OnKey on_key) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t begin = pos;
        const std::size_t end = line_break(data, pos, size);
        pos = std::min(size, end + ((end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') ? 2 : 1));
        std::string_view line = trim_view(text.substr(begin, end - begin));
        if (line.empty()) continue;
        // Only these first bytes can begin an invisible character.
        if (line.front() == '\0' || line.front() == '\xEF' || line.front() == '\xE2') {
            line.remove_prefix(invisible_prefix(line));
            if (line.empty()) continue;
        }
        if (line.starts_with("[event")) {
            on_header(begin, pos);
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim_view(line.substr(0, eq));
        if (!key.empty()) on_key(key, trim_view(line.substr(eq + 1)));
    }
}

}  // namespace

std::vector<Section> parse_sections(std::string bytes, const KeyLineVisitor& visit) {
    auto text = std::make_shared<std::string>(std::move(bytes));
    std::string_view body = skip_utf8_bom(*text);
    // Bytes that are not well-formed UTF-8 are dropped before the lines are
    // read (which may join the text around them); well-formed text, the usual
    // case, is read where it is.
    if (!is_valid_utf8(body)) {
        *text = sanitize_utf8(body);
        body = *text;
    }
    std::vector<Section> sections;
    std::size_t lines_begin = 0;  // of the last section
    const auto close_last = [&](std::size_t end) {
        if (!sections.empty()) sections.back() = Section(text, body.substr(lines_begin, end - lines_begin));
    };
    read_lines(
        body,
        [&](std::size_t line, std::size_t next_line) {
            close_last(line);
            sections.emplace_back();
            lines_begin = next_line;
        },
        [&](std::string_view key, std::string_view value) {
            if (!sections.empty() && visit) visit(sections.size() - 1, key, value);
        });
    close_last(body.size());
    return sections;
}

std::vector<Section> load_events(const std::string& filename, const KeyLineVisitor& visit,
                                 const SchedulerFileReading& reading) {
    if (!path_exists(filename)) throw FileNotFoundError(filename);
    return parse_sections(scheduler_file_text(filename, read_file(filename), reading), visit);
}

void read_key_lines(std::string_view lines, const std::function<void(std::string_view, std::string_view)>& visit) {
    read_lines(lines, [](std::size_t, std::size_t) {}, visit);
}

}  // namespace tallomar
