// The colour rules of the Public Calendar tab, without Tk: colour texts, the
// contrast colour, the paint colour and the colour button's colours.
#include "public/public_colors.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tallomar {
namespace {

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
