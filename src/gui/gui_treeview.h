// The events list: a themed tree view with four columns and two scrollbars.
#pragma once

#include <array>
#include <string_view>
#include <utility>
#include <vector>
#include <string>

#include "gui/tk/widget.h"
#include "source/models.h"

namespace tallomar {

inline constexpr std::array<const char*, 4> TREE_COLUMNS{"Status", "Start", "Group", "Event"};

// Row identifiers with the run times their rows show, in identifier order: a
// sorted vector, filled in one pass and searched by halving.
class ItemMap {
public:
    using Item = std::pair<std::string, RunTimePtr>;

    void clear() { items_.clear(); }
    void reserve(std::size_t count) { items_.reserve(count); }
    // Identifiers must come in rising order.
    void push_back(std::string id, RunTimePtr rt) { items_.emplace_back(std::move(id), std::move(rt)); }
    // The run time of a row; null when no row has that identifier.
    RunTimePtr find(std::string_view id) const;

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const Item& operator[](std::size_t index) const { return items_[index]; }
    std::vector<Item>::const_iterator begin() const { return items_.begin(); }
    std::vector<Item>::const_iterator end() const { return items_.end(); }

private:
    std::vector<Item> items_;
};

// Identifiers and cell texts for every run time of the list last shown,
// made once per list: refills with other filters then only move rows.  The
// records are held, so a later list can never be taken for this one.
struct RowCache {
    RunTimeList runtimes;
    std::vector<std::string> ids;
    std::vector<tk::Obj> id_objs;
    std::vector<tk::Obj> values;
};

struct TreeView {
    tk::Widget frame;
    tk::Widget tree;
    std::array<const char*, 4> columns;
    tk::Widget vertical_scrollbar;
    tk::Widget horizontal_scrollbar;
    // The run time each row shows, by row identifier; rebuilt at every fill.
    // A row's identifier is its run time's place in the list, written so that
    // text order is list order.
    ItemMap _runtime_by_item;
    RowCache _rows;
    // The command a heading click runs, with the column and the direction
    // ("1" descending) as arguments; empty while the headings sort nothing.
    std::string sort_command;
    // The column the rows were last sorted by ("" for none) and its
    // direction: a refill sorts again the same way.
    std::string sorted_column;
    bool sorted_reverse = false;
    // Says why the list is empty, over the list, while it is.
    tk::Widget empty_note;
};

// Fills the Events tab with the list and its scrollbars.
TreeView create_treeview(const tk::Widget& parent);

}  // namespace tallomar
