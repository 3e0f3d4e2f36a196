/*
 * Builds the menu tree from the top down, because Tk wants a cascade's menu to be a child of the
 * menu that shows it. The menu bar is attached to the window last, when its entries are complete.
 */
#include "gui/gui_menu.h"

namespace tallomar {
namespace {

tk::Widget new_menu(const tk::Widget& parent, const char* name) {
    return tk::Widget::create(parent, "menu", name, {{"-tearoff", 0}});
}

}  // namespace

Menus create_menu(const tk::Widget& window, tk::Callback refresh_command, const tk::StringVar& theme_var,
                  tk::Callback theme_command, const decltype(THEMES)& themes) {
    tk::Widget menubar = new_menu(window, "menubar");

    tk::Widget file_menu = new_menu(menubar, "file");
    // Tk only displays the accelerator text; it binds no key for it.
    file_menu.call({"add", "command", "-label", "Refresh", "-underline", 0, "-accelerator", "F5", "-command",
                    file_menu.command(std::move(refresh_command))});
    file_menu.call({"add", "separator"});
    // Exit runs a plain Tcl command, built as a list so that the window path stays one word.
    file_menu.call({"add", "command", "-label", "Exit", "-underline", 1, "-accelerator", "Ctrl+Q", "-command",
                    tk::Obj::list({"destroy", window.path()})});
    // Alt with the underlined letter opens a menu.
    menubar.call({"add", "cascade", "-label", "File", "-underline", 0, "-menu", file_menu.path()});

    tk::Widget view_menu = new_menu(menubar, "view");
    tk::Widget theme_menu = new_menu(view_menu, "theme");
    // Registered once and shared by the entries, since the callback is moved from here. Tk stores
    // the chosen entry's id in theme_var before running it, so the callback can read the new theme
    // there.
    const std::string change_theme = theme_menu.command(std::move(theme_command));
    for (const ThemeEntry& entry : themes) {
        theme_menu.call({"add", "radiobutton", "-label", entry.theme.name, "-value", entry.id, "-variable",
                         theme_var.name(), "-command", change_theme});
    }
    view_menu.call({"add", "cascade", "-label", "Theme", "-underline", 0, "-menu", theme_menu.path()});
    menubar.call({"add", "cascade", "-label", "View", "-underline", 0, "-menu", view_menu.path()});

    window.configure({{"-menu", menubar.path()}});
    return Menus{menubar, file_menu, view_menu, theme_menu};
}

}  // namespace tallomar
