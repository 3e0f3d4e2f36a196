#include "gui/public_calendar/tab_support.h"

#include <utility>
#include <vector>

namespace tallomar {

tk::Callback TabLife::guarded(tk::Callback callback) const {
    return [alive = alive, callback = std::move(callback)] {
        if (*alive) callback();
    };
}

std::string TabLife::command(const tk::Widget& owner, tk::Callback callback) const {
    return owner.command(guarded(std::move(callback)));
}

namespace public_tab {

using tk::Obj;

tk::Widget child(const tk::Widget& parent, std::string_view name) {
    const std::string prefix = parent.path() == "." ? "" : parent.path();
    return tk::Widget(parent.interpreter(), prefix + "." + std::string(name));
}

tk::Widget make(const tk::Widget& widget, std::string_view type, const tk::Options& options) {
    std::vector<Obj> words{type, widget.path()};
    tk::append_options(words, options);
    widget.interpreter().call(words);
    return widget;
}

void grid(const tk::Widget& widget, const tk::Options& options) {
    std::vector<Obj> words{"grid", widget.path()};
    tk::append_options(words, options);
    widget.interpreter().call(words);
}

Obj pad(int before, int after) { return Obj::list({before, after}); }

void build_scrolled_canvas(const tk::Widget& body, const tk::Widget& canvas, tk::Options options) {
    const tk::Widget scrollbar = child(body, "scrollbar");
    options.push_back({"-highlightthickness", 0});
    options.push_back({"-yscrollcommand", Obj::list({scrollbar.path(), "set"})});
    make(canvas, "canvas", options).pack({{"-side", "left"}, {"-fill", "both"}, {"-expand", 1}});
    make(scrollbar, "ttk::scrollbar", {{"-orient", "vertical"}, {"-command", Obj::list({canvas.path(), "yview"})}})
        .pack({{"-side", "right"}, {"-fill", "y"}});
}

}  // namespace public_tab
}  // namespace tallomar
