// Where on the screen a window may stand: the desktop's work area (the
// screen without task bars and panels) and a window's outer rectangle with
// the window manager's frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gui/tk/widget.h"

namespace tallomar {

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(const ScreenArea& other) const {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }
    bool operator==(const ScreenArea&) const = default;
};

// The work area of the screen `window` is on: what the desktop leaves to
// windows (without task bar and panels) where the system says, otherwise
// the whole screen.
ScreenArea usable_screen_area(const tk::Widget& window);

// The outer rectangle of the top-level `window` on the screen: with the
// window manager's frame, and with the menu bar.
ScreenArea outer_window_area(const tk::Widget& window);

// A geometry "WxH+X+Y" as the toolkit reports it ("+-8" left of the
// screen's edge), or nothing for any other text.
std::optional<ScreenArea> parse_geometry(std::string_view text);
std::string geometry_text(const ScreenArea& area);

}  // namespace tallomar
