// Where the main window stands: the size and place it opens at (the one it
// was last closed at where that fits the screen's work area), brought inside
// the work area once its frame is known, and the geometry it closes at.
#pragma once

#include <optional>
#include <string>

#include "gui/screen_area.h"
#include "gui/tk/timer.h"
#include "gui/tk/widget.h"

namespace tallomar {

// The window's size where the screen has room for it, and the smallest size
// everything in it is laid out for.
inline constexpr int WINDOW_WIDTH = 1600, WINDOW_HEIGHT = 900;
inline constexpr int MINIMUM_WIDTH = 1024, MINIMUM_HEIGHT = 600;

// Whether `inner` lies wholly inside `outer`, for any values: the sums are
// taken in 64 bits, so a huge size or place never wraps round into "fits".
bool fits_inside(const ScreenArea& outer, const ScreenArea& inner);

// What the window manager is asked for: "wm geometry" and "wm minsize".
struct Placement {
    std::string geometry;
    int minimum_width = 0;
    int minimum_height = 0;
    bool operator==(const Placement&) const = default;
};

// The window as it opens on the work area `area`: the `remembered` geometry
// ("WxH+X+Y") where it is one, is no smaller than the window is laid out for
// (or than the area, when that is smaller) and fits inside the area; else
// 1600x900 where the area has room for it (its place left to the window
// manager); else the area itself, up to 1600x900, at the area's corner.  The
// minimum size is 1024x600, or the window's size when that is smaller.
Placement opening_placement(const ScreenArea& area, const std::optional<std::string>& remembered);

// A window whose outer rectangle (frame and menu bar included) is `outer`
// and whose own size is `width`x`height`, brought inside `area`: smaller by
// what the frame takes, at the area's corner.  Nothing when it fits already.
std::optional<Placement> placement_inside(const ScreenArea& area, const ScreenArea& outer, int width, int height);

// The main window's placement on the screen, for the top-level `root`.
class WindowPlacement {
public:
    // Sizes and places `root` as opening_placement says; once the window is
    // on the screen (mapped), it is brought inside the work area when idle.
    WindowPlacement(const tk::Widget& root, const std::optional<std::string>& remembered);
    WindowPlacement(const WindowPlacement&) = delete;
    WindowPlacement& operator=(const WindowPlacement&) = delete;

    // The size and place to remember as the window closes: its geometry
    // while it is neither maximized nor iconified, else nothing.
    std::optional<std::string> geometry_to_remember() const;

private:
    void _keep_inside_screen();

    tk::Widget root_;
    tk::Timer fit_check_;
    bool placed_on_screen_ = false;
};

}  // namespace tallomar
