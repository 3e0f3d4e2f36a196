/*
 * Drives Widget handles against a live Tk interpreter and checks the outcome through Tk's own
 * commands, such as winfo, pack info and info commands, as well as through the handles. Each test
 * builds its own Interpreter and wraps the root window ".", so no state passes between tests.
 * Callbacks given to bind and command become Tcl commands, and much of the checking is about their
 * lifetime. For that, command_count takes a baseline first, and the count must return to a known
 * value after widgets are destroyed or sequences rebound.
 */
#include "gui/tk/widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "support/user_input.h"
#include "util/errors.h"

namespace tallomar::tk {
namespace {

TEST(Widget, CreatedByPathConfiguredAndPacked) {
    Interpreter interp;
    Widget root(interp, ".");
    Widget frame = Widget::create(root, "ttk::frame", "frame");
    Widget label = Widget::create(frame, "ttk::label", "label", {{"-text", "Search:"}, {"-width", 12}});
    // The root's path is itself a dot, so its child is ".frame" and not "..frame"; only deeper
    // levels get a separating dot.
    EXPECT_EQ(frame.path(), ".frame");
    EXPECT_EQ(label.path(), ".frame.label");
    EXPECT_EQ(interp.call({"winfo", "class", label.path()}).text(), "TLabel");
    EXPECT_EQ(label.cget("-text").text(), "Search:");
    label.configure({{"-text", "Group: 🎙"}, {"-anchor", "w"}});
    EXPECT_EQ(label.cget("-text").text(), "Group: 🎙");
    EXPECT_EQ(label.cget("-anchor").text(), "w");

    // The two-element list pads above and below separately: 0 above, 6 below. Tk gives it back as
    // "0 6".
    frame.pack({{"-fill", "x"}, {"-padx", 6}, {"-pady", Obj::list({0, 6})}});
    label.pack({{"-side", "left"}});
    const std::vector<Obj> info = interp.call({"pack", "info", frame.path()}).elements();
    std::map<std::string, std::string> options;
    // pack info answers with one flat list of option, value, option, value. Testing i + 1 rather
    // than size() - 1 also keeps an empty list from wrapping the unsigned size.
    for (std::size_t i = 0; i + 1 < info.size(); i += 2) options[info[i].text()] = info[i + 1].text();
    EXPECT_EQ(options["-fill"], "x");
    EXPECT_EQ(options["-padx"], "6");
    EXPECT_EQ(options["-pady"], "0 6");
    EXPECT_EQ(interp.call({"pack", "slaves", frame.path()}).text(), ".frame.label");

    EXPECT_THROW(label.configure({{"-no-such-option", 1}}), ToolkitError);
    label.destroy();
    EXPECT_EQ(interp.call({"winfo", "exists", ".frame.label"}).to_int(), 0);
}

TEST(Widget, BindingsRunCallbacksWithEventFields) {
    Interpreter interp;
    Widget root(interp, ".");
    Widget frame = Widget::create(root, "ttk::frame", "area", {{"-width", 100}, {"-height", 100}});
    frame.pack();
    int plain = 0;
    std::vector<std::string> fields;
    frame.bind("<<Changed>>", [&] { ++plain; });
    // The substitutions arrive as arguments in the order they are listed, so x comes before y.
    frame.bind("<Button-1>", [&](const std::vector<Obj>& args) {
        for (const Obj& arg : args) fields.push_back(arg.text());
        return Obj();
    }, {"%x", "%y"});
    // Without -when, Tk handles a generated event at once, so the counter is current when the call
    // returns.
    interp.call({"event", "generate", frame.path(), "<<Changed>>"});
    EXPECT_TRUE(testing::send_pointer_when_viewable(interp, frame.path(), {"<Button-1>"}, {"-x", 5, "-y", 7}));
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(fields, (std::vector<std::string>{"5", "7"}));
}

std::size_t command_count(Interpreter& interp) { return interp.call({"info", "commands"}).elements().size(); }

TEST(Widget, DestroyingAWidgetDeletesItsCommandsAndItsChildrens) {
    Interpreter interp;
    const Widget root(interp, ".");
    // Both rounds must come back to this figure, which counts widget commands as well as callback
    // commands.
    const std::size_t before = command_count(interp);
    for (const bool from_tcl : {false, true}) {
        SCOPED_TRACE(from_tcl ? "destroyed by a Tcl script" : "destroyed through its handle");
        const Widget frame = Widget::create(root, "ttk::frame", "frame");
        const Widget button = Widget::create(frame, "ttk::button", "button");
        int clicks = 0;
        std::vector<std::string> destroyed;
        button.configure({{"-command", button.command([&] { ++clicks; })}});
        // The button's own <Destroy> does not reach this binding, because a child's binding tags
        // do not include its parent frame; hence a single ".frame" below.
        frame.bind("<Destroy>", [&](const std::vector<Obj>& args) {
            destroyed.push_back(args.at(0).text());
            return Obj();
        }, {"%W"});
        // Tied to no option or binding, so only its owner, the frame, can account for its removal.
        const std::string frame_command = frame.command([] {});
        button.call({"invoke"});
        ASSERT_EQ(clicks, 1);
        // Read now, since cget needs a living widget.
        const std::string button_command = button.cget("-command").text();

        if (from_tcl) {
            interp.call({"destroy", frame.path()});
            interp.update();
        } else {
            // No update follows here: the handle's destroy must have finished its clean-up when it
            // returns.
            frame.destroy();
        }
        // The frame's <Destroy> binding ran with its command still there.
        EXPECT_EQ(destroyed, (std::vector<std::string>{".frame"}));
        for (const std::string& name : {button_command, frame_command})
            EXPECT_EQ(interp.call({"info", "commands", name}).text(), "") << name;
        EXPECT_EQ(command_count(interp), before);
    }
    // A new widget of the same path starts with no commands and keeps the ones it makes.
    const Widget again = Widget::create(root, "ttk::frame", "frame");
    const std::string kept = again.command([] {});
    // Lets any clean-up still pending for the old .frame run; it must not take the new widget's
    // command.
    interp.update();
    EXPECT_EQ(interp.call({"info", "commands", kept}).text(), kept);
}

TEST(Widget, BindingASequenceAgainReplacesItsCommand) {
    Interpreter interp;
    const Widget root(interp, ".");
    const Widget frame = Widget::create(root, "ttk::frame", "area", {{"-width", 50}, {"-height", 50}});
    frame.pack();
    interp.update();
    std::vector<int> runs;
    frame.bind("<<Changed>>", [&] { runs.push_back(0); });
    // Already includes the command of <<Changed>>, so the rebinding below may add just one, for
    // <Button-1>.
    const std::size_t bound = command_count(interp);
    for (int i = 1; i <= 50; ++i) {
        frame.bind("<<Changed>>", [&runs, i] { runs.push_back(i); });
        frame.bind("<Button-1>", [&runs, i](const std::vector<Obj>&) {
            runs.push_back(-i);
            return Obj();
        }, {"%x"});
    }
    EXPECT_EQ(command_count(interp), bound + 1);
    interp.call({"event", "generate", frame.path(), "<<Changed>>"});
    EXPECT_TRUE(testing::send_pointer_when_viewable(interp, frame.path(), {"<Button-1>"}, {"-x", 3, "-y", 3}));
    EXPECT_EQ(runs, (std::vector<int>{50, -50}));

    // A one-shot binding removes itself, command and all.
    frame.bind("<<Once>>", [&] {
        runs.push_back(100);
        // Deletes the command while its own callback is still running.
        frame.unbind("<<Once>>");
    });
    for (int i = 0; i < 2; ++i) interp.call({"event", "generate", frame.path(), "<<Once>>"});
    EXPECT_EQ(runs.back(), 100);
    EXPECT_EQ(std::count(runs.begin(), runs.end(), 100), 1);
    EXPECT_EQ(interp.call({"bind", frame.path(), "<<Once>>"}).text(), "");
    EXPECT_EQ(command_count(interp), bound + 1);
}

}  // namespace
}  // namespace tallomar::tk
