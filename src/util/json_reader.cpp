/*
 * Turns parse failures into a position and a reason for the messages of parse_json. Positions are
 * computed from byte counts by rescanning the text, so this work is done only once a parse has
 * failed.
 */
#include "util/json_reader.h"

#include <algorithm>

namespace tallomar {
namespace json_reader_detail {

std::string position_text(std::string_view text, std::size_t bytes_read) {
    const std::string_view read = text.substr(0, std::min(bytes_read, text.size()));
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n'));
    const std::size_t last_break = read.rfind('\n');
    const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(bytes_read - line_start);
}

std::size_t too_deep_offset(std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skipping the escaped character keeps \" from ending the string, so brackets inside
            // strings are not counted.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth > 0 test above keeps an unmatched closing bracket from wrapping the
            // unsigned count.
            --depth;
        }
    }
    return text.size();
}

std::string library_reason(const std::exception& error) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
    std::string text = error.what();
    if (text.starts_with("[json.exception.")) {
        const std::size_t tag_end = text.find("] ");
        if (tag_end != std::string::npos) text.erase(0, tag_end + 2);
    }
    if (text.starts_with("parse error")) {
        const std::size_t colon = text.find(": ");
        // Only the first ": " is cut, so a reason containing colons stays whole.
        if (colon != std::string::npos) text.erase(0, colon + 2);
    }
    return text;
}

}  // namespace json_reader_detail

std::string invalid_json_message(const std::string& path, const InvalidJsonText& error) {
    return path + ": invalid JSON at " + error.what();
}

}  // namespace tallomar
