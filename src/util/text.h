// Text helpers on UTF-8 strings: cleaning, trimming, splitting, counting and
// Unicode lower-casing.  Every function takes and returns well-formed UTF-8
// unless it says otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallomar {

// The length of the well-formed UTF-8 sequence at the start of `s` (ranges as
// in the Unicode standard, table 3-7), with its code point in `code_point`
// when given; 0 when none begins there (or `s` is empty).
std::size_t utf8_sequence_length(std::string_view s, char32_t* code_point = nullptr);

// `text` with each byte but ASCII letters, digits, "-._~" and those of `kept`
// as its %XX escape (upper-case hexadecimal), whatever the locale.
std::string percent_encoded(std::string_view text, std::string_view kept = "");

// Drops every byte that is not part of a well-formed UTF-8 sequence (no
// overlong forms, no surrogates, nothing above U+10FFFF), one byte at a time,
// so a well-formed character right after a bad byte is kept.
std::string sanitize_utf8(std::string_view bytes);

// True when the text is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Removes a UTF-8 byte-order mark at the very start, if there is one.
std::string_view skip_utf8_bom(std::string_view text);

// The code points of well-formed UTF-8 text.
std::u32string to_code_points(std::string_view text);

// Unicode white space as str.strip() knows it: the ASCII spaces and controls
// U+0009-U+000D and U+001C-U+001F, U+0085, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F and U+3000.
bool is_unicode_space(char32_t c);

// The text without Unicode white space at both ends.
std::string trim(std::string_view text);
// The same, as a view into `text`.
std::string_view trim_view_unicode(std::string_view text);
// trim_view_unicode, with the common case of text read from files settled
// inline: text that starts and ends with a visible ASCII character.
inline std::string_view trim_view(std::string_view text) {
    const auto visible_ascii = [](char c) { return c > 0x20 && c < 0x7F; };
    if (!text.empty() && visible_ascii(text.front()) && visible_ascii(text.back())) return text;
    return trim_view_unicode(text);
}

// Full Unicode lower-case mapping of the root locale (final sigma, dotted
// capital I and the like handled as Unicode says).
std::string unicode_lower(std::string_view text);

// The text with its control characters written as escapes (\n, \r, \t,
// \x1b...), so that a line of console output stays one line and no name
// read from a file can steer the terminal.
std::string one_line(std::string_view text);

// Writes the lowest `width` decimal digits of `value` to out[0..width), with
// leading zeros: the one zero-padding writer of dates, times and row ids.
void put_digits(char* out, std::uint64_t value, int width);
// The same as a text: zero_padded(7, 2) is "07".
std::string zero_padded(std::uint64_t value, int width);

// A whole decimal number: optional sign, ASCII digits only (at least one),
// any number of leading zeros.  Nothing for other text.  Numbers beyond the
// 64-bit range saturate at its ends, so they stay out of any valid range.
std::optional<std::int64_t> parse_whole_number(std::string_view text);

// The first `limit` characters (code points) of well-formed UTF-8 text, or
// all of it when it has no more; never ends inside a character.
std::string_view first_characters(std::string_view text, std::size_t limit);

// The text with every `from` character written as `to`.
std::string replace_char(std::string_view text, char from, std::string_view to);

}  // namespace tallomar
