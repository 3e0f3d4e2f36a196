// The colour rules of the Public Calendar tab, without Tk: colour texts, the
// contrast colour, the paint colour and the colour button's colours.
#include "public/public_colors.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tallomar {
namespace {

// The one contrast rule, at the desktop's threshold and at the page's: the
// brightness with its fraction kept, dark text from the threshold on.
TEST(ContrastRule, DarkTextFromTheThresholdOn) {
    const struct {
        int red, green, blue;
        int threshold;
        bool dark;
    } cases[] = {
        {0x8C, 0x8C, 0x8C, DESKTOP_BRIGHTNESS_THRESHOLD, true},   // exactly 140
        {0x8B, 0x8B, 0x8B, DESKTOP_BRIGHTNESS_THRESHOLD, false},  // 139
        {0x8C, 0x8C, 0x8C, PAGE_BRIGHTNESS_THRESHOLD, false},     // 140 on the page
        {0x91, 0x91, 0x91, PAGE_BRIGHTNESS_THRESHOLD, true},      // exactly 145
        {0x90, 0x90, 0x90, PAGE_BRIGHTNESS_THRESHOLD, false},     // 144
        {0x4E, 0xA3, 0xFF, PAGE_BRIGHTNESS_THRESHOLD, true},      // 148.073
        {255, 0, 0, DESKTOP_BRIGHTNESS_THRESHOLD, false},         // 76.245
        // 139.999 and 140.001: the fraction is kept, not rounded away.
        {255, 62, 240, DESKTOP_BRIGHTNESS_THRESHOLD, false},
        {232, 71, 254, DESKTOP_BRIGHTNESS_THRESHOLD, true},
        {255, 255, 255, PAGE_BRIGHTNESS_THRESHOLD, true},
        {0, 0, 0, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(takes_dark_text(c.red, c.green, c.blue, c.threshold), c.dark)
            << c.red << "," << c.green << "," << c.blue << " at " << c.threshold;
}

// The calendar's text colour on an entry's fill.
TEST(ContrastRule, CalendarTextIsBlackFromBrightness140) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"#8C8C8C", "#000000"}, {"#8B8B8B", "#FFFFFF"}, {"#FF0000", "#FFFFFF"}, {"#4EA3FF", "#000000"},
        {"#EEEEEE", "#000000"}, {"#ffffff", "#000000"}, {"#abc", "#000000"},    {"", "#000000"},
        {"#GG0000", "#000000"}, {"#000000", "#FFFFFF"},
        {"#000000\xff", "#000000"},  // not UTF-8: not read at all
    };
    for (const auto& [background, expected] : cases) EXPECT_EQ(get_contrast_text_color(background), expected) << background;
}

TEST(PublicCalendarColors, ContrastRule) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"#8C8C8C", "#000000"},  // brightness exactly 140
        {"#8B8B8B", "#FFFFFF"},  // 139
        {"#4EA3FF", "#000000"},  // 148.073
        {"#4ea3ff", "#000000"},  {"#FFFFFF", "#000000"}, {"#000000", "#FFFFFF"},
        {"x8C8C8C", "#000000"},  // the first character is not looked at
        {"#8C8C8C99", "#000000"},  // nor what follows the seventh
        {"é8C8C8C", "#000000"},  // characters, not bytes
        {"#FFF", "#FFFFFF"},     // a piece missing
        {"#FFFFF", "#000000"},   // the last piece one digit: 0xFF, 0xFF, 0xF
        {"", "#FFFFFF"},         {"red", "#FFFFFF"},      {"#GGGGGG", "#FFFFFF"},
    };
    for (const auto& [color, expected] : cases) EXPECT_EQ(contrast_color(color, "#FFFFFF"), expected) << color;
}

// The contrast of the page's text on a card colour: the page's own text
// colour rule (dark from a brightness of 145), WCAG's ratio.
TEST(PublicCalendarColors, PageTextContrastAndTheEditorsNote) {
    const struct {
        const char* color;
        double ratio;
        const char* note;
    } cases[] = {
        {"#FFFFFF", 19.06, "Text contrast 19.0:1"},
        {"#000000", 21.0, "Text contrast 21.0:1"},
        {"#4EA3FF", 7.27, "Text contrast 7.2:1"},
        {"#a3511a", 5.60, "Text contrast 5.6:1"},
        // White on the brightest colours that still get it.
        {"#8C8C8C", 3.36, "Text contrast 3.3:1 \u2013 below 4.5:1, hard to read for some listeners"},
        {"#E91E63", 4.35, "Text contrast 4.3:1 \u2013 below 4.5:1, hard to read for some listeners"},
        {"#787878", 4.42, "Text contrast 4.4:1 \u2013 below 4.5:1, hard to read for some listeners"},
        // 4.48 would round to 4.5: it is still too low.
        {"#777777", 4.48, "Text contrast 4.4:1 \u2013 below 4.5:1, hard to read for some listeners"},
        {"#767676", 4.54, "Text contrast 4.5:1"},
    };
    for (const auto& c : cases) {
        const std::optional<double> ratio = page_text_contrast(c.color);
        ASSERT_TRUE(ratio) << c.color;
        EXPECT_NEAR(*ratio, c.ratio, 0.005) << c.color;
        EXPECT_EQ(contrast_note(c.color), c.note) << c.color;
    }
    for (const char* color : {"", "red", "#FFF", "#GGGGGG", "#8C8C8C99", "x8C8C8C"}) {
        EXPECT_EQ(page_text_contrast(color), std::nullopt) << color;
        EXPECT_EQ(contrast_note(color), "") << color;
    }
}

// What cannot be read gives the fallback, whatever it is; bytes that are not
// UTF-8 are dropped before reading.
TEST(PublicCalendarColors, ContrastFallbackAndStrayBytes) {
    for (const char* color : {"", "#FFF", "red", "#GGGGGG", "#8C\xff"}) {
        EXPECT_EQ(contrast_color(color, "#000000"), "#000000") << color;
        EXPECT_EQ(contrast_color(color, "none"), "none") << color;
    }
    EXPECT_EQ(contrast_color("#\xff" "8C8C8C", "none"), "#000000");
    EXPECT_EQ(contrast_color("#000000\xff", "none"), "#FFFFFF");
}

TEST(PublicCalendarColors, HexColorTextsAndThePaintColour) {
    for (const char* color : {"#4EA3FF", "#a1b2c3", "#000000"}) {
        EXPECT_TRUE(is_hex_color(color)) << color;
        EXPECT_EQ(paint_color(color), color);
    }
    for (const char* color : {"", "red", "#FFF", "#4EA3FF0", "x8C8C8C", "#GGGGGG", "#4EA3F "}) {
        EXPECT_FALSE(is_hex_color(color)) << color;
        EXPECT_EQ(paint_color(color), "#4EA3FF") << color;
    }
}

TEST(PublicCalendarColors, AsciiUpperLeavesAllButAToZAlone) {
    EXPECT_EQ(ascii_upper("#a1b2c3"), "#A1B2C3");
    EXPECT_EQ(ascii_upper("red é ß"), "RED é ß");
    EXPECT_EQ(ascii_upper(""), "");
}

TEST(PublicCalendarColors, ButtonColourRule) {
    struct Case {
        const char* color;
        ButtonColors colors;
    };
    const std::vector<Case> cases = {
        {"#4ea3ff", {"#4EA3FF", "black", true}},
        {"#8C8C8C", {"#8C8C8C", "black", true}},
        {"#8b8b8b", {"#8B8B8B", "white", true}},
        {"x8C8C8C", {"#4EA3FF", "black", true}},  // read, but no colour text of its own
        {"red", {"#4EA3FF", "white", false}},
        {"", {"#4EA3FF", "white", false}},
    };
    for (const Case& c : cases) {
        const ButtonColors colors = button_colors(c.color);
        EXPECT_EQ(colors.background, c.colors.background) << c.color;
        EXPECT_EQ(colors.foreground, c.colors.foreground) << c.color;
        EXPECT_EQ(colors.readable, c.colors.readable) << c.color;
    }
}

}  // namespace
}  // namespace tallomar
