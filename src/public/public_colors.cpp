#include "public/public_colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "public/public_calendar_config.h"
#include "util/text.h"

namespace tallomar {
namespace {

bool is_hex_digit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Needs a character that is_hex_digit() accepts. Setting bit 0x20 folds capitals onto small
// letters: 'F' (0x46) becomes 'f' (0x66), and 102 - 97 + 10 gives 15.
int hex_value(char32_t c) {
    if (c <= '9') return static_cast<int>(c - '0');
    return static_cast<int>((c | 0x20) - 'a' + 10);
}

// Red, green and blue from characters 2-3, 4-5 and 6-7 of the colour text
// (the first character is not looked at, characters after the seventh are
// ignored); nothing when a piece is missing or not hexadecimal.
std::optional<std::array<int, 3>> read_rgb(std::string_view color) {
    const std::u32string chars = to_code_points(sanitize_utf8(color));
    std::array<int, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t first = 1 + 2 * i;
        // Tested for each piece on its own, so "#12345" still reads, with a blue of 5, while
        // "#1234" has no blue at all and gives nothing.
        if (first >= chars.size()) return std::nullopt;
        const std::size_t last = std::min(first + 2, chars.size());
        int value = 0;
        for (std::size_t k = first; k < last; ++k) {
            if (!is_hex_digit(chars[k])) return std::nullopt;
            value = value * 16 + hex_value(chars[k]);
        }
        rgb[i] = value;
    }
    return rgb;
}

bool rgb_takes_dark_text(const std::array<int, 3>& rgb, int threshold) {
    return takes_dark_text(rgb[0], rgb[1], rgb[2], threshold);
}

// Whether the colour takes dark text in the desktop's views; nothing when it
// cannot be read.
std::optional<bool> is_bright(std::string_view color) {
    const auto rgb = read_rgb(color);
    if (!rgb) return std::nullopt;
    return rgb_takes_dark_text(*rgb, DESKTOP_BRIGHTNESS_THRESHOLD);
}

// WCAG's relative luminance of an sRGB colour.
double relative_luminance(const std::array<int, 3>& rgb) {
    // Each channel is scaled to 0-1 and made linear before weighting; the weights add up to 1, so
    // black gives 0 and white gives 1.
    double channels[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const double c = rgb[i] / 255.0;
        channels[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * channels[0] + 0.7152 * channels[1] + 0.0722 * channels[2];
}

// The page's text colours, dark and light.
constexpr std::array<int, 3> kPageDarkText{0x06, 0x10, 0x1f};
constexpr std::array<int, 3> kPageLightText{0xff, 0xff, 0xff};

}  // namespace

bool takes_dark_text(int red, int green, int blue, int threshold) {
    return 299L * red + 587L * green + 114L * blue >= 1000L * threshold;
}

std::optional<double> page_text_contrast(std::string_view color) {
    if (!is_hex_color(color)) return std::nullopt;
    const std::array<int, 3> rgb = *read_rgb(color);
    const bool bright = rgb_takes_dark_text(rgb, PAGE_BRIGHTNESS_THRESHOLD);
    const double background = relative_luminance(rgb);
    const double text = relative_luminance(bright ? kPageDarkText : kPageLightText);
    return (std::max(background, text) + 0.05) / (std::min(background, text) + 0.05);
}

std::string contrast_note(std::string_view color) {
    const std::optional<double> ratio = page_text_contrast(color);
    if (!ratio) return "";
    char number[16];
    // "%.1f" alone would round 4.49 up to "4.5"; taking the floor first prints "4.4".
    std::snprintf(number, sizeof number, "%.1f", std::floor(*ratio * 10) / 10);
    std::string note = std::string("Text contrast ") + number + ":1";
    if (*ratio < MIN_TEXT_CONTRAST) note += " \u2013 below 4.5:1, hard to read for some listeners";
    return note;
}

bool is_hex_color(std::string_view color) {
    // The length is tested first, so an empty text is never indexed.
    return color.size() == 7 && color[0] == '#' &&
           std::all_of(color.begin() + 1, color.end(), [](char c) { return is_hex_digit(static_cast<unsigned char>(c)); });
}

std::string paint_color(std::string_view color) {
    return is_hex_color(color) ? std::string(color) : std::string(DEFAULT_PUBLIC_COLOR);
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string contrast_color(std::string_view color, std::string_view fallback) {
    const std::optional<bool> bright = is_bright(color);
    if (!bright) return std::string(fallback);
    return *bright ? "#000000" : "#FFFFFF";
}

std::string get_contrast_text_color(std::string_view background) {
    // Text that is not UTF-8 cannot be read here (contrast_color would read
    // what is left once the stray bytes are dropped).
    if (!is_valid_utf8(background)) return "#000000";
    return contrast_color(background, "#000000");
}

ButtonColors button_colors(std::string_view color) {
    const std::string upper = ascii_upper(color);
    const std::optional<bool> bright = is_bright(upper);
    if (!bright) return {DEFAULT_PUBLIC_COLOR, "white", false};
    return {paint_color(upper), *bright ? "black" : "white", true};
}

}  // namespace tallomar
