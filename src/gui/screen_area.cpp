/*
 * Works out the rectangle a window may use and the one it takes up, and converts rectangles to
 * geometry text and back. Off Windows both queries reach Xlib through tk_window; the toolkit's own
 * winfo figures serve when the window system gives no usable answer. parse_geometry lets number
 * eat the text from the front piece by piece, so the order of its calls is the grammar.
 */
#include "gui/screen_area.h"

#include <charconv>

#ifdef _WIN32
#include <windows.h>
#else
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tk.h>
#endif

namespace tallomar {
namespace {

#ifndef _WIN32
// Null when the path names no existing window, so both callers test the result before they ask for
// its display.
Tk_Window tk_window(const tk::Widget& window) {
    tk::Interpreter& interp = window.interpreter();
    return Tk_NameToWindow(interp.raw(), window.path().c_str(), Tk_MainWindow(interp.raw()));
}

// _NET_WORKAREA of the root window: four numbers per desktop, the first
// desktop's taken.
std::optional<ScreenArea> x11_work_area(Display* display, Window root) {
    // True means look up only: the atom is not created, and None comes back when nothing on this
    // display has ever named it.
    const Atom workarea = XInternAtom(display, "_NET_WORKAREA", True);
    if (workarea == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, workarea, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
        Success)
        return std::nullopt;
    std::optional<ScreenArea> area;
    if (data && type == XA_CARDINAL && format == 32 && count >= 4) {
        // Xlib delivers format 32 items as C longs, also where a long has 64 bits, so the buffer
        // must not be read as 32-bit integers.
        const auto* values = reinterpret_cast<const long*>(data);
        // An empty or negative size leaves the result unset, and the caller falls back to the
        // whole screen.
        if (values[2] > 0 && values[3] > 0)
            area = ScreenArea{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                              static_cast<int>(values[3])};
    }
    if (data) XFree(data);
    return area;
}
#endif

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
#ifdef _WIN32
    RECT rect;
    // The right and bottom edges lie just outside the area, so the plain differences are its width
    // and height.
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0) && rect.right > rect.left && rect.bottom > rect.top)
        return {static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right - rect.left),
                static_cast<int>(rect.bottom - rect.top)};
#else
    if (Tk_Window tkwin = tk_window(window)) {
        Display* display = Tk_Display(tkwin);
        if (auto area = x11_work_area(display, RootWindow(display, Tk_ScreenNumber(tkwin)))) return *area;
    }
#endif
    tk::Interpreter& interp = window.interpreter();
    return {0, 0, static_cast<int>(interp.call({"winfo", "screenwidth", window.path()}).to_int()),
            static_cast<int>(interp.call({"winfo", "screenheight", window.path()}).to_int())};
}

ScreenArea outer_window_area(const tk::Widget& window) {
    tk::Interpreter& interp = window.interpreter();
#ifndef _WIN32
    // The window manager's frame (the window's own wrapper without one).
    Tk_Window tkwin = tk_window(window);
    const std::string frame_id = interp.call({"wm", "frame", window.path()}).text();
    unsigned long frame = 0;
    // The frame comes as hexadecimal text such as "0x1c00007"; from_chars knows no "0x" prefix, so
    // the first two characters are skipped.
    if (tkwin && frame_id.size() > 2 &&
        std::from_chars(frame_id.data() + 2, frame_id.data() + frame_id.size(), frame, 16).ec == std::errc()) {
        Display* display = Tk_Display(tkwin);
        Window root = None, child = None;
        // Without a window manager the frame is the window itself: its
        // wrapper, which holds the menu bar too, is its parent.
        if (frame == Tk_WindowId(tkwin)) {
            Window parent = None;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, frame, &root, &parent, &children, &count) && parent != None && parent != root)
                frame = parent;
            if (children) XFree(children);
        }
        int x = 0, y = 0, root_x = 0, root_y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        // XGetGeometry gives a position relative to the parent and a size without the border. The
        // origin is therefore translated to the root window, and the border counted on both sides:
        // width 800 with border 1 gives 802.
        if (XGetGeometry(display, frame, &root, &x, &y, &width, &height, &border, &depth) &&
            XTranslateCoordinates(display, frame, root, 0, 0, &root_x, &root_y, &child))
            return {root_x, root_y, static_cast<int>(width + 2 * border), static_cast<int>(height + 2 * border)};
    }
#endif
    // Where the toolkit knows no frame: the window's own rectangle.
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
