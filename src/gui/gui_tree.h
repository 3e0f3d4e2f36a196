// Filling and sorting the events list.
#pragma once

#include <string>
#include <string_view>

#include "gui/gui_treeview.h"
#include "source/models.h"

namespace tallomar {

// "⚠ Possible conflict ({n})" for a conflicting run time, "✓ OK" otherwise.
std::string _status_text(const RunTime& rt);

// Refills the list with the run times that pass the three filters, in list
// order.  `search` is compared lower-cased and trimmed with the lower-cased
// "{name} {group}" of each event.
void populate_tree(TreeView& view, const RunTimeList& runtimes, std::string_view group = "All",
                   bool only_conflicts = false, std::string_view search = "");

// The run times that pass the three filters of the list, in list order (the
// calendar shows the same starts as the list).
RunTimeList filtered_runtimes(const RunTimeList& runtimes, std::string_view group, bool only_conflicts,
                              std::string_view search);

// Orders the rows by one column ("Status", "Start", "Group" or "Event"),
// descending when `reverse` is set, and points the heading's click command at
// the other direction.  "Start" compares the start instants and "Status"
// conflicts first, then their counts as numbers; the others compare text by
// code point.  Equal keys keep the order of filling.
void sort_column(TreeView& view, std::string_view column, bool reverse);

}  // namespace tallomar
