// The events list: a themed tree view with four columns and two scrollbars.
#pragma once

#include <array>
#include <map>
#include <string>

#include "gui/tk/widget.h"
#include "source/models.h"

namespace tallomar {

inline constexpr std::array<const char*, 4> TREE_COLUMNS{"Status", "Start", "Group", "Event"};

struct TreeView {
    tk::Widget frame;
    tk::Widget tree;
    std::array<const char*, 4> columns;
    tk::Widget vertical_scrollbar;
    tk::Widget horizontal_scrollbar;
    // The run time each row shows, by row identifier; rebuilt at every fill.
    // Identifiers are written so that their text order is the order of filling.
    std::map<std::string, RunTimePtr> _runtime_by_item;
    // The command a heading click runs, with the column and the direction
    // ("1" descending) as arguments; empty while the headings sort nothing.
    std::string sort_command;
};

// Fills the Events tab with the list and its scrollbars.
TreeView create_treeview(const tk::Widget& parent);

}  // namespace tallomar
