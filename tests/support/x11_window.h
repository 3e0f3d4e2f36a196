// Finds a program's top-level window on the X display of $DISPLAY and closes
// it the way a user does with the window manager's close button.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tallomar::testing {

class X11Display {
public:
    // Throws std::runtime_error when no display can be opened.
    X11Display();
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // A window titled exactly `title` that is mapped and viewable, or nothing.
    std::optional<unsigned long> find_mapped_window(const std::string& title);
    // The same, asked again until it appears or `timeout` has passed.
    std::optional<unsigned long> wait_for_mapped_window(const std::string& title, std::chrono::milliseconds timeout);
    // Sends WM_DELETE_WINDOW, the window manager's request to close.
    void close_window(unsigned long window);

private:
    void* display_;
};

}  // namespace tallomar::testing
