/*
 * Each method issues one ttk::style command through the interpreter. Nothing is cached here, so
 * queries ask Tcl again every time. map and map_of are opposites: one flattens state and value
 * pairs into a Tcl list, the other rebuilds the pairs.
 */
#include "gui/tk/style.h"

namespace tallomar::tk {

void Style::theme_use(std::string_view theme) const { interp_->call({"ttk::style", "theme", "use", theme}); }

std::string Style::theme_in_use() const { return interp_->call({"ttk::style", "theme", "use"}).text(); }

void Style::configure(std::string_view style, const Options& options) const {
    std::vector<Obj> words{"ttk::style", "configure", style};
    append_options(words, options);
    interp_->call(words);
}

Obj Style::lookup(std::string_view style, std::string_view option, std::string_view state) const {
    if (state.empty()) return interp_->call({"ttk::style", "lookup", style, option});
    return interp_->call({"ttk::style", "lookup", style, option, state});
}

void Style::map(std::string_view style, std::string_view option, const StateMap& states) const {
    std::vector<Obj> flat;
    for (const auto& [state, value] : states) {
        flat.emplace_back(state);
        flat.push_back(value);
    }
    // Two pairs become one list of four elements, passed as a single word because ttk::style map
    // expects one value after the option.
    interp_->call({"ttk::style", "map", style, option, Obj::list(flat)});
}

StateMap Style::map_of(std::string_view style, std::string_view option) const {
    const std::vector<Obj> flat = interp_->call({"ttk::style", "map", style, option}).elements();
    StateMap states;
    // Writing i + 1 < size avoids underflow on an empty list and drops a last state without a
    // value: five elements give two pairs.
    for (std::size_t i = 0; i + 1 < flat.size(); i += 2) states.emplace_back(flat[i].text(), flat[i + 1]);
    return states;
}

}  // namespace tallomar::tk
