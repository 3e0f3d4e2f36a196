// The filter bar: search text, group and "Only Conflicts".
#pragma once

#include "gui/tk/variable.h"
#include "gui/tk/widget.h"

namespace tallomar {

struct FilterBar {
    tk::Widget frame;
    tk::StringVar search_var;
    tk::StringVar group_var;
    tk::Widget group_combo;
    tk::BooleanVar conflict_var;
    tk::Widget search_entry;
};

// Packs the filter bar below whatever `window` holds already.
FilterBar create_filter_bar(const tk::Widget& window);

}  // namespace tallomar
