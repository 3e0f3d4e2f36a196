/*
 * Builds the strip at the top of the window: a frame with four buttons packed from the left, none
 * of which has a command yet.
 */
#include "gui/gui_toolbar.h"

namespace tallomar {
namespace {

tk::Widget toolbar_button(const tk::Widget& frame, const char* name, const char* text, const char* style) {
    tk::Widget button = tk::Widget::create(frame, "ttk::button", name, {{"-text", text}, {"-style", style}});
    button.pack({{"-side", "left"}, {"-padx", 2}});
    return button;
}

}  // namespace

Toolbar create_toolbar(const tk::Widget& window) {
    tk::Widget frame = tk::Widget::create(window, "ttk::frame", "toolbar");
    frame.pack({{"-side", "top"}, {"-fill", "x"}, {"-padx", 6}, {"-pady", 6}});
    // Braces evaluate their members left to right, and each call packs its button, so this order
    // is the order on screen.
    return Toolbar{frame,
                   toolbar_button(frame, "refresh", "\U0001F504 Refresh", "Accent.TButton"),
                   toolbar_button(frame, "previous", "\u25C0 Previous Week", "TButton"),
                   toolbar_button(frame, "today", "Today", "TButton"),
                   toolbar_button(frame, "next", "Next Week \u25B6", "TButton")};
}

}  // namespace tallomar
