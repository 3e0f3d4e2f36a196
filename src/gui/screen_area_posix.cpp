// The X11 side of the screen area: the desktop's _NET_WORKAREA, and a
// window's frame as the window manager (or, without one, Tk's wrapper)
// draws it.
#include <charconv>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tk.h>

#include "gui/screen_area_platform.h"

namespace tallomar {
namespace {

Tk_Window tk_window(const tk::Widget& window) {
    tk::Interpreter& interp = window.interpreter();
    return Tk_NameToWindow(interp.raw(), window.path().c_str(), Tk_MainWindow(interp.raw()));
}

// _NET_WORKAREA of the root window: four numbers per desktop, the first
// desktop's taken.
std::optional<ScreenArea> x11_work_area(Display* display, Window root) {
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
        const auto* values = reinterpret_cast<const long*>(data);
        if (values[2] > 0 && values[3] > 0)
            area = ScreenArea{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                              static_cast<int>(values[3])};
    }
    if (data) XFree(data);
    return area;
}

// The window that holds `frame` and the menu bar: without a window manager
// the frame is the window itself, and its wrapper is its parent.
Window outer_frame(Display* display, Window frame, Window& root) {
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, frame, &root, &parent, &children, &count) && parent != None && parent != root)
        frame = parent;
    if (children) XFree(children);
    return frame;
}

}  // namespace

std::optional<ScreenArea> screen_area_detail::system_work_area(const tk::Widget& window) {
    Tk_Window tkwin = tk_window(window);
    if (!tkwin) return std::nullopt;
    Display* display = Tk_Display(tkwin);
    return x11_work_area(display, RootWindow(display, Tk_ScreenNumber(tkwin)));
}

std::optional<ScreenArea> screen_area_detail::framed_window_area(const tk::Widget& window) {
    // The window manager's frame (the window's own wrapper without one).
    Tk_Window tkwin = tk_window(window);
    const std::string frame_id = window.interpreter().call({"wm", "frame", window.path()}).text();
    unsigned long frame = 0;
    if (!tkwin || frame_id.size() <= 2 ||
        std::from_chars(frame_id.data() + 2, frame_id.data() + frame_id.size(), frame, 16).ec != std::errc())
        return std::nullopt;
    Display* display = Tk_Display(tkwin);
    Window root = None, child = None;
    if (frame == Tk_WindowId(tkwin)) frame = outer_frame(display, frame, root);
    int x = 0, y = 0, root_x = 0, root_y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, frame, &root, &x, &y, &width, &height, &border, &depth) &&
        XTranslateCoordinates(display, frame, root, 0, 0, &root_x, &root_y, &child))
        return ScreenArea{root_x, root_y, static_cast<int>(width + 2 * border), static_cast<int>(height + 2 * border)};
    return std::nullopt;
}

}  // namespace tallomar
