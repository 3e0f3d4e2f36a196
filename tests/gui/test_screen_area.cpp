// The geometry texts a window's place is remembered in: "WxH+X+Y" as the
// toolkit reports it, read back and written.
#include "gui/screen_area.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace tallomar {
namespace {

TEST(ScreenArea, GeometryTextsReadAndWriteBack) {
    const std::vector<std::pair<const char*, std::optional<ScreenArea>>> cases = {
        {"1200x800+10+20", ScreenArea{10, 20, 1200, 800}},
        {"1200x800+-8+-31", ScreenArea{-8, -31, 1200, 800}},  // left of and above the screen's edge
        {"1x1+0+0", ScreenArea{0, 0, 1, 1}},
        {"0x0+0+0", ScreenArea{0, 0, 0, 0}},
        // From the right or bottom edge, signs elsewhere, pieces missing or extra.
        {"1200x800-10+20", std::nullopt},
        {"1200x800+10-20", std::nullopt},
        {"-1200x800+10+20", std::nullopt},
        {"1200x-800+10+20", std::nullopt},
        {"1200x800+10", std::nullopt},
        {"1200x800", std::nullopt},
        {"1200x800+10+20+30", std::nullopt},
        {"1200x800+10+20 ", std::nullopt},
        {"1200X800+10+20", std::nullopt},
        {"", std::nullopt},
        {"x800+10+20", std::nullopt},
        {"1200x800++10+20", std::nullopt},
        // Beyond an int.
        {"99999999999x800+10+20", std::nullopt},
        {"1200x800+10+99999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_geometry(text), expected) << text;
        if (expected) {
            EXPECT_EQ(geometry_text(*expected), text);
        }
    }
}

}  // namespace
}  // namespace tallomar
