/*
 * Turns rectangles measured on the screen into "wm geometry" and "wm minsize" requests. The
 * choosing is done by functions that only compute, and WindowPlacement feeds them measurements and
 * sends their answers to Tk. It works in two passes: the constructor applies an opening size that
 * leaves the frame out of account, then the first mapping queues one idle check that measures the
 * outer rectangle and shrinks or moves the window if it sticks out.
 */
#include "gui/window_placement.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tallomar {
namespace {

void apply(const tk::Widget& root, const Placement& placement) {
    tk::Interpreter& interp = root.interpreter();
    interp.call({"wm", "geometry", root.path(), placement.geometry});
    interp.call({"wm", "minsize", root.path(), placement.minimum_width, placement.minimum_height});
}

// Capping the minimum at the window's own size keeps the two requests consistent: an 800x560
// window gets the minimum 800x560, not 1024x600.
Placement sized(std::string geometry, int width, int height) {
    return {std::move(geometry), std::min(MINIMUM_WIDTH, width), std::min(MINIMUM_HEIGHT, height)};
}

}  // namespace

bool fits_inside(const ScreenArea& outer, const ScreenArea& inner) {
    using Wide = std::int64_t;
    return Wide{inner.x} >= outer.x && Wide{inner.y} >= outer.y &&
           Wide{inner.x} + inner.width <= Wide{outer.x} + outer.width &&
           Wide{inner.y} + inner.height <= Wide{outer.y} + outer.height;
}

Placement opening_placement(const ScreenArea& area, const std::optional<std::string>& remembered) {
    const std::optional<ScreenArea> stored = remembered ? parse_geometry(*remembered) : std::nullopt;
    // A stored 900x700 is refused on a 1920x1040 area because 900 is below 1024, but a stored
    // 800x560 at the corner of an 800x560 area is accepted.
    if (stored && stored->width >= std::min(MINIMUM_WIDTH, area.width) &&
        stored->height >= std::min(MINIMUM_HEIGHT, area.height) && fits_inside(area, *stored))
        return sized(geometry_text(*stored), stored->width, stored->height);
    if (area.width >= WINDOW_WIDTH && area.height >= WINDOW_HEIGHT)
        return sized(std::to_string(WINDOW_WIDTH) + "x" + std::to_string(WINDOW_HEIGHT), WINDOW_WIDTH, WINDOW_HEIGHT);
    // Reached when either side is short, and each side is cut separately: a 1920x860 area gives
    // 1600x860.
    const ScreenArea size{area.x, area.y, std::min(WINDOW_WIDTH, area.width), std::min(WINDOW_HEIGHT, area.height)};
    return sized(geometry_text(size), size.width, size.height);
}

std::optional<Placement> placement_inside(const ScreenArea& area, const ScreenArea& outer, int width, int height) {
    if (fits_inside(area, outer)) return std::nullopt;
    // The frame's share, taken in 64 bits and kept within the area's size.
    const auto fitted = [](int own, int whole, int room) {
        // With own 1600, whole 1616 and room 1600, the frame is 16 and the result 1584. A side
        // that already leaves room for its frame keeps its size, so the window may only move. The
        // lower bound 1 covers a frame wider than the room.
        const std::int64_t frame = std::max<std::int64_t>(0, std::int64_t{whole} - own);
        return static_cast<int>(std::clamp<std::int64_t>(std::min<std::int64_t>(own, room - frame), 1, std::max(room, 1)));
    };
    const ScreenArea inside{area.x, area.y, fitted(width, outer.width, area.width), fitted(height, outer.height, area.height)};
    return sized(geometry_text(inside), inside.width, inside.height);
}

WindowPlacement::WindowPlacement(const tk::Widget& root, const std::optional<std::string>& remembered)
    : root_(root) {
    apply(root_, opening_placement(usable_screen_area(root_), remembered));
    // The frame is known once the window is on the screen.
    root_.bind(
        "<Map>",
        [this](const std::vector<tk::Obj>& args) {
            // Tk also runs a toplevel's bindings for the widgets inside it, so %W picks out the
            // window's own event. The flag ignores later mappings, such as a return from the
            // iconified state.
            if (args.empty() || args.front().text() != root_.path() || placed_on_screen_) return tk::Obj();
            placed_on_screen_ = true;
            // The Timer must be kept in the member, since a discarded one would cancel the call at
            // once.
            fit_check_ = root_.interpreter().when_idle([this] { _keep_inside_screen(); });
            return tk::Obj();
        },
        {"%W"});
}

void WindowPlacement::_keep_inside_screen() {
    tk::Interpreter& interp = root_.interpreter();
    // The window may be destroyed between the mapping and this idle call, and the winfo calls
    // would then throw.
    if (!interp.main_window_exists()) return;
    const auto value = [&](const char* what) {
        return static_cast<int>(interp.call({"winfo", what, root_.path()}).to_int());
    };
    const std::optional<Placement> inside =
        placement_inside(usable_screen_area(root_), outer_window_area(root_), value("width"), value("height"));
    if (!inside) return;
    // The smaller minimum first: the window manager keeps a window at least that big.
    interp.call({"wm", "minsize", root_.path(), inside->minimum_width, inside->minimum_height});
    interp.call({"wm", "geometry", root_.path(), inside->geometry});
}

std::optional<std::string> WindowPlacement::geometry_to_remember() const {
    tk::Interpreter& interp = root_.interpreter();
    if (interp.call({"wm", "state", root_.path()}).text() != "normal") return std::nullopt;
    std::string geometry = interp.call({"wm", "geometry", root_.path()}).text();
    // Text that parse_geometry cannot read would be ignored at the next opening, so it is not
    // handed out.
    if (!parse_geometry(geometry)) return std::nullopt;
    return geometry;
}

}  // namespace tallomar
