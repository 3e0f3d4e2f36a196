// The main window's size and place as the rules give them, without a window:
// the remembered geometry used only where it fits the work area, whatever
// the settings file holds.
#include "gui/window_placement.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace tallomar {

void PrintTo(const Placement& placement, std::ostream* out) {
    *out << '"' << placement.geometry << "\" minsize " << placement.minimum_width << 'x' << placement.minimum_height;
}
void PrintTo(const ScreenArea& area, std::ostream* out) { *out << geometry_text(area); }

namespace {

constexpr ScreenArea kScreen{0, 0, 1920, 1040};  // a full-HD screen without its task bar
const Placement kDefault{"1600x900", 1024, 600};

TEST(WindowPlacement, FitsInsideNeverWrapsRound) {
    const struct {
        ScreenArea outer, inner;
        bool fits;
    } cases[] = {
        {kScreen, kScreen, true},
        {kScreen, {20, 30, 1100, 700}, true},
        {kScreen, {1, 0, 1920, 1040}, false},
        {kScreen, {-8, 0, 100, 100}, false},
        // Each of these once summed past INT_MAX into a negative number that "fitted".
        {kScreen, {1000, 1000, 2147483000, 2147483000}, false},
        {kScreen, {2147483000, 0, 1100, 700}, false},
        {kScreen, {0, INT_MAX, 1100, 700}, false},
        {kScreen, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, false},
        {kScreen, {INT_MIN, 0, 1100, 700}, false},
        {{INT_MAX - 10, 0, 10, 10}, {INT_MAX - 5, 0, 5, 10}, true},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 10, 10}, false},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {-10, -10, 5, 5}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.inner) + " in " + ::testing::PrintToString(c.outer));
        EXPECT_EQ(fits_inside(c.outer, c.inner), c.fits);
    }
}

// Every value a settings file may hold, on three work areas.
TEST(WindowPlacement, TheRememberedGeometryIsUsedOnlyWhereItFits) {
    const ScreenArea small{0, 0, 1280, 720}, tiny{0, 0, 800, 500}, offset{100, 50, 1820, 990};
    const struct {
        ScreenArea area;
        std::optional<std::string> remembered;
        Placement placement;
    } cases[] = {
        {kScreen, std::nullopt, kDefault},
        {kScreen, "1100x700+20+30", {"1100x700+20+30", 1024, 600}},
        {kScreen, "1024x600+0+0", {"1024x600+0+0", 1024, 600}},
        {kScreen, "1920x1040+0+0", {"1920x1040+0+0", 1024, 600}},
        {kScreen, "1920x1040+1+0", kDefault},
        {kScreen, "800x500+0+0", kDefault},  // smaller than the window is laid out for
        {kScreen, "1100x700+-400+0", kDefault},
        {kScreen, "1100x700-20+0", kDefault},  // from the right edge
        // Huge, at the ends of int and past them.
        {kScreen, "2147483000x2147483000+1000+1000", kDefault},
        {kScreen, "2147483647x2147483647+0+0", kDefault},
        {kScreen, "1100x700+2147483000+0", kDefault},
        {kScreen, "1100x700+0+2147483647", kDefault},
        {kScreen, "1100x700+-2147483647+0", kDefault},
        {kScreen, "1100x700+-2147483648+0", kDefault},
        {kScreen, "2147483648x700+0+0", kDefault},
        {kScreen, "99999999999999999999x700+0+0", kDefault},
        // Negative sizes and garbage.
        {kScreen, "-1100x700+0+0", kDefault},
        {kScreen, "1100x-700+0+0", kDefault},
        {kScreen, "0x0+0+0", kDefault},
        {kScreen, "", kDefault},
        {kScreen, "big", kDefault},
        {kScreen, "1100x700", kDefault},
        {kScreen, "1100x700+0", kDefault},
        {kScreen, "1100x700+0+0+0", kDefault},
        {kScreen, "1100x700+0+0 ", kDefault},
        {kScreen, " 1100x700+0+0", kDefault},
        {kScreen, "1100X700+0+0", kDefault},
        {kScreen, "1100x700++0+0", kDefault},
        {kScreen, "+1100x700+0+0", kDefault},
        {kScreen, "0x1100x700+0+0", kDefault},
        {kScreen, std::string("1100x700+0+0\0", 13), kDefault},
        {kScreen, "\xEF\xBC\x91" "100x700+0+0", kDefault},  // a full-width digit
        // A smaller screen: the work area itself, a remembered size where it fits.
        {small, std::nullopt, {"1280x720+0+0", 1024, 600}},
        {small, "1280x720+0+0", {"1280x720+0+0", 1024, 600}},
        {small, "1000x600+0+0", {"1280x720+0+0", 1024, 600}},
        {small, "2147483000x2147483000+1000+1000", {"1280x720+0+0", 1024, 600}},
        {tiny, std::nullopt, {"800x500+0+0", 800, 500}},
        {tiny, "800x500+0+0", {"800x500+0+0", 800, 500}},
        {tiny, "700x500+0+0", {"800x500+0+0", 800, 500}},
        // A work area that starts right and below a panel.
        {offset, std::nullopt, kDefault},
        {offset, "1100x700+0+0", kDefault},
        {offset, "1100x700+100+50", {"1100x700+100+50", 1024, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered.value_or("(none)") + " on " + geometry_text(c.area));
        EXPECT_EQ(opening_placement(c.area, c.remembered), c.placement);
    }
}

TEST(WindowPlacement, AWindowReachingOutIsBroughtInsideWithItsFrame) {
    const struct {
        ScreenArea outer;
        int width, height;
        std::optional<Placement> placement;
    } cases[] = {
        {{0, 0, 1600, 930}, 1600, 900, std::nullopt},
        {{-10, 0, 1620, 930}, 1600, 900, Placement{"1600x900+0+0", 1024, 600}},
        {{0, 0, 1600, 1200}, 1600, 1170, Placement{"1600x1010+0+0", 1024, 600}},
        {{0, 0, 2000, 1100}, 1990, 1070, Placement{"1910x1010+0+0", 1024, 600}},
        {{2147483000, 0, 1000, 100}, 1000, 100, Placement{"1000x100+0+0", 1000, 100}},
        // A frame bigger than the screen: still a window, one pixel at least.
        {{0, 0, INT_MAX, INT_MAX}, 100, 100, Placement{"1x1+0+0", 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(geometry_text(c.outer));
        EXPECT_EQ(placement_inside(kScreen, c.outer, c.width, c.height), c.placement);
    }
}

}  // namespace
}  // namespace tallomar
