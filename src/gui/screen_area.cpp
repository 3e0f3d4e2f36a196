// The geometry texts and the toolkit's own answers; what the system says of
// work areas and frames is in screen_area_posix.cpp and
// screen_area_windows.cpp.
#include "gui/screen_area.h"

#include <charconv>

#include "gui/screen_area_platform.h"

namespace tallomar {
namespace {

// Takes a number off the front of the text and leaves the rest for the next call. After a failure
// the sign may already be gone, so a caller has to give up on the text.
std::optional<int> number(std::string_view& text, bool with_sign) {
    int sign = 1;
    if (with_sign) {
        // "+X" from the screen's left (or top) edge, "+-X" beyond it; "-X"
        // (from the right edge) is not a place this window remembers.
        if (text.empty() || text.front() != '+') return std::nullopt;
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            sign = -1;
            text.remove_prefix(1);
        }
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes a minus sign by itself, so the test for a negative value is what turns down
    // "-5x10" and "+--8". A number too large for int arrives here as an error.
    if (error != std::errc() || end == text.data() || value < 0) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return sign * value;
}

}  // namespace

ScreenArea usable_screen_area(const tk::Widget& window) {
    if (std::optional<ScreenArea> area = screen_area_detail::system_work_area(window)) return *area;
    tk::Interpreter& interp = window.interpreter();
    return {0, 0, static_cast<int>(interp.call({"winfo", "screenwidth", window.path()}).to_int()),
            static_cast<int>(interp.call({"winfo", "screenheight", window.path()}).to_int())};
}

ScreenArea outer_window_area(const tk::Widget& window) {
    if (std::optional<ScreenArea> area = screen_area_detail::framed_window_area(window)) return *area;
    // Where the toolkit knows no frame: the window's own rectangle.
    tk::Interpreter& interp = window.interpreter();
    const auto value = [&](const char* what) {
        return static_cast<int>(interp.call({"winfo", what, window.path()}).to_int());
    };
    return {value("rootx"), value("rooty"), value("width"), value("height")};
}

// "800x600+-8+20" gives width 800, height 600, x -8 and y 20. Anything left over after y makes the
// whole text invalid.
std::optional<ScreenArea> parse_geometry(std::string_view text) {
    const std::optional<int> width = number(text, false);
    if (!width || text.empty() || text.front() != 'x') return std::nullopt;
    text.remove_prefix(1);
    const std::optional<int> height = number(text, false);
    if (!height) return std::nullopt;
    const std::optional<int> x = number(text, true);
    if (!x) return std::nullopt;
    const std::optional<int> y = number(text, true);
    if (!y || !text.empty()) return std::nullopt;
    return ScreenArea{*x, *y, *width, *height};
}

// A negative position keeps its own minus after the plus, so x -8 is written "+-8", the form
// parse_geometry reads back.
std::string geometry_text(const ScreenArea& area) {
    return std::to_string(area.width) + "x" + std::to_string(area.height) + "+" + std::to_string(area.x) + "+" +
           std::to_string(area.y);
}

}  // namespace tallomar
