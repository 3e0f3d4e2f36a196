// The toolbar: refresh and the three week steps.
#pragma once

#include "gui/tk/widget.h"

namespace tallomar {

struct Toolbar {
    tk::Widget frame;
    tk::Widget refresh_button;
    tk::Widget previous_button;
    tk::Widget today_button;
    tk::Widget next_button;
};

// Packs the toolbar at the top of `window`; the buttons get their commands from the caller.
Toolbar create_toolbar(const tk::Widget& window);

}  // namespace tallomar
