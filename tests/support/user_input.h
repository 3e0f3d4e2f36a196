// Keys and pointer events sent to the window as the user gives them, each
// only once the window can take it.  Every key or pointer event a desktop
// test sends (`event generate` of <Escape>, <Return>, <Control-Key-s>,
// <ButtonPress-1>, <MouseWheel>, ...) goes through one of these, never
// straight to `event generate`:
//
//  - Tk gives a key to the widget that has the keyboard focus, whatever
//    window it was sent to; with the focus elsewhere (or, on a display
//    without a window manager, nowhere yet) the key is lost, and a dialog
//    waiting for it waits for ever.  So a key is sent once the focus is
//    where it must be, with a deadline (wait_until), and not at all when it
//    never gets there: the test fails, naming what it waited for.
//  - A pointer event goes to the window it is sent to, but what it does
//    there depends on the window being on show and laid out (its size,
//    what lies under the pointer), so it is sent once the widget is viewable.
//
// Where the point of a test is what a button or binding does, not the key
// or click, invoke its command instead (`.dialog.buttons.ok invoke`).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/tk/interpreter.h"
#include "gui/tk/obj.h"
#include "support/wait_until.h"

namespace tallomar::testing {

// Puts the keyboard focus in `widget` (as a click or Tab does) and, once it
// is there, sends it the key `sequence` ("<Escape>", "<Control-Key-f>",
// "<KeyPress>" with `options` such as {"-keysym", "a"}).
::testing::AssertionResult send_key_when_focused(tk::Interpreter& interp, const std::string& widget,
                                                 const std::string& sequence, const std::vector<tk::Obj>& options = {},
                                                 std::chrono::milliseconds deadline = kWaitDeadline);

// For a window that takes the focus itself (a dialog): waits, without
// moving the focus, until it is in `window` or one of its widgets, then
// sends the key `sequence` to the widget that has it.
::testing::AssertionResult send_key_when_focus_within(tk::Interpreter& interp, const std::string& window,
                                                      const std::string& sequence,
                                                      std::chrono::milliseconds deadline = kWaitDeadline);

// Sends the pointer events `sequences` ("<ButtonPress-1>", "<MouseWheel>",
// ...), each with `options` ({"-x", 5, "-y", 7}, {"-delta", -120}), to
// `widget` once it is on show.
::testing::AssertionResult send_pointer_when_viewable(tk::Interpreter& interp, const std::string& widget,
                                                      const std::vector<std::string>& sequences,
                                                      const std::vector<tk::Obj>& options = {},
                                                      std::chrono::milliseconds deadline = kWaitDeadline);

// True when the keyboard focus of the interpreter's display is in `window`
// or one of its widgets.
bool focus_within(tk::Interpreter& interp, const std::string& window);

}  // namespace tallomar::testing
