// The largest widget of a window: what the window system must be able to
// make (X11 refuses windows and pixmaps beyond 32,767 pixels).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/tk/interpreter.h"

namespace tallomar::testing {

inline constexpr std::int64_t kLargestWindow = 32767;

struct WidgetExtent {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::string widest;
    std::string tallest;
};

// The greatest width and height, requested or laid out, of `path` and every
// widget inside it.
inline WidgetExtent largest_widget(tk::Interpreter& interp, const std::string& path) {
    WidgetExtent extent;
    std::vector<std::string> pending{path};
    while (!pending.empty()) {
        const std::string widget = pending.back();
        pending.pop_back();
        const std::int64_t width = std::max(interp.call({"winfo", "reqwidth", widget}).to_int(),
                                            interp.call({"winfo", "width", widget}).to_int());
        const std::int64_t height = std::max(interp.call({"winfo", "reqheight", widget}).to_int(),
                                             interp.call({"winfo", "height", widget}).to_int());
        if (width > extent.width) extent.width = width, extent.widest = widget;
        if (height > extent.height) extent.height = height, extent.tallest = widget;
        for (const tk::Obj& inside : interp.call({"winfo", "children", widget}).elements()) pending.push_back(inside.text());
    }
    return extent;
}

}  // namespace tallomar::testing
