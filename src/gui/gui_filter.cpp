/*
 * Builds one row of filter controls and ties each input to a Tcl variable by name. Tk keeps the
 * widget and its variable in step, so the returned struct lets the caller read or set the filters
 * through the variables without asking the widgets.
 */
#include "gui/gui_filter.h"

namespace tallomar {
namespace {

// Space to the right of a widget packed from the left.
tk::Obj right_space(int pixels) { return tk::Obj::list({0, pixels}); }

}  // namespace

FilterBar create_filter_bar(const tk::Widget& window) {
    tk::Interpreter& interp = window.interpreter();
    tk::Widget frame = tk::Widget::create(window, "ttk::frame", "filter");
    frame.pack({{"-side", "top"}, {"-fill", "x"}, {"-padx", 6}, {"-pady", tk::Obj::list({0, 6})}});

    tk::StringVar search_var(interp);
    tk::StringVar group_var(interp, "All");
    tk::BooleanVar conflict_var(interp, false);

    tk::Widget::create(frame, "ttk::label", "search_label", {{"-text", "Search:"}})
        .pack({{"-side", "left"}, {"-padx", right_space(5)}});
    tk::Widget search = tk::Widget::create(frame, "ttk::entry", "search", {{"-width", 35}, {"-textvariable", search_var.name()}});
    search.pack({{"-side", "left"}, {"-padx", right_space(15)}});
    tk::Widget::create(frame, "ttk::label", "group_label", {{"-text", "Group:"}})
        .pack({{"-side", "left"}, {"-padx", right_space(5)}});
    // Being readonly, the box takes no typed text, only a pick from its values. The list starts
    // with just "All", matching the initial value of group_var.
    tk::Widget group_combo = tk::Widget::create(
        frame, "ttk::combobox", "group",
        {{"-width", 20}, {"-state", "readonly"}, {"-textvariable", group_var.name()}, {"-values", tk::Obj::list({"All"})}});
    group_combo.pack({{"-side", "left"}, {"-padx", right_space(15)}});
    tk::Widget::create(frame, "ttk::checkbutton", "conflicts",
                       {{"-text", "Only Conflicts"}, {"-variable", conflict_var.name()}})
        .pack({{"-side", "left"}});

    return FilterBar{frame, search_var, group_var, group_combo, conflict_var, search};
}

}  // namespace tallomar
