/*
 * Builds the events list out of a themed tree view, two scrollbars and a label for the empty
 * state, and looks up run times by row identifier. The view comes back without rows; populate_tree
 * fills it and supplies the sorted identifiers that the lookup depends on.
 */
#include "gui/gui_treeview.h"

#include <algorithm>

namespace tallomar {
namespace {

struct ColumnLayout {
    int width;
    const char* anchor;
};
// Matched by index with TREE_COLUMNS, so the two change together.
constexpr std::array<ColumnLayout, 4> COLUMN_LAYOUT{{{190, "center"}, {190, "center"}, {220, "w"}, {820, "w"}}};

void _grid(const tk::Widget& widget, int row, int column, const char* sticky) {
    widget.interpreter().call({"grid", widget.path(), "-row", row, "-column", column, "-sticky", sticky});
}

}  // namespace

RunTimePtr ItemMap::find(std::string_view id) const {
    const auto it = std::lower_bound(items_.begin(), items_.end(), id,
                                     [](const Item& item, std::string_view key) { return item.first < key; });
    // lower_bound stops at the first identifier not below the key: with rows 1 and 4, a search for
    // 3 lands on 4, so equality is checked.
    return it != items_.end() && it->first == id ? it->second : nullptr;
}

TreeView create_treeview(const tk::Widget& parent) {
    tk::Interpreter& interp = parent.interpreter();
    tk::Widget frame = tk::Widget::create(parent, "ttk::frame", "list");
    frame.pack({{"-fill", "both"}, {"-expand", 1}, {"-padx", 6}, {"-pady", 6}});

    std::vector<tk::Obj> names(TREE_COLUMNS.begin(), TREE_COLUMNS.end());
    tk::Widget tree =
        tk::Widget::create(frame, "ttk::treeview", "tree", {{"-columns", tk::Obj::list(names)}, {"-show", "headings"}});
    tk::Widget vertical = tk::Widget::create(frame, "ttk::scrollbar", "vertical",
                                             {{"-orient", "vertical"}, {"-command", tk::Obj::list({tree.path(), "yview"})}});
    tk::Widget horizontal = tk::Widget::create(
        frame, "ttk::scrollbar", "horizontal",
        {{"-orient", "horizontal"}, {"-command", tk::Obj::list({tree.path(), "xview"})}});
    // The bars move the tree through their commands, and here the tree learns to report its view
    // back; this waits until the bars exist.
    tree.configure({{"-yscrollcommand", tk::Obj::list({vertical.path(), "set"})},
                    {"-xscrollcommand", tk::Obj::list({horizontal.path(), "set"})}});

    _grid(tree, 0, 0, "nsew");
    _grid(vertical, 0, 1, "ns");
    _grid(horizontal, 1, 0, "ew");
    // Only the tree's cell has weight, so it takes all extra space while the bars keep their
    // thickness.
    interp.call({"grid", "rowconfigure", frame.path(), 0, "-weight", 1});
    interp.call({"grid", "columnconfigure", frame.path(), 0, "-weight", 1});

    tree.call({"tag", "configure", "conflict", "-background", "#6A451D"});
    for (std::size_t i = 0; i < TREE_COLUMNS.size(); ++i) {
        tree.call({"heading", TREE_COLUMNS[i], "-text", TREE_COLUMNS[i]});
        tree.call({"column", TREE_COLUMNS[i], "-width", COLUMN_LAYOUT[i].width, "-anchor", COLUMN_LAYOUT[i].anchor});
    }
    // Made now, shown over the list while it has no rows (populate_tree).
    tk::Widget empty_note = tk::Widget::create(frame, "ttk::label", "empty", {{"-text", ""}});
    return TreeView{frame, tree, TREE_COLUMNS, vertical, horizontal, {}, {}, {}, "", false, empty_note};
}

}  // namespace tallomar
