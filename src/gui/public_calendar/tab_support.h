// What the parts of the Public Calendar tab share: the tab's life, which
// their toolkit commands check, and the few helpers that name, create and
// place their widgets.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "gui/tk/interpreter.h"
#include "gui/tk/widget.h"

namespace tallomar {

// Whether the tab is still there, for its parts and their toolkit commands.
struct TabLife {
    explicit TabLife(tk::Interpreter& interpreter) : interp(interpreter) {}

    // The callback, doing nothing once the tab is gone (the toolkit may still
    // run bindings while the window is torn down).
    tk::Callback guarded(tk::Callback callback) const;
    // A toolkit command running the guarded callback, deleted with `owner`;
    // returns its name.
    std::string command(const tk::Widget& owner, tk::Callback callback) const;

    tk::Interpreter& interp;
    // False once the tab object is gone; shared with its toolkit commands.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // True once the tab's widgets are destroyed (the window closed).
    bool destroyed = false;
};

namespace public_tab {

// The handle of the widget `name` inside `parent`; nothing is created.
tk::Widget child(const tk::Widget& parent, std::string_view name);
// Creates the widget a handle names.
tk::Widget make(const tk::Widget& widget, std::string_view type, const tk::Options& options = {});
void grid(const tk::Widget& widget, const tk::Options& options);
// Space before and after, as one pad value.
tk::Obj pad(int before, int after);
// Creates `canvas` filling `body` from the left, with a vertical scroll bar
// at its right.
void build_scrolled_canvas(const tk::Widget& body, const tk::Widget& canvas, tk::Options options);

// A small window of the tab (`window`, not yet made) over the main window
// that holds `toolbar`: made withdrawn, titled, kept above the main window;
// returns its body, a padded frame whose second column takes the width.
tk::Widget make_small_window(tk::Interpreter& interp, const tk::Widget& window, const tk::Widget& toolbar,
                             const std::string& title);
// Ends such a window: a row at `row` of `body` with Cancel and the button
// `accept_name` ("ok", "save") reading `accept_text` at the right; Return
// accepts, Escape and the close box cancel; the window placed over the
// middle of the main window.
void finish_small_window(const TabLife& life, const tk::Widget& window, const tk::Widget& body, int row,
                         const char* accept_name, const char* accept_text, tk::Callback accept, tk::Callback cancel);

// Keeps `group`, packed at the right of `toolbar`, on the toolbar's row
// while the row has room for it beside the toolbar's other widgets, and on a
// row of its own below them, at the right, when it has not; where even that
// row is too narrow, the group's buttons wrap onto more rows below it
// (frames "actions_row2", … of the toolbar), in their order, each whole.
void wrap_toolbar(const tk::Widget& toolbar, const tk::Widget& group);

}  // namespace public_tab
}  // namespace tallomar
