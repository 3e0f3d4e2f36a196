// The menu bar: File (Refresh, Exit) and View > Theme.
#pragma once

#include "gui/theme_manager.h"
#include "gui/tk/variable.h"
#include "gui/tk/widget.h"

namespace tallomar {

struct Menus {
    tk::Widget menubar;
    tk::Widget file_menu;
    tk::Widget view_menu;
    tk::Widget theme_menu;
};

// Builds the menus and installs the menu bar as the menu of `window`.  The
// theme menu holds one radio entry per theme, in the order given, bound to `theme_var`.
Menus create_menu(const tk::Widget& window, tk::Callback refresh_command, const tk::StringVar& theme_var,
                  tk::Callback theme_command, const decltype(THEMES)& themes);

}  // namespace tallomar
