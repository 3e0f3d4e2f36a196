/*
 * Runs a Style against a live Tcl interpreter and reads back what it stored: theme names,
 * configured options and state maps. An unknown theme name must surface as ToolkitError.
 */
#include "gui/tk/style.h"

#include <gtest/gtest.h>

#include "util/errors.h"

namespace tallomar::tk {
namespace {

TEST(Style, ConfigureLookupAndStateMaps) {
    Interpreter interp;
    Style style(interp);
    style.theme_use("clam");
    EXPECT_EQ(style.theme_in_use(), "clam");
    EXPECT_THROW(style.theme_use("no_such_theme"), ToolkitError);

    style.configure("Probe.TButton", {{"-background", "#102030"}, {"-padding", Obj::list({10, 6})}});
    EXPECT_EQ(style.lookup("Probe.TButton", "-background").text(), "#102030");
    // A list value reads back as its elements joined by a space, so {10, 6} gives "10 6".
    EXPECT_EQ(style.lookup("Probe.TButton", "-padding").text(), "10 6");

    // Order matters, since ttk takes the first state entry that matches. "!disabled pressed" is
    // one key of two conditions and must not be split.
    style.map("Probe.TButton", "-background", {{"active", "#111111"}, {"!disabled pressed", "#222222"}});
    const StateMap states = style.map_of("Probe.TButton", "-background");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].first, "active");
    EXPECT_EQ(states[0].second.text(), "#111111");
    EXPECT_EQ(states[1].first, "!disabled pressed");
    EXPECT_EQ(states[1].second.text(), "#222222");

    // A new map replaces the old one whole.
    style.map("Probe.TButton", "-background", {{"selected", "#333333"}});
    ASSERT_EQ(style.map_of("Probe.TButton", "-background").size(), 1u);
}

}  // namespace
}  // namespace tallomar::tk
