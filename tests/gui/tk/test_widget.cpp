#include "gui/tk/widget.h"

#include <gtest/gtest.h>

#include <map>

#include "util/errors.h"

namespace tallomar::tk {
namespace {

TEST(Widget, CreatedByPathConfiguredAndPacked) {
    Interpreter interp;
    Widget root(interp, ".");
    Widget frame = Widget::create(root, "ttk::frame", "frame");
    Widget label = Widget::create(frame, "ttk::label", "label", {{"-text", "Search:"}, {"-width", 12}});
    EXPECT_EQ(frame.path(), ".frame");
    EXPECT_EQ(label.path(), ".frame.label");
    EXPECT_EQ(interp.call({"winfo", "class", label.path()}).text(), "TLabel");
    EXPECT_EQ(label.cget("-text").text(), "Search:");
    label.configure({{"-text", "Group: 🎙"}, {"-anchor", "w"}});
    EXPECT_EQ(label.cget("-text").text(), "Group: 🎙");
    EXPECT_EQ(label.cget("-anchor").text(), "w");

    frame.pack({{"-fill", "x"}, {"-padx", 6}, {"-pady", Obj::list({0, 6})}});
    label.pack({{"-side", "left"}});
    const std::vector<Obj> info = interp.call({"pack", "info", frame.path()}).elements();
    std::map<std::string, std::string> options;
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
    frame.bind("<Button-1>", [&](const std::vector<Obj>& args) {
        for (const Obj& arg : args) fields.push_back(arg.text());
        return Obj();
    }, {"%x", "%y"});
    interp.update();
    interp.call({"event", "generate", frame.path(), "<<Changed>>"});
    interp.call({"event", "generate", frame.path(), "<Button-1>", "-x", 5, "-y", 7});
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(fields, (std::vector<std::string>{"5", "7"}));
}

}  // namespace
}  // namespace tallomar::tk
