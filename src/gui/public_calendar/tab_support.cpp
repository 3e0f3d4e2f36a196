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

tk::Widget make_small_window(tk::Interpreter& interp, const tk::Widget& window, const tk::Widget& toolbar,
                             const std::string& title) {
    make(window, "toplevel");
    interp.call({"wm", "withdraw", window.path()});
    interp.call({"wm", "title", window.path(), title});
    interp.call({"wm", "transient", window.path(), interp.call({"winfo", "toplevel", toolbar.path()})});
    const tk::Widget body = make(child(window, "body"), "ttk::frame", {{"-padding", 12}});
    body.pack({{"-fill", "both"}, {"-expand", 1}});
    interp.call({"grid", "columnconfigure", body.path(), 1, "-weight", 1});
    return body;
}

void finish_small_window(const TabLife& life, const tk::Widget& window, const tk::Widget& body, int row,
                         const char* accept_name, const char* accept_text, tk::Callback accept, tk::Callback cancel) {
    const tk::Widget buttons = make(child(body, "buttons"), "ttk::frame");
    grid(buttons, {{"-row", row}, {"-column", 0}, {"-columnspan", 2}, {"-sticky", "e"}, {"-pady", pad(8, 0)}});
    make(child(buttons, "cancel"), "ttk::button", {{"-text", "Cancel"}, {"-command", life.command(window, cancel)}})
        .pack({{"-side", "right"}});
    make(child(buttons, accept_name), "ttk::button", {{"-text", accept_text}, {"-command", life.command(window, accept)}})
        .pack({{"-side", "right"}, {"-padx", 6}});
    life.interp.call({"wm", "protocol", window.path(), "WM_DELETE_WINDOW", life.command(window, cancel)});
    window.bind("<Escape>", life.guarded(cancel));
    window.bind("<Return>", life.guarded(std::move(accept)));
    life.interp.call({"::tk::PlaceWindow", window.path(), "widget", life.interp.call({"wm", "transient", window.path()})});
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

// A frame among the group's widgets (a group of buttons of its own) stands
// at the group's end while the whole group fits in `width`, and on a row of
// its own at the group's bottom, at the right, when it does not.
void wrap_group_tail(tk::Interpreter& interp, const tk::Widget& group, std::int64_t width) {
    const std::vector<Obj> slaves = interp.call({"pack", "slaves", group.path()}).elements();
    std::int64_t needed = 0;
    std::string tail;
    std::string first_button;
    std::string last_button;
    for (const Obj& slave : slaves) {
        needed += packed_width(interp, slave.text());
        if (interp.call({"winfo", "class", slave.text()}).text() == "TFrame") {
            tail = slave.text();
        } else {
            if (first_button.empty()) first_button = slave.text();
            last_button = slave.text();
        }
    }
    if (tail.empty() || first_button.empty()) return;
    const bool fits = needed <= width;
    const std::string side = pack_option(interp, tail, "-side");
    if (fits && side != "left")
        interp.call({"pack", "configure", tail, "-side", "left", "-anchor", "center", "-pady", 0, "-after", last_button});
    else if (!fits && side != "bottom")
        interp.call({"pack", "configure", tail, "-side", "bottom", "-anchor", "e", "-pady", pad(4, 0), "-before",
                     first_button});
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
        const std::int64_t width = interp.call({"winfo", "width", toolbar.path()}).to_int();
        wrap_group_tail(interp, group, width);
        const bool one_row = needed <= width;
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
