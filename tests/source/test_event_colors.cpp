// A scheduler event's colours: RadioBOSS's decimal COLORREF text as "#RRGGBB".
#include "source/event_colors.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tallomar {
namespace {

TEST(EventColours, SchedulerColoursBecomeHexWithFallbacks) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"255", "#FF0000"},      {"65280", "#00FF00"},  {"16711680", "#0000FF"}, {"16777215", "#FFFFFF"},
        {"33554687", "#FF0000"}, {" 255 ", "#FF0000"},  {"+255", "#FF0000"},     {"0", "#000000"},
        {"-0", "#000000"},       {"", "fallback"},      {"12.5", "fallback"},    {"red", "fallback"},
        {"-1", "fallback"},      {"0x10", "fallback"},  {"1 2", "fallback"},
        // Beyond 64 bits: the low 24 bits of the exact number.
        {"99999999999999999999", "#FFFF0F"},
        // Red, green and blue in the low, middle and high byte; the top byte dropped.
        {"1193046", "#563412"}, {"4279383126", "#563412"}, {"000255", "#FF0000"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(radioboss_color_to_hex(value, "fallback"), expected) << value;
    EXPECT_EQ(radioboss_color_to_hex(""), "#EEEEEE");
}

}  // namespace
}  // namespace tallomar
