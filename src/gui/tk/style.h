// The themed widgets' styles (ttk::style).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/tk/interpreter.h"
#include "gui/tk/widget.h"

namespace tallomar::tk {

// A state map: the states to match ("active", "!disabled pressed") and the
// value used while they match; entries are tested in order.
using StateMap = std::vector<std::pair<std::string, Obj>>;

class Style {
public:
    explicit Style(Interpreter& interp) : interp_(&interp) {}

    // Selects a base theme ("clam"); throws ToolkitError when there is none of that name.
    void theme_use(std::string_view theme) const;
    std::string theme_in_use() const;
    void configure(std::string_view style, const Options& options) const;
    // The option's value for the style in the given state ("" for none), as
    // the widgets see it: the style's map and settings, then its parents'.
    Obj lookup(std::string_view style, std::string_view option, std::string_view state = "") const;
    // Replaces the style's whole map of this option.
    void map(std::string_view style, std::string_view option, const StateMap& states) const;
    // The style's map of this option, as set.
    StateMap map_of(std::string_view style, std::string_view option) const;

private:
    Interpreter* interp_;
};

}  // namespace tallomar::tk
