/*
 * Searches the display's window tree from the root for a viewable window with a given title, and
 * asks such a window to close by sending it a client message. Waiting repeats that search every 50
 * ms. All requests share the one connection that the constructor opens and the destructor closes.
 */
#include "support/x11_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <vector>

#include "support/poll_until.h"

namespace tallomar::testing {
namespace {

Display* as_display(void* display) { return static_cast<Display*>(display); }

std::string window_title(Display* display, Window window) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return {};
    std::string title(name);
    XFree(name);
    return title;
}

bool is_viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::vector<Window> children(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    // A failed query, as for a window that has just vanished, yields no children, so the search
    // simply moves on.
    if (XQueryTree(display, window, &root, &parent, &list, &count)) {
        out.assign(list, list + count);
        if (list) XFree(list);
    }
    return out;
}

// Depth first, parent before children: a window manager may reparent a top-level window into its
// frame, so looking only at the root's children could miss it.
std::optional<Window> search(Display* display, Window window, const std::string& title) {
    if (window_title(display, window) == title && is_viewable(display, window)) return window;
    for (Window child : children(display, window))
        if (auto found = search(display, child, title)) return found;
    return std::nullopt;
}

// A window may vanish between the tree query and the next request; that is no error here.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

X11Display::X11Display() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) throw std::runtime_error("cannot open the X display");
    // The handler is process-wide; Xlib's default one would end the process on the first
    // BadWindow.
    XSetErrorHandler(ignore_errors);
    display_ = display;
}

X11Display::~X11Display() { XCloseDisplay(as_display(display_)); }

std::optional<unsigned long> X11Display::find_mapped_window(const std::string& title) {
    Display* display = as_display(display_);
    XSync(display, False);
    return search(display, DefaultRootWindow(display), title);
}

std::optional<unsigned long> X11Display::wait_for_mapped_window(const std::string& title,
                                                                std::chrono::milliseconds timeout) {
    std::optional<unsigned long> window;
    // The lambda keeps each result in `window`, so a timeout returns the last, empty one.
    poll_until([&] { return (window = find_mapped_window(title)).has_value(); }, timeout, std::chrono::milliseconds(50));
    return window;
}

void X11Display::close_window(unsigned long window) {
    Display* display = as_display(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // XSendEvent only queues the request; without the flush it could stay in the buffer.
    XFlush(display);
}

}  // namespace tallomar::testing
