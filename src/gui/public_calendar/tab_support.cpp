#include "gui/public_calendar/tab_support.h"

#include <cstdint>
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
    make(canvas, "canvas", options);
    // The scroll bar is packed first: a narrow pane narrows the canvas, not the scroll bar.
    make(scrollbar, "ttk::scrollbar", {{"-orient", "vertical"}, {"-command", Obj::list({canvas.path(), "yview"})}})
        .pack({{"-side", "right"}, {"-fill", "y"}});
    canvas.pack({{"-side", "left"}, {"-fill", "both"}, {"-expand", 1}});
}

namespace {

// One option of a widget's packing, "" when it is not packed.
std::string pack_option(tk::Interpreter& interp, const std::string& path, std::string_view option) {
    const std::vector<Obj> info = interp.call({"pack", "info", path}).elements();
    for (std::size_t i = 0; i + 1 < info.size(); i += 2)
        if (info[i].text() == option) return info[i + 1].text();
    return "";
}

// The width a packed widget takes on its row: its own and its space at both sides.
std::int64_t packed_width(tk::Interpreter& interp, const std::string& path) {
    std::int64_t width = interp.call({"winfo", "reqwidth", path}).to_int();
    for (const Obj& part : Obj(pack_option(interp, path, "-padx")).elements()) width += part.to_int();
    return width;
}

}  // namespace

void wrap_toolbar(const tk::Widget& toolbar, const tk::Widget& group) {
    tk::Interpreter& interp = toolbar.interpreter();
    toolbar.bind("<Configure>", [&interp, toolbar, group] {
        if (!interp.call({"winfo", "exists", group.path()}).to_bool()) return;
        std::int64_t needed = 0;
        std::string first_other;
        for (const Obj& slave : interp.call({"pack", "slaves", toolbar.path()}).elements()) {
            needed += packed_width(interp, slave.text());
            if (slave.text() != group.path() && first_other.empty()) first_other = slave.text();
        }
        const bool one_row = needed <= interp.call({"winfo", "width", toolbar.path()}).to_int();
        const std::string side = pack_option(interp, group.path(), "-side");
        if (one_row && side != "right")
            interp.call({"pack", "configure", group.path(), "-side", "right", "-anchor", "center", "-pady", 0});
        else if (!one_row && side != "bottom" && !first_other.empty())
            interp.call({"pack", "configure", group.path(), "-side", "bottom", "-anchor", "e", "-pady", pad(4, 0),
                         "-before", first_other});
    });
}

}  // namespace public_tab
}  // namespace tallomar
