/*
 * Checks the bridge between C++ and a Tcl/Tk interpreter in both directions. Calls go out as
 * separate words and failures come back as ToolkitError; C++ functions are registered as commands
 * under generated names, and what they throw turns into a Tcl error or, when the event loop ran
 * them, a line on the error stream. Delayed calls run only while the loop turns, so a test that
 * uses main_loop also schedules the destruction of the main window, which makes the loop return.
 */
#include "gui/tk/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "util/errors.h"

namespace tallomar::tk {
namespace {

using testing::ScopedWorkingDirectory;
using testing::TempDir;

// Each text would run a command, read a variable or break the parse if the words were joined into
// a script. The working directory is a temporary one, so a touch that did run would leave its file
// where the last check looks.
TEST(Interpreter, CallsTakeEveryWordAsData) {
    TempDir dir;
    ScopedWorkingDirectory cwd(dir.path());
    Interpreter interp;
    for (const char* text : {"[exec touch pwned]", "$x {", "a;exec touch pwned", "\\", "}"}) {
        interp.call({"set", "value", text});
        EXPECT_EQ(interp.call({"set", "value"}).text(), text);
        interp.call({"ttk::label", ".probe", "-text", text});
        // Lets the label be laid out and drawn, so the text passes through display as well as
        // storage.
        interp.update();
        EXPECT_EQ(interp.call({".probe", "cget", "-text"}).text(), text);
        // Frees the path, which the next round uses again.
        interp.call({"destroy", ".probe"});
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
}

TEST(Interpreter, FailedCallThrowsWithTclsMessage) {
    Interpreter interp;
    try {
        interp.call({"no_such_command", "x"});
        FAIL() << "no error";
    } catch (const ToolkitError& error) {
        EXPECT_EQ(std::string(error.what()), "invalid command name \"no_such_command\"");
    }
}

TEST(Interpreter, CommandsReceiveArgumentsAndGiveResults) {
    Interpreter interp;
    std::vector<std::string> seen;
    // The arguments leave out the command's own name: three words after it give a size of 3, and
    // the returned Obj becomes the command's result.
    const std::string name = interp.create_command_with_args([&](const std::vector<Obj>& args) {
        for (const Obj& arg : args) seen.push_back(arg.text());
        return Obj(static_cast<int>(args.size()));
    });
    EXPECT_EQ(interp.call({name, "a b", "🎙", "[x]"}).to_int(), 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"a b", "🎙", "[x]"}));

    // A -command with values is a list: each value arrives as one argument.
    seen.clear();
    // Tk evaluates a -command as a script; the list form quotes each element, so "two words" stays
    // one argument and "$x {" is not substituted.
    interp.call({"ttk::button", ".b", "-command", Obj::list({name, "two words", "$x {"})});
    interp.call({".b", "invoke"});
    EXPECT_EQ(seen, (std::vector<std::string>{"two words", "$x {"}));

    int runs = 0;
    const std::string plain = interp.create_command([&] { ++runs; });
    // A callback made without arguments still accepts extra words and drops them.
    interp.call({plain, "ignored"});
    EXPECT_EQ(runs, 1);
    interp.delete_command(plain);
    EXPECT_THROW(interp.call({plain}), ToolkitError);
}

TEST(Interpreter, ExceptionOfACallbackBecomesATclError) {
    Interpreter interp;
    const std::string failing = interp.create_command([] { throw ScheduleError("no such week"); });
    // An int has no what() and is no std::exception, so a handler for those alone would let it
    // escape through Tcl's C frames.
    const std::string foreign = interp.create_command([] { throw 42; });
    // Tcl sees the error and can catch it like any other.
    EXPECT_EQ(interp.call({"catch", Obj::list({failing}), "message"}).to_int(), 1);
    // The catch command returned 1, Tcl's error code, and put the error text into this variable.
    EXPECT_EQ(interp.call({"set", "message"}).text(), "Schedule error: no such week");
    try {
        interp.call({failing});
        FAIL() << "no error";
    } catch (const ToolkitError& error) {
        EXPECT_EQ(std::string(error.what()), "Schedule error: no such week");
    }
    EXPECT_THROW(interp.call({foreign}), ToolkitError);
}

TEST(Interpreter, ACommandMayDeleteItselfWhileRunning) {
    Interpreter interp;
    std::string name;
    int runs = 0;
    // The name is captured by reference because it is known only once create_command has returned;
    // the callback reads it when it runs.
    name = interp.create_command([&] {
        // The function is still executing when its command goes, and it uses its captures
        // afterwards, so the callable has to live until it returns.
        interp.delete_command(name);
        ++runs;
    });
    interp.call({name});
    EXPECT_EQ(runs, 1);
    EXPECT_THROW(interp.call({name}), ToolkitError);
}

TEST(Interpreter, BackgroundErrorsGoToTheErrorStreamAndTheLoopGoesOn) {
    std::ostringstream errors;
    Interpreter interp(errors);
    const std::string failing = interp.create_command([] { throw FileError("settings.json: Is a directory"); });
    interp.call({"ttk::button", ".b", "-command", failing});
    bool later_ran = false;
    // The button is invoked by the loop, as a click would be, then a timer
    // throws, and later calls still run.
    interp.call({"after", 10, Obj::list({".b", "invoke"})});
    interp.after(20, [] { throw ScheduleError("The week lies outside the years 1 to 9999."); });
    interp.after(40, [&] {
        later_ran = true;
        // No "Application Error" dialog was opened.
        EXPECT_EQ(interp.call({"winfo", "children", "."}).text(), ".b");
        // Behind any error report still waiting for the loop to be idle.
        interp.call({"after", "idle", Obj::list({"destroy", "."})});
    });
    // Returns once the main window is destroyed, which the last timer arranges.
    interp.main_loop();
    EXPECT_TRUE(later_ran);
    // Tcl reports the button's error once the loop is idle, the timer's error
    // comes at once: the order depends on the machine's speed.
    const std::string reported = errors.str();
    EXPECT_NE(reported.find("Error in window callback: File error: settings.json: Is a directory\n"), std::string::npos);
    EXPECT_NE(reported.find("Error in window callback: Schedule error: The week lies outside the years 1 to 9999.\n"),
              std::string::npos);
    // Two line ends in all: each error is reported once and nothing else is written.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 2) << reported;
}

TEST(Interpreter, ErrorOfTheLastCallbackIsReportedAfterTheWindowCloses) {
    std::ostringstream errors;
    Interpreter interp(errors);
    // The error is thrown when the main window is already gone, and its report must still be
    // written by the time main_loop returns.
    interp.after(0, [&] {
        interp.call({"destroy", "."});
        throw ConfigurationError("late");
    });
    interp.main_loop();
    EXPECT_EQ(errors.str(), "Error in window callback: Configuration error: late\n");
}

TEST(Interpreter, DelayedCallsRunOnceAndCanBeCancelled) {
    Interpreter interp;
    std::vector<std::string> order;
    // The calls are registered out of order, 30, 10, 0 and 60 ms, so the result shows that the due
    // time decides; the one at 10 is cancelled before the loop starts.
    interp.after(30, [&] { order.push_back("30"); });
    const TimerId cancelled = interp.after(10, [&] { order.push_back("cancelled"); });
    const TimerId first = interp.after(0, [&] { order.push_back("0"); });
    interp.after(60, [&] { interp.call({"destroy", "."}); });
    interp.after_cancel(cancelled);
    interp.main_loop();
    EXPECT_EQ(order, (std::vector<std::string>{"0", "30"}));
    // Cancelling a call that ran already, or twice, is harmless.
    interp.after_cancel(first);
    interp.after_cancel(cancelled);
}

TEST(Interpreter, ATimerCancelsItsCallWhenItGoes) {
    Interpreter interp;
    std::vector<std::string> ran;
    // The text is captured by value and the vector by reference, since the returned function
    // outlives this call.
    const auto note = [&](const char* what) { return [&ran, what] { ran.push_back(what); }; };
    Timer kept = interp.start_timer(0, note("kept"));
    { const Timer dropped = interp.start_timer(0, note("dropped")); }
    Timer replaced = interp.start_timer(0, note("replaced"));
    // Assigning cancels the call held so far, so "replaced" does not run and the idle call takes
    // its place.
    replaced = interp.when_idle(note("replacement"));
    Timer moved_from = interp.start_timer(0, note("moved"));
    // The pending call moves along with the ownership: the source then holds nothing, and its end
    // cancels nothing.
    const Timer moved_to = std::move(moved_from);
    Timer cancelled = interp.start_timer(0, note("cancelled"));
    cancelled.cancel();
    // The loop has not turned yet, so these states come from ownership and cancelling alone.
    EXPECT_TRUE(kept.pending());
    EXPECT_FALSE(moved_from.pending());
    EXPECT_TRUE(moved_to.pending());
    EXPECT_FALSE(cancelled.pending());

    // The idle call runs once every timer then due has run, those cancelled
    // included had they not been.
    ASSERT_TRUE(testing::wait_until(interp, "the idle call", [&] { return !replaced.pending(); }));
    // Sorted because the test is about which calls ran, not about their order.
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"kept", "moved", "replacement"}));
    EXPECT_FALSE(kept.pending());
    EXPECT_FALSE(moved_to.pending());
    // A timer that ran, or was cancelled, can go and be cancelled again.
    kept.cancel();
    cancelled.cancel();
}

// The first interpreter goes before its 20 ms are over. The second runs its loop for 60 ms, long
// enough for a surviving timer to fire and set the flag.
TEST(Interpreter, PendingCallsDieWithTheInterpreter) {
    bool ran = false;
    {
        Interpreter interp;
        interp.after(20, [&] { ran = true; });
    }
    Interpreter next;
    next.after(60, [&] { next.call({"destroy", "."}); });
    next.main_loop();
    EXPECT_FALSE(ran);
}

TEST(Interpreter, OptionDatabaseReachesWidgetsCreatedLater) {
    Interpreter interp;
    // Must precede the menu, because Tk reads the option database when a widget is created; the
    // pattern matches by the widget class Menu at any depth.
    interp.option_add("*Menu.background", "#123456");
    interp.call({"menu", ".m"});
    EXPECT_EQ(interp.call({".m", "cget", "-background"}).text(), "#123456");
}

TEST(Interpreter, ApplicationClassIsTallomar) {
    Interpreter interp;
    EXPECT_EQ(interp.call({"winfo", "class", "."}).text(), "Tallomar");
    EXPECT_TRUE(interp.main_window_exists());
    // Destroying the main window leaves the interpreter object alive, so it can still be asked
    // whether the window exists.
    interp.call({"destroy", "."});
    EXPECT_FALSE(interp.main_window_exists());
}

}  // namespace
}  // namespace tallomar::tk
