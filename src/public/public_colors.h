// The colour rules of the desktop's calendar and of the public calendar's
// editor, preview and page: which texts are colours, which text colour reads
// on a background (one contrast rule, its threshold the view's), and how the
// editor's colour button is painted.  Colour texts are "#RRGGBB" when well
// made.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallomar {

// True for "#" followed by exactly six hexadecimal digits.
bool is_hex_color(std::string_view color);

// The colour a text paints: itself when it is "#RRGGBB", else the default
// public colour.
std::string paint_color(std::string_view color);

// The text with the ASCII letters a-z made A-Z; every other byte kept.
std::string ascii_upper(std::string_view text);

// The contrast rule: a background whose brightness (299 R + 587 G + 114 B)
// / 1000, the fraction kept, is `threshold` or more takes dark text, a
// darker one light text.  Red, green and blue from 0 to 255.
bool takes_dark_text(int red, int green, int blue, int threshold);

// The rule's thresholds: the desktop's views (the calendar, the preview and
// the colour button) and the public page's cards.
inline constexpr int DESKTOP_BRIGHTNESS_THRESHOLD = 140;
inline constexpr int PAGE_BRIGHTNESS_THRESHOLD = 145;

// The text colour that reads on a background: "#000000" for a brightness of
// 140 or more (299 R + 587 G + 114 B, in thousandths), else "#FFFFFF";
// `fallback` when the colour text cannot be read.  Red, green and blue are
// characters 2-3, 4-5 and 6-7 (the first character is not looked at, those
// after the seventh are ignored, a last piece of one digit counts as it is),
// after bytes that are not well-formed UTF-8 are dropped.
std::string contrast_color(std::string_view color, std::string_view fallback);

// contrast_color() of a calendar entry's background with "#000000" for a
// colour that cannot be read, text that is not well-formed UTF-8 included.
std::string get_contrast_text_color(std::string_view background);

// The contrast ratio (from 1 to 21, WCAG's relative luminance) of the text
// that the public page writes on a card of `color` against that colour: dark
// "#06101f" for a brightness of 145 or more, else white.  Nothing when the
// text is not "#RRGGBB".
std::optional<double> page_text_contrast(std::string_view color);

// Text below this contrast is hard to read for many people (WCAG AA).
inline constexpr double MIN_TEXT_CONTRAST = 4.5;

// The editor's line about `color`: "Text contrast 5.6:1", with " – below 4.5:1,
// hard to read for some listeners" added under MIN_TEXT_CONTRAST (the ratio
// rounded down to one decimal, so no failing colour reads as 4.5), or "" for
// a text that is not "#RRGGBB".
std::string contrast_note(std::string_view color);

// How the editor's colour button shows a colour text.
struct ButtonColors {
    std::string background;
    // "black" or "white".
    std::string foreground;
    // False when the colour cannot be read: the default colour with white
    // text, and the button's active colours stay as they were.
    bool readable = true;
    bool operator==(const ButtonColors&) const = default;
};

// Read in capitals: black text on a background of brightness 140 or more,
// else white; the colour painted as paint_color() paints it.
ButtonColors button_colors(std::string_view color);

}  // namespace tallomar
