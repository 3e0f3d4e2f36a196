/*
 * Helpers for making Tk widgets, building small windows and wrapping a toolbar's buttons to its
 * width. A tk::Widget here is a handle on a path: child() only composes the path, and make()
 * creates the widget in Tk, so a part can be named well before it exists. A small window takes two
 * steps: make_small_window() returns a body for the caller's rows, then finish_small_window() adds
 * the buttons and places it. wrap_toolbar() works out the layout anew at each <Configure> event
 * and keeps the rows it made between events. Callbacks wrapped by TabLife do nothing once its flag
 * is cleared.
 */
#include "gui/public_calendar/tab_support.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tallomar {

// The closure takes its own copy of `alive` and not `this`, and it reads the flag when it is
// called, not when it is made.
tk::Callback TabLife::guarded(tk::Callback callback) const {
    return [alive = alive, callback = std::move(callback)] {
        if (*alive) callback();
    };
}

// The text returned is what goes into a Tk option such as -command; the callback behind it is
// guarded first.
std::string TabLife::command(const tk::Widget& owner, tk::Callback callback) const {
    return owner.command(guarded(std::move(callback)));
}

namespace public_tab {

using tk::Obj;

// The root's path is "." and would double the dot, so it counts as empty: "body" gives ".body"
// under the root and ".main.body" under ".main".
tk::Widget child(const tk::Widget& parent, std::string_view name) {
    const std::string prefix = parent.path() == "." ? "" : parent.path();
    return tk::Widget(parent.interpreter(), prefix + "." + std::string(name));
}

// Builds the Tcl command "type path -option value ..." and runs it. Returning the widget lets a
// caller pack or grid it in the same expression.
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

// A list of two distances, for the left and right or the top and bottom; a single number in Tk
// would set both sides alike.
Obj pad(int before, int after) { return Obj::list({before, after}); }

void build_scrolled_canvas(const tk::Widget& body, const tk::Widget& canvas, tk::Options options) {
    const tk::Widget scrollbar = child(body, "scrollbar");
    // These follow the caller's options, and Tk takes the last of a repeated option, so they win
    // over the same ones given by the caller.
    options.push_back({"-highlightthickness", 0});
    // The scroll bar does not exist yet. Tk keeps this command as text and runs it later, when the
    // canvas reports its view.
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
    // Hidden while it is being filled, so that it does not appear half made; placing it in
    // finish_small_window() shows it.
    interp.call({"wm", "withdraw", window.path()});
    interp.call({"wm", "title", window.path(), title});
    // Ties the window to the toolbar's top-level window, which finish_small_window() reads back to
    // know where to place it.
    interp.call({"wm", "transient", window.path(), interp.call({"winfo", "toplevel", toolbar.path()})});
    const tk::Widget body = make(child(window, "body"), "ttk::frame", {{"-padding", 12}});
    body.pack({{"-fill", "both"}, {"-expand", 1}});
    // Column 1 takes any spare width, so inputs placed there with -sticky "ew" grow with the
    // window.
    interp.call({"grid", "columnconfigure", body.path(), 1, "-weight", 1});
    return body;
}

void finish_small_window(const TabLife& life, const tk::Widget& window, const tk::Widget& body, int row,
                         const char* accept_name, const char* accept_text, tk::Callback accept, tk::Callback cancel) {
    const tk::Widget buttons = make(child(body, "buttons"), "ttk::frame");
    grid(buttons, {{"-row", row}, {"-column", 0}, {"-columnspan", 2}, {"-sticky", "e"}, {"-pady", pad(8, 0)}});
    // Packed from the right, so the button made first ends up outermost: Cancel at the edge, the
    // accepting one to its left.
    make(child(buttons, "cancel"), "ttk::button", {{"-text", "Cancel"}, {"-command", life.command(window, cancel)}})
        .pack({{"-side", "right"}});
    make(child(buttons, accept_name), "ttk::button", {{"-text", accept_text}, {"-command", life.command(window, accept)}})
        .pack({{"-side", "right"}, {"-padx", 6}});
    // Without this, Tk's own handling would destroy the window directly and `cancel` would not
    // run.
    life.interp.call({"wm", "protocol", window.path(), "WM_DELETE_WINDOW", life.command(window, cancel)});
    window.bind("<Escape>", life.guarded(cancel));
    // The last use of `accept`, so it can be moved here; the button above needed a copy.
    window.bind("<Return>", life.guarded(std::move(accept)));
    // Has to come last: PlaceWindow measures the size the contents ask for, centres the window
    // over the one it belongs to and then shows it.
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


// The group's buttons in their order: those packed in the group, then
// those of the rows below it, row by row.
std::vector<std::string> group_buttons(tk::Interpreter& interp, const std::vector<std::string>& rows) {
    std::vector<std::string> buttons;
    // Reading the rows in sequence gives the buttons' original order however they were wrapped
    // before, because place_rows() fills the rows front to back.
    for (const std::string& master : rows) {
        // A frame that is gone is passed over, since asking for its slaves would be a Tcl error.
        if (!interp.call({"winfo", "exists", master}).to_bool()) continue;
        for (const Obj& slave : interp.call({"pack", "slaves", master}).elements())
            if (std::find(rows.begin(), rows.end(), slave.text()) == rows.end()) buttons.push_back(slave.text());
    }
    return buttons;
}

// The buttons in rows no wider than `width`, each row as full as it can be.
std::vector<std::vector<std::string>> flow_rows(tk::Interpreter& interp, const std::vector<std::string>& buttons,
                                                std::int64_t width) {
    std::vector<std::vector<std::string>> rows(1);
    std::int64_t used = 0;
    for (const std::string& button : buttons) {
        const std::int64_t needed = packed_width(interp, button);
        // The test for an empty row lets a button wider than `width` have a row to itself, with no
        // empty row put before it.
        if (!rows.back().empty() && used + needed > width) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(button);
        used += needed;
    }
    return rows;
}

// The row `index` of the group: the group itself, then frames of the toolbar
// packed below it, each at the right.
std::string row_frame(tk::Interpreter& interp, const tk::Widget& toolbar, const std::string& group,
                      std::size_t index) {
    if (index == 0) return group;
    // The group counts as the first row, so index 1 makes "actions_row2". A frame made earlier is
    // used again.
    const std::string frame = toolbar.path() + ".actions_row" + std::to_string(index + 1);
    if (!interp.call({"winfo", "exists", frame}).to_bool()) interp.call({"ttk::frame", frame});
    return frame;
}

// `frames` is read and extended: it collects each row frame put to use so far, which is how later
// runs find the buttons and tell the rows from the toolbar's other widgets.
void place_rows(tk::Interpreter& interp, const tk::Widget& toolbar, const std::string& group,
                const std::vector<std::vector<std::string>>& rows, std::vector<std::string>& frames) {
    std::vector<std::string> wanted;
    for (std::size_t r = 0; r < rows.size(); ++r) wanted.push_back(row_frame(interp, toolbar, group, r));
    // Of widgets packed at the bottom, the earlier one in the packing order lies lower. Putting
    // each row before the previous one therefore places it underneath.
    for (std::size_t r = 1; r < rows.size(); ++r)
        interp.call(
            {"pack", wanted[r], "-side", "bottom", "-anchor", "e", "-pady", pad(2, 0), "-before", wanted[r - 1]});
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Packing a button again takes it out of its old row and appends it to the new one, so the
        // loop's order is the order from left to right.
        for (const std::string& button : rows[r])
            interp.call({"pack", button, "-in", wanted[r], "-side", "left", "-padx", 2});
        // Below its buttons in the stacking order, the row never covers
        // them; the buttons keep theirs, and with it the order Tab visits them in.
        if (r > 0 && !rows[r].empty()) interp.call({"lower", wanted[r], rows[r].front()});
    }
    // Rows no longer needed are only unpacked and not destroyed, so row_frame() can bring them
    // back when the toolbar narrows again.
    for (const std::string& frame : frames)
        if (std::find(wanted.begin(), wanted.end(), frame) == wanted.end() && frame != group)
            interp.call({"pack", "forget", frame});
    for (const std::string& frame : wanted)
        if (std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
}

}  // namespace

void wrap_toolbar(const tk::Widget& toolbar, const tk::Widget& group) {
    tk::Interpreter& interp = toolbar.interpreter();
    // The group and the rows below it made so far, and the rows as laid out.
    auto frames = std::make_shared<std::vector<std::string>>(std::vector<std::string>{group.path()});
    // Held through shared pointers so that the lists outlive this call and copies of the handler
    // work on the same ones.
    auto laid_out = std::make_shared<std::vector<std::vector<std::string>>>();
    toolbar.bind("<Configure>", [&interp, toolbar, group, frames, laid_out] {
        // The event can still arrive while the window is being torn down, when the group is
        // already gone.
        if (!interp.call({"winfo", "exists", group.path()}).to_bool()) return;
        const std::vector<std::string> buttons = group_buttons(interp, *frames);
        std::int64_t others = 0;
        std::int64_t all_buttons = 0;
        std::string first_other;
        for (const Obj& slave : interp.call({"pack", "slaves", toolbar.path()}).elements()) {
            // The group and its rows are left out, so `others` is the width taken by what shares
            // the toolbar with them.
            if (std::find(frames->begin(), frames->end(), slave.text()) != frames->end()) continue;
            others += packed_width(interp, slave.text());
            if (first_other.empty()) first_other = slave.text();
        }
        for (const std::string& button : buttons) all_buttons += packed_width(interp, button);
        // Tk reports a width of 1 until a widget has been laid out; the buttons are then kept in
        // one row below instead of being wrapped to that width.
        const std::int64_t width = interp.call({"winfo", "width", toolbar.path()}).to_int();
        // With 300 for the others and 250 for the buttons, a width of 600 keeps one row and 500
        // moves the group below.
        const bool one_row = others + all_buttons <= width;
        const std::string side = pack_option(interp, group.path(), "-side");
        // The group is packed again only when its side changes. Moving it below needs another
        // widget to put it before: coming first in the packing order, it gets the full width of
        // the bottom before the others share what is left.
        if (one_row && side != "right")
            interp.call({"pack", "configure", group.path(), "-side", "right", "-anchor", "center", "-pady", 0});
        else if (!one_row && side != "bottom" && !first_other.empty())
            interp.call({"pack", "configure", group.path(), "-side", "bottom", "-anchor", "e", "-pady", pad(4, 0),
                         "-before", first_other});
        // Below the others, the buttons wrap to as many rows as they need.
        const std::vector<std::vector<std::string>> rows =
            one_row || width <= 1 ? std::vector<std::vector<std::string>>{buttons} : flow_rows(interp, buttons, width);
        // Packing can itself cause another <Configure>. Comparing with the last layout ends that
        // cycle, since the next run finds the same rows and does nothing.
        if (rows != *laid_out) {
            place_rows(interp, toolbar, group.path(), rows, *frames);
            *laid_out = rows;
        }
    });
}

}  // namespace public_tab
}  // namespace tallomar
