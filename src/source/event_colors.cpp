#include "source/event_colors.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "util/text.h"

namespace tallomar {
namespace {

// The value of a decimal text modulo 2^24 (all that a colour keeps), or
// nothing for text that is not a whole number or is negative.
std::optional<std::uint32_t> colorref(std::string_view value) {
    const std::string text = trim(value);
    if (!parse_whole_number(text)) return std::nullopt;
    std::string_view digits = text;
    const bool negative = digits.front() == '-';
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    std::uint32_t low = 0;
    bool zero = true;
    for (char digit : digits) {
        low = (low * 10 + static_cast<std::uint32_t>(digit - '0')) & 0xFFFFFF;
        zero = zero && digit == '0';
    }
    if (negative && !zero) return std::nullopt;
    return low;
}

}  // namespace

std::string radioboss_color_to_hex(std::string_view value, std::string_view fallback) {
    const std::optional<std::uint32_t> color = colorref(value);
    if (!color) return std::string(fallback);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", *color & 0xFF, (*color >> 8) & 0xFF, (*color >> 16) & 0xFF);
    return buffer;
}

}  // namespace tallomar
