/*
 * Opens the toolkit's dialogs as a user would meet them and checks what they show, what they give
 * back and what they leave behind. Opening a dialog blocks until it is closed, so with_dialog()
 * sets a timer first; the dialog's own event loop then runs that timer, which looks for a viewable
 * window and calls the test's answer. The answer reads widgets into variables of the test and
 * presses a button or sends a key, which ends the wait and lets the checks go on. Widgets are
 * reached by fixed path names, so renaming one in a dialog breaks its test. The last test needs no
 * interpreter: it checks the recording dialogs, which answer from a queue.
 */
#include "gui/tk/dialogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "support/user_input.h"
#include "support/wait_until.h"

namespace tallomar::tk {
namespace {

// The interpreter's windows, which hold nothing but dialogs.
std::vector<std::string> dialog_windows(Interpreter& interp) {
    std::vector<std::string> out;
    // The names are copied out as strings, so close_dialogs() can destroy windows while it goes
    // over the result. Windows that are not mapped are listed too.
    for (const Obj& window : interp.call({"winfo", "children", "."}).elements()) out.push_back(window.text());
    return out;
}

// True once a dialog is on show.
bool dialog_shown(Interpreter& interp) {
    // Existing is not enough: a window still withdrawn while it is being built is not viewable,
    // and an answer given then would come too early.
    for (const std::string& window : dialog_windows(interp))
        if (interp.call({"winfo", "viewable", window}).to_bool()) return true;
    return false;
}

// Closes whatever dialog is still open, as its close button does (Tk's
// choosers end their wait there), or else by destroying it.
void close_dialogs(Interpreter& interp) {
    for (const std::string& window : dialog_windows(interp)) {
        const Obj close = interp.call({"wm", "protocol", window, "WM_DELETE_WINDOW"});
        // The protocol's value is a script, not a command name, so uplevel evaluates it at global
        // level, where Tk itself runs such handlers. An empty value means that no handler is set,
        // and the destroy below does the closing.
        if (!close.text().empty()) interp.call({"uplevel", "#0", close});
        if (interp.call({"winfo", "exists", window}).to_bool()) interp.call({"destroy", window});
    }
}

// Runs `answer` once the dialog opened by `open` is on show and laid out
// (its windows placed, their <Configure> bindings run), waiting for the user.
// Never waits for ever: a dialog that does not show, or is still open a
// while after its answer, fails the test and is closed.
template <typename Open>
auto with_dialog(Interpreter& interp, std::function<void()> answer, Open open) {
    // Taken before the dialog opens, so the time it needs to build itself counts towards the
    // deadline.
    const auto give_up = std::chrono::steady_clock::now() + testing::kWaitDeadline;
    Timer next_look, stuck;
    // Refers to itself and to the locals around it, which live until open() returns. That suffices
    // because the event loop that runs it is the one inside open().
    std::function<void()> look = [&] {
        if (dialog_shown(interp)) {
            interp.call({"update", "idletasks"});
            // Set before the answer runs, because an answer may run the event loop itself and get
            // stuck there. Twice the deadline leaves room for a nested with_dialog(), which may
            // use up one whole deadline waiting for its own dialog.
            stuck = interp.start_timer(static_cast<int>(2 * testing::kWaitDeadline.count()), [&] {
                ADD_FAILURE() << "the dialog is still open after its answer";
                close_dialogs(interp);
            });
            // This branch sets no further look, so the answer runs once per dialog.
            answer();
        } else if (std::chrono::steady_clock::now() > give_up) {
            ADD_FAILURE() << "no dialog on show after " << testing::kWaitDeadline.count() << " ms";
            // Closing lets open() return, so the test goes on to its checks and ends instead of
            // hanging. It also reaches a dialog that exists but never became viewable.
            close_dialogs(interp);
        } else {
            next_look = interp.start_timer(10, look);
        }
    };
    // Must come before open(): once that blocks, only something already waiting in the event loop
    // can reach the dialog.
    next_look = interp.start_timer(10, look);
    return open();
}

// The texts hold Tcl syntax on purpose: a command in brackets, a variable and an unbalanced brace.
// Pasted into a script they would run, be replaced or raise an error; they come back unchanged
// only if passed as plain values.
TEST(TkDialogs, MessageBoxesShowTitleAndTextLiterally) {
    Interpreter interp;
    TkDialogs dialogs(interp);
    for (const bool error : {false, true}) {
        // Filled inside the answer, because the widgets are gone by the time with_dialog()
        // returns.
        std::string title, message, icon;
        with_dialog(
            interp,
            [&] {
                title = interp.call({"wm", "title", ".__tallomar_message"}).text();
                // A Tk text widget keeps a newline of its own after the last character; end-1c
                // leaves it out, so the result can be compared with the message as it was passed
                // in.
                message = interp.call({".__tallomar_message.body.msg", "get", "1.0", "end-1c"}).text();
                interp.call({".__tallomar_message.buttons.ok", "invoke"});
            },
            [&] {
                if (error)
                    dialogs.show_error("Generate Website", "Line 1\n[exec touch pwned] 🎙");
                else
                    dialogs.show_info("Event Details", "Event: $x {");
                return 0;
            });
        EXPECT_EQ(title, error ? "Generate Website" : "Event Details");
        EXPECT_EQ(message, error ? "Line 1\n[exec touch pwned] 🎙" : "Event: $x {");
    }
}

// However long, the text is shown whole: wrapped at the box's width, and
// scrolling once it is longer than the box shows, the box within the screen;
// a short one takes the lines it needs and no scroll bar.  The text cannot be
// edited, but a part of it (a fingerprint) or all of it can be copied.
TEST(TkDialogs, AMessageIsShownWholeWrappedScrollingAndCopyable) {
    Interpreter interp;
    TkDialogs dialogs(interp);
    const std::string window = ".__tallomar_message";
    struct Case {
        std::string message;
        // Whether the message is too long for the box, so that the scroll bar must be mapped.
        bool scrolls;
    };
    // The first is a single line of 100,007 characters without a place to break after its first
    // word, the second has 5,001 lines that are nearly all empty, and the third needs a few
    // wrapped lines but no scrolling.
    const std::vector<Case> cases = {
        {"Event: " + std::string(100000, 'N'), true},
        {std::string(5000, '\n') + "end", true},
        {"Upload error: sftp://radio@www.example.org/var/www/program/: the server's host key "
         "SHA256:osUtaTrvXjmZ0dCdJRbbmKYwUUNC5cAbd+f7XVSkD0s is not in /home/radio/.ssh/known_hosts; confirm it with "
         "the server's administrator and add it there",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 40));
        std::string shown, edited, part, whole, by_key;
        std::int64_t height = 0, screen = 0, lines = 0, shown_lines = 0;
        bool scroll_bar = false;
        with_dialog(
            interp,
            [&] {
                const std::string text = window + ".body.msg";
                // Idle tasks alone do not handle window events. A full update takes in pending
                // mapping and resizing too, so the sizes and the scroll bar's state below are read
                // once they have settled.
                interp.call({"update"});
                shown = interp.call({text, "get", "1.0", "end-1c"}).text();
                height = interp.call({"winfo", "height", window}).to_int();
                screen = interp.call({"winfo", "screenheight", window}).to_int();
                // Counts lines as wrapped on the screen, not as separated by newlines: the first
                // case has one line of text but a great many display lines.
                lines = interp.call({text, "count", "-update", "-displaylines", "1.0", "end"}).to_int();
                shown_lines = interp.call({text, "cget", "-height"}).to_int();
                scroll_bar = interp.call({"winfo", "ismapped", window + ".body.scroll"}).to_bool();
                // A disabled text widget ignores an insert without an error, so only reading the
                // text back shows whether the word got in.
                interp.call({text, "insert", "1.0", "typed"});
                edited = interp.call({text, "get", "1.0", "end-1c"}).text();
                interp.call({window + ".buttons.copy", "invoke"});
                // Read before the key press below, which replaces the clipboard's content with the
                // selected part.
                whole = interp.call({"clipboard", "get"}).text();
                // Characters 7 up to but not including 15, eight in all: "NNNNNNNN" in the first
                // case, eight newlines in the second and "error: s" in the third.
                interp.call({text, "tag", "add", "sel", "1.0 + 7 chars", "1.0 + 15 chars"});
                // The key goes to the OK button, so copying the selection has to work while the
                // focus is outside the text.
                EXPECT_TRUE(testing::send_key_when_focused(interp, window + ".buttons.ok", "<Control-c>"));
                part = interp.call({"clipboard", "get"}).text();
                interp.call({window + ".buttons.ok", "invoke"});
            },
            [&] {
                dialogs.show_error("Upload", c.message);
                return 0;
            });
        // Compared whole, printed short: the texts run to 100,000 characters.
        EXPECT_TRUE(shown == c.message) << shown.size();
        // The word was inserted at the very start, so the first 20 characters are enough to show
        // it on a failure.
        EXPECT_TRUE(edited == c.message) << edited.substr(0, 20);
        EXPECT_TRUE(whole == c.message) << whole.size();
        EXPECT_EQ(part, c.message.substr(7, 8));
        EXPECT_LE(height, screen);
        EXPECT_EQ(scroll_bar, c.scrolls);
        if (c.scrolls) {
            EXPECT_LT(shown_lines, lines);
        } else {
            // Without a scroll bar the height asked for is exactly the number of display lines:
            // nothing is cut off and no empty rows are added.
            EXPECT_EQ(shown_lines, lines);
            EXPECT_GT(lines, 1);  // wrapped, not one line as wide as the text
        }
    }
}

// The message box wears the ttk style's colours (the program's theme), shows
// the swatches with their texts, and closes on Escape as on its close box,
// giving the focus back.
TEST(TkDialogs, MessageBoxesFollowTheStyleAndShowSwatches) {
    Interpreter interp;
    TkDialogs dialogs(interp);
    // Set before the box opens. A toplevel is not a ttk widget and takes no style by itself, so
    // the box has to copy this colour into its own -background.
    interp.call({"ttk::style", "configure", "TFrame", "-background", "#101820"});
    interp.call({"ttk::style", "configure", "TLabel", "-foreground", "#E0E6EE", "-background", "#101820"});
    interp.call({"entry", ".field"});
    interp.call({"pack", ".field"});
    interp.call({"focus", "-force", ".field"});
    // A focus change arrives through the window system, not at once. The box can give the focus
    // back to .field only if it was there when the box opened.
    ASSERT_TRUE(testing::wait_until(interp, "the focus in .field", [&] { return interp.call({"focus"}).text() == ".field"; }));
    const std::string window = ".__tallomar_message";
    std::string background, label_colour, first, second, swatch_colour;
    // Starts as true so that the check fails if the answer never runs.
    bool second_painted = true;
    with_dialog(
        interp,
        [&] {
            background = interp.call({window, "cget", "-background"}).text();
            label_colour = interp.call({"ttk::style", "lookup", "TLabel", "-foreground"}).text();
            first = interp.call({window + ".body.swatch0.text", "cget", "-text"}).text();
            swatch_colour = interp.call({window + ".body.swatch0.color", "cget", "-background"}).text();
            second = interp.call({window + ".body.swatch1.text", "cget", "-text"}).text();
            second_painted = interp.call({"winfo", "exists", window + ".body.swatch1.color"}).to_bool();
            // The box takes the focus itself; the key goes where the focus is.
            EXPECT_TRUE(testing::send_key_when_focus_within(interp, window, "<Escape>"));
        },
        [&] {
            dialogs.show_details("Event Details", "Event: A", {{"Background", "#2B3A40"}, {"Text", ""}});
            return 0;
        });
    EXPECT_EQ(background, "#101820");
    EXPECT_EQ(label_colour, "#E0E6EE");
    EXPECT_EQ(first, "Background: #2B3A40");
    EXPECT_EQ(swatch_colour, "#2B3A40");
    // The second swatch keeps its row, with a dash in place of the colour, but has no painted
    // .color widget.
    EXPECT_EQ(second, "Text: -");
    EXPECT_FALSE(second_painted);
    EXPECT_FALSE(interp.call({"winfo", "exists", window}).to_bool());
    // Asks which widget gets the focus when the main window next has it, so the result does not
    // hang on the window manager having activated that window already.
    EXPECT_EQ(interp.call({"focus", "-lastfor", "."}).text(), ".field");
    // A grab left behind would keep the user's input from the other windows after the box is gone.
    EXPECT_EQ(interp.call({"grab", "current"}).text(), "");

    // The window manager's close button closes an error box too.
    with_dialog(
        interp, [&] { interp.call({"uplevel", "#0", interp.call({"wm", "protocol", window, "WM_DELETE_WINDOW"})}); },
        [&] {
            dialogs.show_error("Generate Website", "bad");
            return 0;
        });
    EXPECT_FALSE(interp.call({"winfo", "exists", window}).to_bool());
}

// A box that comes while another is on show (a result of work in the
// background) stands beside it: neither is lost.
TEST(TkDialogs, ABoxOpenedWhileAnotherIsOnShowStandsBesideIt) {
    Interpreter interp;
    TkDialogs dialogs(interp);
    std::string second_title;
    bool first_kept = false;
    with_dialog(
        interp,
        [&] {
            // Runs inside the first box's event loop, as a background result would. The inner call
            // returns only when the second box has closed.
            with_dialog(
                interp,
                [&] {
                    // The first box holds the plain name, so the second gets a number after it.
                    second_title = interp.call({"wm", "title", ".__tallomar_message2"}).text();
                    first_kept = interp.call({"winfo", "exists", ".__tallomar_message"}).to_bool();
                    interp.call({".__tallomar_message2.buttons.ok", "invoke"});
                },
                [&] {
                    dialogs.show_error("Upload", "second");
                    return 0;
                });
            // Closed last because the calls are nested: show_info() further up the stack cannot
            // return before this answer does.
            interp.call({".__tallomar_message.buttons.ok", "invoke"});
        },
        [&] {
            dialogs.show_info("Generate Website", "first");
            return 0;
        });
    EXPECT_EQ(second_title, "Upload");
    EXPECT_TRUE(first_kept);
    for (const char* window : {".__tallomar_message", ".__tallomar_message2"})
        EXPECT_FALSE(interp.call({"winfo", "exists", window}).to_bool()) << window;
}

// ask() gives back the label of the pressed button, not its index, and nothing when the question
// is closed, escaped or destroyed. Each way is tried on a fresh dialog.
TEST(TkDialogs, QuestionNamesItsButtonsAndGivesThePressedOne) {
    Interpreter interp;
    TkDialogs dialogs(interp);
    const std::vector<std::string> buttons = {"Save", "Don't Save", "Cancel"};
    for (std::size_t pressed = 0; pressed < buttons.size(); ++pressed) {
        std::string title, message;
        std::vector<std::string> labels;
        const std::optional<std::string> answer = with_dialog(
            interp,
            [&] {
                const std::string dialog = ".__tallomar_question";
                title = interp.call({"wm", "title", dialog}).text();
                message = interp.call({dialog + ".body.msg", "get", "1.0", "end-1c"}).text();
                // The button widgets are numbered from 0 in the order of the labels passed in, so
                // pressing button1 here must give "Don't Save".
                for (std::size_t i = 0; i < buttons.size(); ++i)
                    labels.push_back(
                        interp.call({dialog + ".buttons.button" + std::to_string(i), "cget", "-text"}).text());
                interp.call({dialog + ".buttons.button" + std::to_string(pressed), "invoke"});
            },
            [&] { return dialogs.ask("Public Calendar", "Save [changes] $now {?}", buttons); });
        EXPECT_EQ(answer, std::optional<std::string>(buttons[pressed]));
        EXPECT_EQ(title, "Public Calendar");
        EXPECT_EQ(message, "Save [changes] $now {?}");
        EXPECT_EQ(labels, buttons);
    }
    // Closed with the window manager's close button: nothing.
    EXPECT_EQ(with_dialog(
                  interp,
                  [&] {
                      interp.call({"uplevel", "#0",
                                   interp.call({"wm", "protocol", ".__tallomar_question", "WM_DELETE_WINDOW"})});
                  },
                  [&] { return dialogs.ask("Public Calendar", "Save?", buttons); }),
              std::nullopt);
    // Escape: nothing; Return: the first, the default.
    EXPECT_EQ(with_dialog(
                  interp,
                  [&] {
                      EXPECT_TRUE(testing::send_key_when_focused(interp, ".__tallomar_question.buttons.button0",
                                                                 "<Escape>"));
                  },
                  [&] { return dialogs.ask("Public Calendar", "Save?", buttons); }),
              std::nullopt);
    EXPECT_EQ(with_dialog(
                  interp,
                  [&] {
                      EXPECT_TRUE(testing::send_key_when_focused(interp, ".__tallomar_question.buttons.button0",
                                                                 "<Return>"));
                  },
                  [&] { return dialogs.ask("Public Calendar", "Save?", buttons); }),
              std::optional<std::string>("Save"));
    // A long question is shown whole too.
    const std::string long_question = "settings.json could not be read: " + std::string(3000, 'x');
    std::string shown;
    with_dialog(
        interp,
        [&] {
            shown = interp.call({".__tallomar_question.body.msg", "get", "1.0", "end-1c"}).text();
            interp.call({".__tallomar_question.buttons.button1", "invoke"});
        },
        [&] { return dialogs.ask("Tallomar", long_question, {"Open Folder", "Quit"}); });
    EXPECT_EQ(shown, long_question);
    // Destroyed without an answer (the window torn down): nothing.
    EXPECT_EQ(with_dialog(
                  interp, [&] { interp.call({"destroy", ".__tallomar_question"}); },
                  [&] { return dialogs.ask("Public Calendar", "Save?", buttons); }),
              std::nullopt);
}

// The button paths belong to the choosers that Tk draws itself from Tcl scripts; a platform's
// native chooser has no such widgets to press.
TEST(TkDialogs, ChoosersGiveTheChoiceOrNothing) {
    Interpreter interp;
    TkDialogs dialogs(interp);
    // Makes an answer that only presses the given button. It holds the interpreter by reference
    // and the path as a pointer, which is enough for the string literals passed here.
    auto press = [&](const char* button) { return [&interp, button] { interp.call({button, "invoke"}); }; };

    // Accepting the colour unchanged still turns its hex digits into lower case, so callers must
    // not compare the result with their own text letter by letter.
    EXPECT_EQ(with_dialog(interp, press(".__tk__color.bot.ok"),
                          [&] { return dialogs.choose_color("#4EA3FF", "Public Color"); }),
              std::optional<std::string>("#4ea3ff"));
    EXPECT_EQ(with_dialog(interp, press(".__tk__color.bot.cancel"),
                          [&] { return dialogs.choose_color("#4EA3FF", "Public Color"); }),
              std::nullopt);

    testing::TempDir dir;
    // Writing a file creates the folder. Its name has a space, brackets and braces, which would
    // break a path that is built into a script or split as a list.
    const std::string folder = dir.write("with space/[x] {y}/.keep", "");
    // Cuts off the six characters of "/.keep", which leaves the folder without a trailing slash,
    // as the chooser is expected to return it.
    const std::string chosen_folder = folder.substr(0, folder.size() - 6);
    EXPECT_EQ(with_dialog(interp, press(".__tk_choosedir.contents.f2.ok"),
                          [&] { return dialogs.choose_folder(chosen_folder, "Export Folder"); }),
              std::optional<std::string>(chosen_folder));
    EXPECT_EQ(with_dialog(interp, press(".__tk_choosedir.contents.f2.cancel"),
                          [&] { return dialogs.choose_folder(chosen_folder, "Export Folder"); }),
              std::nullopt);

    const std::string file = dir.write("with space/[x] {y}/Admin.sdl", "");
    dir.write("with space/[x] {y}/notes.txt", "");
    const std::vector<FileType> types = {{"Scheduler files", {"*.sdl"}}, {"All files", {"*"}}};
    std::string title, type_shown;
    EXPECT_EQ(with_dialog(interp,
                          [&] {
                              title = interp.call({"wm", "title", ".__tk_filedialog"}).text();
                              type_shown = interp.call({".__tk_filedialog.contents.f2.menu", "cget", "-text"}).text();
                              // Only the bare name is typed; the chooser joins it to the folder it
                              // was opened in, so the result must be the full path.
                              interp.call({".__tk_filedialog.contents.f2.ent", "insert", 0, "Admin.sdl"});
                              interp.call({".__tk_filedialog.contents.f2.ok", "invoke"});
                          },
                          [&] { return dialogs.choose_file(chosen_folder, "Choose the scheduler file (Admin.sdl)", types); }),
              std::optional<std::string>(file));
    EXPECT_EQ(title, "Choose the scheduler file (Admin.sdl)");
    // The first type in the list is the one preselected, shown with its pattern after the name.
    EXPECT_EQ(type_shown, "Scheduler files (*.sdl)");
    EXPECT_EQ(with_dialog(interp, press(".__tk_filedialog.contents.f2.cancel"),
                          [&] { return dialogs.choose_file(chosen_folder, "Scheduler", types); }),
              std::nullopt);
}

TEST(RecordingDialogs, RecordsCallsAndAnswersFromItsQueue) {
    RecordingDialogs dialogs;
    // Taken from the front, one for each call that asks for something: ask() gets the first,
    // choose_color() the second and the first choose_folder() the third, which is a cancelled
    // choice.
    dialogs.answers = {std::string("Don't Save"), std::string("#112233"), std::nullopt};
    // The two plain boxes are recorded but take nothing from the queue, so the first answer is
    // still there for ask().
    dialogs.show_info("Event Details", "Event: A");
    dialogs.show_error("Public Calendar", "bad");
    EXPECT_EQ(dialogs.ask("Public Calendar", "Save?", {"Save", "Don't Save", "Cancel"}),
              std::optional<std::string>("Don't Save"));
    EXPECT_EQ(dialogs.choose_color("#4EA3FF", "Color"), std::optional<std::string>("#112233"));
    EXPECT_EQ(dialogs.choose_folder("/tmp", "Folder"), std::nullopt);
    EXPECT_EQ(dialogs.choose_folder("/tmp", "Folder"), std::nullopt);  // queue empty: cancelled
    // The calls stand in the order made. The third value is the message for boxes and questions,
    // but the starting colour or folder for choosers; the labels of a question's buttons are not
    // kept.
    EXPECT_EQ(dialogs.calls, (std::vector<RecordingDialogs::Call>{{"info", "Event Details", "Event: A"},
                                                                 {"error", "Public Calendar", "bad"},
                                                                 {"ask", "Public Calendar", "Save?"},
                                                                 {"color", "Color", "#4EA3FF"},
                                                                 {"folder", "Folder", "/tmp"},
                                                                 {"folder", "Folder", "/tmp"}}));
}

}  // namespace
}  // namespace tallomar::tk
