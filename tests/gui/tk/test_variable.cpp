/*
 * Exercises variables shared between C++ and Tcl. A widget given a variable's name reads and
 * writes the same value as get and set, and write traces run whichever side made the write. An
 * exception in a trace comes back out of the write that triggered it.
 */
#include "gui/tk/variable.h"

#include <gtest/gtest.h>

#include "gui/tk/widget.h"
#include "util/errors.h"

namespace tallomar::tk {
namespace {

TEST(Variable, StringValuesReachWidgetsAndBack) {
    Interpreter interp;
    StringVar text(interp, "start 🎙");
    EXPECT_EQ(text.get(), "start 🎙");
    Widget entry = Widget::create(Widget(interp, "."), "ttk::entry", "entry", {{"-textvariable", text.name()}});
    EXPECT_EQ(entry.call({"get"}).text(), "start 🎙");
    // Dollar signs and brackets are Tcl syntax; the value must arrive as plain data, neither
    // substituted nor run.
    text.set("$x { [exec touch pwned]");
    EXPECT_EQ(entry.call({"get"}).text(), "$x { [exec touch pwned]");
    entry.call({"delete", 0, "end"});
    entry.call({"insert", 0, "typed 🔄"});
    EXPECT_EQ(text.get(), "typed 🔄");
}

TEST(Variable, WriteTracesSeeProgramAndWidgetWrites) {
    Interpreter interp;
    StringVar text(interp);
    BooleanVar flag(interp);
    std::vector<std::string> seen;
    text.trace_write([&] { seen.push_back("text=" + text.get()); });
    flag.trace_write([&] { seen.push_back(std::string("flag=") + (flag.get() ? "on" : "off")); });

    text.set("a");
    Widget root(interp, ".");
    Widget entry = Widget::create(root, "ttk::entry", "entry", {{"-textvariable", text.name()}});
    // The entry already shows "a", so typing "b" at its end makes the widget write "ab" to the
    // variable, which fires the trace.
    entry.call({"insert", "end", "b"});
    Widget check = Widget::create(root, "ttk::checkbutton", "check", {{"-variable", flag.name()}});
    check.call({"invoke"});
    check.call({"invoke"});
    flag.set(true);
    // Creating the widgets adds no entry. The two invokes toggle the flag on and then off, and
    // set(true) turns it on again.
    EXPECT_EQ(seen, (std::vector<std::string>{"text=a", "text=ab", "flag=on", "flag=off", "flag=on"}));
}

TEST(Variable, FailingTraceFailsTheWrite) {
    Interpreter interp;
    StringVar text(interp);
    text.trace_write([] { throw ConfigurationError("refused"); });
    try {
        text.set("x");
        // Without this a write that swallowed the exception would pass unnoticed.
        FAIL() << "no error";
    } catch (const ToolkitError& error) {
        EXPECT_NE(std::string(error.what()).find("Configuration error: refused"), std::string::npos);
    }
}

TEST(Variable, EveryVariableHasItsOwnName) {
    Interpreter interp;
    StringVar a(interp, "a");
    StringVar b(interp, "b");
    BooleanVar c(interp, true);
    EXPECT_NE(a.name(), b.name());
    EXPECT_EQ(a.get(), "a");
    EXPECT_EQ(b.get(), "b");
    EXPECT_TRUE(c.get());
    // A copy refers to the same Tcl variable, so a write through it shows in the original.
    StringVar copy = a;
    copy.set("changed");
    EXPECT_EQ(a.get(), "changed");
}

}  // namespace
}  // namespace tallomar::tk
