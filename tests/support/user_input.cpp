/*
 * Sends made-up key and pointer events to Tk widgets with "event generate", each time after
 * waiting for the state in which a real user could have caused them. Keys wait for the keyboard
 * focus, pointer events for a widget on show. A wait that fails is returned as the result and
 * nothing is sent, so a test reports what was missing.
 */
#include "support/user_input.h"

namespace tallomar::testing {
namespace {

bool exists(tk::Interpreter& interp, const std::string& widget) {
    return interp.call({"winfo", "exists", widget}).to_bool();
}

// exists() has to come first: "winfo viewable" raises a Tcl error for a window that is gone. A
// mapped widget inside an unmapped parent does not count as viewable.
bool viewable(tk::Interpreter& interp, const std::string& widget) {
    return exists(interp, widget) && interp.call({"winfo", "viewable", widget}).to_bool();
}

// Tk handles a generated event before the command returns, unless a -when option says otherwise,
// so bindings may already have changed or destroyed widgets afterwards.
void generate(tk::Interpreter& interp, const std::string& widget, const std::string& sequence,
              const std::vector<tk::Obj>& options) {
    std::vector<tk::Obj> words{"event", "generate", widget, sequence};
    words.insert(words.end(), options.begin(), options.end());
    interp.call(words);
}

}  // namespace

// The added dot keeps siblings apart: ".a.b" is within ".a", ".ab" is not. "." needs its own case,
// as ".." starts no path. No focus in this program counts as outside.
bool focus_within(tk::Interpreter& interp, const std::string& window) {
    const std::string focus = interp.call({"focus"}).text();
    if (focus.empty()) return false;
    if (window == "." || focus == window) return true;
    return focus.rfind(window + ".", 0) == 0;
}

::testing::AssertionResult send_key_when_focused(tk::Interpreter& interp, const std::string& widget,
                                                 const std::string& sequence, const std::vector<tk::Obj>& options,
                                                 std::chrono::milliseconds deadline) {
    ::testing::AssertionResult shown = wait_until(
        interp, widget + " on show for " + sequence, [&] { return viewable(interp, widget); }, deadline);
    if (!shown) return shown;
    // The focus is asked for again while it has not come: a focus change
    // still on its way from the display may take it elsewhere first.
    ::testing::AssertionResult focused = wait_until(
        interp, "the keyboard focus in " + widget + " for " + sequence,
        [&] {
            // The widget can be destroyed during the wait, and "focus -force" on a missing window
            // would raise an error.
            if (!exists(interp, widget)) return false;
            if (interp.call({"focus"}).text() == widget) return true;
            interp.call({"focus", "-force", widget});
            return interp.call({"focus"}).text() == widget;
        },
        deadline);
    // Both waits are given the full deadline, so together they may take about twice as long.
    if (!focused) return focused;
    generate(interp, widget, sequence, options);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult send_key_when_focus_within(tk::Interpreter& interp, const std::string& window,
                                                      const std::string& sequence, std::chrono::milliseconds deadline) {
    ::testing::AssertionResult focused = wait_until(
        interp, "the keyboard focus in " + window + " for " + sequence,
        [&] { return viewable(interp, window) && focus_within(interp, window); }, deadline);
    if (!focused) return focused;
    // The focus is not forced here, so this also tests that the program set it. The key goes to
    // the widget that holds it, such as ".dialog.name" for ".dialog".
    generate(interp, interp.call({"focus"}).text(), sequence, {});
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult send_pointer_when_viewable(tk::Interpreter& interp, const std::string& widget,
                                                      const std::vector<std::string>& sequences,
                                                      const std::vector<tk::Obj>& options,
                                                      std::chrono::milliseconds deadline) {
    ::testing::AssertionResult shown =
        wait_until(interp, widget + " on show for the pointer", [&] { return viewable(interp, widget); }, deadline);
    if (!shown) return shown;
    // The wait for a viewable widget covers the first event; before each one only existence is
    // checked. All events share the same options, so a press and its release happen at one
    // position.
    for (const std::string& sequence : sequences) {
        // An earlier event of the list may have closed the window.
        if (!exists(interp, widget)) return ::testing::AssertionFailure() << widget << " gone before " << sequence;
        generate(interp, widget, sequence, options);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tallomar::testing
