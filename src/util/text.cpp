/*
 * Walks UTF-8 text byte by byte or sequence by sequence. The sanitizing, validating, decoding and
 * trimming functions advance by the length utf8_sequence_length returns and take 0 to mean that no
 * character starts there; the first two skip ASCII runs beforehand. Escaping, replacing and number
 * parsing look at single bytes, and lower-casing goes through ICU. No state is shared, and
 * returned views point into the caller's text, which must outlive them.
 */
#include "util/text.h"

#include <cstring>
#include <limits>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tallomar {

std::size_t utf8_sequence_length(std::string_view s, char32_t* code_point) {
    if (s.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) {
        if (code_point) *code_point = b0;
        return 1;
    }
    std::size_t length = 0;
    // Only the second byte's range depends on the lead. After E0 and F0 a higher lower bound shuts
    // out overlong forms, after ED a lower upper bound shuts out surrogates, and after F4 it shuts
    // out values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below: a sequence cut off by the end of the view counts as
    // malformed.
    if (s.size() < length) return 0;
    const unsigned char b1 = byte(1);
    if (b1 < lo || b1 > hi) return 0;
    // The lead keeps its payload bits and each later byte adds six: E2 82 AC gives 2, then 0x82,
    // then 0x20AC.
    char32_t c = b0 & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    c = (c << 6) | (b1 & 0x3F);
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (code_point) *code_point = c;
    return length;
}

std::string percent_encoded(std::string_view text, std::string_view kept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that the shift below yields an index from 0 to 15 where char is signed. The
        // bytes C3 A9 become "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           std::string_view("-._~").find(c) != std::string_view::npos ||
                           kept.find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

namespace {

// Length of the leading run of ASCII bytes, looked at eight at a time.
std::size_t ascii_prefix(std::string_view s) {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        // Copied because the text may not be aligned for a 64-bit read. The mask tests the top bit
        // of all eight bytes, so byte order doesn't matter; the loop below then finds the exact
        // place.
        std::uint64_t word = 0;
        std::memcpy(&word, s.data() + i, 8);
        if (word & 0x8080808080808080u) break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

}  // namespace

std::string sanitize_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t ascii = ascii_prefix(bytes);
        out.append(bytes.substr(0, ascii));
        bytes.remove_prefix(ascii);
        if (bytes.empty()) break;
        char32_t c = 0;
        const std::size_t length = utf8_sequence_length(bytes, &c);
        if (length > 0) out.append(bytes.substr(0, length));
        // At least one byte goes each round, so the loop ends. In E2 82 41 first E2 is dropped,
        // then the stray 82, and "A" stays.
        bytes.remove_prefix(length > 0 ? length : 1);
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        bytes.remove_prefix(ascii_prefix(bytes));
        if (bytes.empty()) break;
        char32_t c = 0;
        const std::size_t length = utf8_sequence_length(bytes, &c);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string_view skip_utf8_bom(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // substr shortens its count to what is there, so text under three bytes is simply unequal.
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    return text;
}

std::u32string to_code_points(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t c = 0;
        const std::size_t length = utf8_sequence_length(text, &c);
        if (length == 0) {
            text.remove_prefix(1);  // not reached for well-formed input
            continue;
        }
        out += c;
        text.remove_prefix(length);
    }
    return out;
}

bool is_unicode_space(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20)) return true;
    if (c < 0x85) return false;
    if (c == 0x85 || c == 0xA0 || c == 0x1680) return true;
    if (c >= 0x2000 && c <= 0x200A) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_view_unicode(std::string_view text) {
    // A stray byte counts as text, not as space.
    const auto space_at = [&](std::size_t pos, std::size_t end) {
        char32_t c = 0;
        const std::size_t length = utf8_sequence_length(text.substr(pos, end - pos), &c);
        return length > 0 && is_unicode_space(c) ? length : 0;
    };
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = space_at(begin, text.size());
        if (length == 0) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // The last code point starts at the last byte that is no continuation
        // byte (at most three back); a lead byte is never inside another sequence.
        std::size_t lead = end - 1;
        while (lead > begin && end - lead < 4 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
        // The space must fill everything from lead to end. In 20 80 the space is one byte long but
        // two are left, so trimming stops and the stray byte stays.
        if (space_at(lead, end) != end - lead) break;
        end = lead;
    }
    return text.substr(begin, end - begin);
}

std::string trim(std::string_view text) { return std::string(trim_view(text)); }

std::string one_line(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, which keeps multi-byte characters whole. A backslash
        // isn't escaped, so the result can't be turned back unambiguously.
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (byte < 0x20 || byte == 0x7F) out += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        else out += c;
    }
    return out;
}

void put_digits(char* out, std::uint64_t value, int width) {
    // Filled from the right, so higher digits that don't fit are lost: 1234 in width 2 gives "34".
    // No NUL is written.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

std::string zero_padded(std::uint64_t value, int width) {
    // The width must not be negative: the cast would turn it into a huge size.
    std::string out(static_cast<std::size_t>(width), '0');
    put_digits(out.data(), value, width);
    return out;
}

std::string unicode_lower(std::string_view text) {
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    // The root locale keeps the result independent of the user's settings; under a Turkish locale
    // "I" would become a dotless i.
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::optional<std::int64_t> parse_whole_number(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t magnitude = 0;  // accumulated negatively when negative, so INT64_MIN fits
    bool saturated = false;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        // Later characters are still checked after saturation, so a huge number followed by a
        // letter gives nothing rather than a limit.
        if (saturated) continue;
        const int digit = ch - '0';
        if (!negative) {
            // Tested before multiplying, as signed overflow is undefined. With 922337203685477580
            // so far, a 7 still fits and gives the maximum, while an 8 lowers the bound to ...579
            // and saturates.
            if (magnitude > (kMax - digit) / 10) saturated = true;
            else magnitude = magnitude * 10 + digit;
        } else {
            constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
            // The mirror image, with division rounding toward zero: after -922337203685477580 an 8
            // gives exactly the minimum, and a 9 saturates.
            if (magnitude < (kMin + digit) / 10) saturated = true;
            else magnitude = magnitude * 10 - digit;
        }
    }
    if (saturated) return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
    return magnitude;
}

std::string_view first_characters(std::string_view text, std::size_t limit) {
    // Each character begins with the one byte of it that is no continuation byte.
    std::size_t seen = 0;
    // The cut falls at the lead byte of the character after the last one wanted, so that one keeps
    // all its bytes; a limit of 0 gives an empty view.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen++ == limit) return text.substr(0, i);
    }
    return text;
}

// `from` must be ASCII, since a byte from 0x80 up would match inside multi-byte characters. An
// empty `to` deletes the matches, and inserted text isn't searched again.
std::string replace_char(std::string_view text, char from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == from) out += to;
        else out += c;
    }
    return out;
}

}  // namespace tallomar
