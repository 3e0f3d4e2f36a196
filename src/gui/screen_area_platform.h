// What the two platforms' files (screen_area_posix.cpp,
// screen_area_windows.cpp) supply to the shared part.  Inside gui/ only.
#pragma once

#include <optional>

#include "gui/screen_area.h"
#include "gui/tk/widget.h"

namespace tallomar::screen_area_detail {

// The work area that the system names for the screen `window` is on (the
// screen without task bars and panels), or nothing where it names none.
std::optional<ScreenArea> system_work_area(const tk::Widget& window);

// The top-level `window`'s rectangle with the window manager's frame and the
// menu bar, or nothing where the frame is not known.
std::optional<ScreenArea> framed_window_area(const tk::Widget& window);

}  // namespace tallomar::screen_area_detail
