/*
 * Draws a week calendar onto a real Tk canvas and reads the drawn items back, comparing
 * coordinates, colours, fonts, tags and bindings with worked-out values. Run times are built by
 * hand and passed through the analyser, which supplies the conflict marks that the drawing shows;
 * the fixture then finds items by tag or text. The expected positions share one grid: columns of
 * 210 starting at x 70, hour rows of 220 starting at y 35, and boxes inset by 5. The event details
 * tests need no canvas: they compare the dialog text and colour swatches, partly through a
 * scheduler controller with a fixed clock.
 */
#include "gui/gui_calendar.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <sstream>

#include "schedule/analyzer.h"
#include "schedule/scheduler_controller.h"
#include "gui/gui_tree.h"
#include "support/event_builder.h"
#include "support/recording_dialogs.h"
#include "support/reference_analysis.h"

namespace tallomar {
namespace {

using tk::Obj;

// The colours stay raw strings, as an event carries them, so tests can pass padded, fractional or
// empty values and see how the drawing reads them. The group is derived from the id, so different
// ids give different groups.
EventPtr coloured(std::string id, std::string name, std::string back, std::string font) {
    Event event = testing::dated_event(id, "");
    event.name = std::move(name);
    event.group = "G" + id;
    event.back_color = std::move(back);
    event.font_color = std::move(font);
    return testing::share(std::move(event));
}

// A chronological list of run times of the given events and starts, analysed.
RunTimeList analysed(std::vector<std::pair<EventPtr, DateTime>> starts) {
    // The analyser works on run times held by shared pointers, so the list returned here carries
    // its results. A list that skipped this step would have no conflict marks to draw.
    RunTimeList list;
    for (auto& [event, start] : starts) list.push_back(std::make_shared<RunTime>(event, start, start));
    std::ostringstream sink;
    Analyzer(list, sink).analyze();
    return list;
}

// 6 January 2025 is a Monday, so these starts land in column 0 of the calendar and in tags that
// begin with "event_0_".
DateTime monday(int hour, int minute = 0) { return DateTime::of(2025, 1, 6, hour, minute, 0); }

class CalendarTest : public ::testing::Test {
protected:
    // The callback records the address of the run time it is given, not a copy, so tests can check
    // that exactly the right object was opened. Those pointers are only good while the test's run
    // time list lives.
    CalendarTest()
        : theme_(get_theme("midnight_studio")),
          calendar_(create_calendar(tk::Widget(interp_, "."), theme_,
                                    [this](const RunTime& rt) { opened_.push_back(&rt); })) {}

    // A snapshot of one canvas item in plain values, which stays readable after a redraw has
    // deleted the item itself.
    struct Item {
        std::string type;
        std::vector<double> coords;
        std::map<std::string, std::string> options;
        // A missing option gives "(none)" instead of throwing, so a check on the wrong kind of
        // item fails with a readable value.
        std::string opt(const std::string& name) const {
            const auto it = options.find(name);
            return it == options.end() ? "(none)" : it->second;
        }
    };
    // Takes a tag, an item id or "all". Tk returns the ids in stacking order, lowest first, which
    // for items never raised or lowered is the order of drawing; the checks by index rely on this.
    std::vector<std::string> find(const Obj& what) {
        std::vector<std::string> ids;
        for (const Obj& id : calendar_.canvas.call({"find", "withtag", what}).elements()) ids.push_back(id.text());
        return ids;
    }
    Item item(const std::string& id) {
        Item out{calendar_.canvas.call({"type", id}).text(), {}, {}};
        for (const Obj& c : calendar_.canvas.call({"coords", id}).elements()) out.coords.push_back(c.to_double());
        // Without an option name, itemconfigure lists the item's options, each as a list that
        // starts with the option's name and ends with its current value. Hence front and back are
        // taken and the defaults between them skipped.
        for (const Obj& option : calendar_.canvas.call({"itemconfigure", id}).elements()) {
            const std::vector<Obj> parts = option.elements();
            out.options.emplace(parts.front().text(), parts.back().text());
        }
        return out;
    }
    // The items tagged `tag`: the bar first, then its text.
    std::pair<Item, Item> entry(const std::string& tag) {
        const std::vector<std::string> ids = find(tag);
        // EXPECT is used because ASSERT cannot return from a function with a result. If fewer than
        // two items were found, at() below throws and the test still fails.
        EXPECT_EQ(ids.size(), 2u) << tag;
        return {item(ids.at(0)), item(ids.at(1))};
    }
    // Text items whose text is `text`.
    std::vector<Item> texts(const std::string& text) {
        std::vector<Item> out;
        for (const std::string& id : find("all"))
            if (calendar_.canvas.call({"type", id}).text() == "text" &&
                calendar_.canvas.call({"itemcget", id, "-text"}).text() == text)
                out.push_back(item(id));
        return out;
    }
    std::size_t command_count() { return interp_.call({"info", "commands"}).elements().size(); }

    // Declaration order matters: the calendar is built from the interpreter and the theme, and its
    // callback writes to opened_, so it comes last. It is then also destroyed first, while the
    // interpreter still exists.
    tk::Interpreter interp_;
    const Theme& theme_;
    std::vector<const RunTime*> opened_;
    Calendar calendar_;
};

TEST_F(CalendarTest, CanvasFillsTheTabWithScrollbarsRightAndBelow) {
    const auto text = [&](std::initializer_list<Obj> words) { return interp_.call(words).text(); };
    const std::string frame = calendar_.frame.path(), canvas = calendar_.canvas.path();
    const std::string vertical = calendar_.vertical_scrollbar.path(), horizontal = calendar_.horizontal_scrollbar.path();
    EXPECT_EQ(text({"pack", "info", frame}), "-in . -anchor center -expand 1 -fill both -ipadx 0 -ipady 0 -padx 0 -pady 0 -side top");
    // The packing order is part of the layout. Tk gives space to widgets in this order, so with
    // the canvas last the scroll bars keep their room when the window gets small.
    EXPECT_EQ(text({"pack", "slaves", frame}), vertical + " " + horizontal + " " + canvas);
    EXPECT_EQ(text({"pack", "info", vertical}), "-in " + frame + " -anchor center -expand 0 -fill y -ipadx 0 -ipady 0 -padx 0 -pady 0 -side right");
    EXPECT_EQ(text({"pack", "info", horizontal}), "-in " + frame + " -anchor center -expand 0 -fill x -ipadx 0 -ipady 0 -padx 0 -pady 0 -side bottom");
    EXPECT_EQ(text({"pack", "info", canvas}), "-in " + frame + " -anchor center -expand 1 -fill both -ipadx 0 -ipady 0 -padx 0 -pady 0 -side left");
    EXPECT_EQ(text({canvas, "cget", "-background"}), theme_.background);
    EXPECT_EQ(text({canvas, "cget", "-highlightthickness"}), "0");
    EXPECT_EQ(text({canvas, "cget", "-yscrollincrement"}), "0");
    // The canvas reports its view to the scroll bars (and to the headings and
    // hour labels that follow it).
    draw_calendar(calendar_, {}, theme_);
    interp_.call({"wm", "geometry", ".", "600x400"});
    interp_.update();
    interp_.call({canvas, "yview", "moveto", 0.5});
    interp_.call({canvas, "xview", "moveto", 0.25});
    // The canvas tells its scroll bars about a new view when it is redrawn, so pending events must
    // run before the two are compared.
    interp_.update();
    EXPECT_EQ(text({vertical, "get"}), text({canvas, "yview"}));
    EXPECT_EQ(text({horizontal, "get"}), text({canvas, "xview"}));
    EXPECT_EQ(text({vertical, "cget", "-command"}), canvas + " yview");
    EXPECT_EQ(text({horizontal, "cget", "-command"}), canvas + " xview");
}

TEST_F(CalendarTest, EmptyWeekDrawsHeadersHourLinesAndDayLinesOnly) {
    // The canvas is already created in the theme's background. Changing it first proves that
    // drawing sets the colour again, as a change of theme needs.
    calendar_.canvas.configure({{"-background", "white"}});
    draw_calendar(calendar_, {}, theme_);
    EXPECT_EQ(calendar_.canvas.cget("-background").text(), theme_.background);
    EXPECT_EQ(calendar_.canvas.cget("-scrollregion").text(), "0 0 1540 5315");
    // Seven headers of a rectangle and a text, 24 hours of a label and a line, the closing line at
    // the bottom and eight day lines: 71 items.
    EXPECT_EQ(find("all").size(), 7u * 2 + 24 * 2 + 1 + 8);

    const Item mon = item(find("all").at(0));
    EXPECT_EQ(mon.type, "rectangle");
    EXPECT_EQ(mon.coords, (std::vector<double>{70, 0, 280, 35}));
    EXPECT_EQ(mon.opt("-fill"), theme_.calendar_header);
    EXPECT_EQ(mon.opt("-outline"), theme_.calendar_grid);
    const Item sun = texts("Sun").at(0);
    // The middle of the seventh column: 70 + 210 * 6 + 105 = 1435, and half of the header's height
    // of 35.
    EXPECT_EQ(sun.coords, (std::vector<double>{1435, 17.5}));
    EXPECT_EQ(sun.opt("-font"), "{Segoe UI} 12 bold");
    EXPECT_EQ(sun.opt("-fill"), theme_.text);
    const Item seven = texts("07:00").at(0);
    EXPECT_EQ(seven.coords, (std::vector<double>{35, 35 + 220 * 7 + 10}));
    EXPECT_EQ(seven.opt("-font"), "{Segoe UI} 10 bold");
    EXPECT_EQ(seven.opt("-anchor"), "center");

    std::vector<std::vector<double>> lines;
    for (const std::string& id : find("all"))
        if (item(id).type == "line") {
            lines.push_back(item(id).coords);
            EXPECT_EQ(item(id).opt("-fill"), theme_.calendar_grid);
            EXPECT_EQ(item(id).opt("-width"), "1.0");
        }
    ASSERT_EQ(lines.size(), 33u);
    // Lines come in drawing order: 0 to 23 open the hours, 24 closes the last hour at 35 + 220 *
    // 24 = 5315, and 25 to 32 are the day lines from x 70 to 70 + 210 * 7 = 1540.
    EXPECT_EQ(lines[0], (std::vector<double>{70, 35, 1540, 35}));
    EXPECT_EQ(lines[23], (std::vector<double>{70, 35 + 220 * 23, 1540, 35 + 220 * 23}));
    EXPECT_EQ(lines[24], (std::vector<double>{70, 5315, 1540, 5315}));
    EXPECT_EQ(lines[25], (std::vector<double>{70, 35, 70, 5315}));
    EXPECT_EQ(lines[32], (std::vector<double>{1540, 35, 1540, 5315}));
}

TEST_F(CalendarTest, BoxesHoldBarsInSchedulerColoursWithConflictsOutlined) {
    // The first run time fixes the week shown, here Monday 6 to Sunday 12 January. Counted from
    // that Monday, the 13th would be day 7 and the 5th day -1, which are the tags looked for at
    // the end.
    const RunTimeList runtimes =
        analysed({{coloured("1", "Red News", "255", ""), monday(6)},
                  {coloured("2", "Plain", "", ""), monday(6)},
                  {coloured("3", "Green", " 65280 ", "0"), monday(6, 30)},
                  {coloured("4", "Odd", "12.5", "16777215"), DateTime::of(2025, 1, 8, 14, 15, 0)},
                  {coloured("5", "Next week", "255", ""), DateTime::of(2025, 1, 13, 6, 0, 0)},
                  {coloured("6", "Last week", "255", ""), DateTime::of(2025, 1, 5, 6, 0, 0)}});
    draw_calendar(calendar_, runtimes, theme_);

    // Monday 06:00: the box, its title, three bars.
    const double x = 75, y = 35 + 220 * 6 + 5;
    std::vector<Item> boxes;
    for (const std::string& id : find("all"))
        if (item(id).type == "rectangle" && item(id).opt("-fill") == theme_.calendar_cell) boxes.push_back(item(id));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].coords, (std::vector<double>{x, y, x + 200, y + 210}));
    EXPECT_EQ(boxes[0].opt("-outline"), theme_.calendar_grid);
    // Wednesday is column 2 and 14:15 belongs to row 14, so the box starts at (495, 3120). The
    // minutes do not move a box; they appear only in the entry's text.
    EXPECT_EQ(boxes[1].coords, (std::vector<double>{70 + 420 + 5, 35 + 220 * 14 + 5, 70 + 420 + 205, 35 + 220 * 14 + 215}));
    const Item title = texts("06:00").at(1);  // the first is the hour label
    EXPECT_EQ(title.coords, (std::vector<double>{x + 6, y + 6}));
    EXPECT_EQ(title.opt("-anchor"), "nw");
    EXPECT_EQ(title.opt("-font"), "{Segoe UI} 12 bold");

    struct Expected {
        const char* tag;
        double top;
        const char* fill;
        std::string outline;
        const char* width;
        const char* text;
        const char* ink;
    };
    const std::string danger(theme_.danger), grid(theme_.calendar_grid);
    // Bars follow each other at steps of 24. The first two share 06:00:00 and so conflict; 06:30
    // is in the same box but does not. Colour numbers hold red in the lowest byte: 255 is #FF0000
    // and 65280 is #00FF00, with spaces around the number ignored. Without a font colour the ink
    // is white on the red bar and black on the light one.
    const std::vector<Expected> expected = {
        {"event_0_6_0", y + 28, "#FF0000", danger, "3.0", "06:00  Red News", "#FFFFFF"},
        {"event_0_6_1", y + 52, "#EEEEEE", danger, "3.0", "06:00  Plain", "#000000"},
        {"event_0_6_2", y + 76, "#00FF00", grid, "1.0", "06:30  Green", "#000000"},
    };
    for (const Expected& e : expected) {
        const auto [bar, label] = entry(e.tag);
        EXPECT_EQ(bar.type, "rectangle") << e.tag;
        // A bar keeps 4 clear of the box on both sides, so it runs from x 79 to 271. It is 18
        // high, and its text is anchored at half of that.
        EXPECT_EQ(bar.coords, (std::vector<double>{x + 4, e.top, x + 196, e.top + 18})) << e.tag;
        EXPECT_EQ(bar.opt("-fill"), e.fill) << e.tag;
        EXPECT_EQ(bar.opt("-outline"), e.outline) << e.tag;
        EXPECT_EQ(bar.opt("-width"), e.width) << e.tag;
        EXPECT_EQ(label.coords, (std::vector<double>{x + 8, e.top + 9})) << e.tag;
        EXPECT_EQ(label.opt("-text"), e.text) << e.tag;
        EXPECT_EQ(label.opt("-anchor"), "w") << e.tag;
        EXPECT_EQ(label.opt("-font"), "{Segoe UI} 10") << e.tag;
        EXPECT_EQ(label.opt("-fill"), e.ink) << e.tag;
    }
    // The two colours are read separately: "12.5" is no whole number, so the bar takes the neutral
    // fill, while the valid font colour 16777215 still gives white ink.
    const auto [odd, odd_label] = entry("event_2_14_0");
    EXPECT_EQ(odd.opt("-fill"), "#EEEEEE");
    EXPECT_EQ(odd_label.opt("-fill"), "#FFFFFF");
    EXPECT_EQ(odd_label.opt("-text"), "14:15  Odd");
    // The run time of the following week is left out.
    EXPECT_TRUE(texts("06:00  Next week").empty());
    EXPECT_TRUE(find("event_7_6_0").empty());
    // Nor one before the Monday of the first run time (a list out of order).
    EXPECT_TRUE(texts("06:00  Last week").empty());
    EXPECT_TRUE(find("event_-1_6_0").empty());
}

// A conflict is seen at a glance: a badge at the right end of each
// conflicting bar, their count in the box's title row (hidden starts
// included), both in the theme's danger colour and explained in the legend
// below the drawing; "(+n)" is in the text colour, another thing.
TEST_F(CalendarTest, ConflictsWearABadgeExplainedInTheLegend) {
    std::vector<std::pair<EventPtr, DateTime>> starts = {{coloured("1", "Red News", "255", ""), monday(6)},
                                                         {coloured("2", "Plain", "", ""), monday(6)},
                                                         {coloured("3", "Green", "", ""), monday(6, 30)},
                                                         {coloured("4", "Alone", "", ""), monday(8)}};
    // The 10 o'clock box gets eleven starts, one a minute from 10:00 to 10:09 and a second one at
    // 10:09. Eight are shown, so the conflicting pair is among the three hidden ones.
    for (int i = 0; i < 10; ++i) starts.push_back({coloured("f" + std::to_string(i), "Full", "", ""), monday(10, i)});
    starts.push_back({coloured("f9b", "Full twin", "", ""), monday(10, 9)});
    // Starts at the same second may come out in either order, so the checks on the 06:00 pair ask
    // the same of both entries.
    std::sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    draw_calendar(calendar_, analysed(starts), theme_);
    const std::string danger(theme_.danger);
    const double x = 75, y = 35 + 220 * 6 + 5;
    for (const char* tag : {"event_0_6_0", "event_0_6_1"}) {
        // The badge has a tag of its own. If its square and mark also carried the bar's tag,
        // entry() would find four items instead of two.
        const std::vector<std::string> badge = find(std::string("badge_") + tag);
        ASSERT_EQ(badge.size(), 2u) << tag;
        const Item square = item(badge[0]), mark = item(badge[1]);
        EXPECT_EQ(square.type, "rectangle");
        EXPECT_EQ(square.opt("-fill"), danger);
        EXPECT_GE(square.coords[0], x + 4);
        EXPECT_LE(square.coords[2], x + 196);
        EXPECT_EQ(mark.opt("-text"), "!");
        // The bar's text ends before the badge.
        EXPECT_EQ(entry(tag).second.opt("-text").find("\u2026"), std::string::npos);
    }
    for (const char* tag : {"event_0_6_2", "event_0_8_0"}) EXPECT_TRUE(find(std::string("badge_") + tag).empty()) << tag;
    const std::vector<std::string> count = find("conflicts_0_6");
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(item(count[0]).opt("-text"), "\u26A0 2");
    EXPECT_EQ(item(count[0]).opt("-fill"), danger);
    EXPECT_EQ(item(count[0]).coords, (std::vector<double>{x + 64, y + 16}));
    EXPECT_TRUE(find("conflicts_0_8").empty());
    // A full box counts its hidden conflicting starts too: the last two of ten.
    ASSERT_EQ(find("conflicts_0_10").size(), 1u);
    EXPECT_EQ(item(find("conflicts_0_10")[0]).opt("-text"), "\u26A0 2");
    EXPECT_EQ(item(find("more_0_10")[0]).opt("-fill"), theme_.text);
    EXPECT_NE(item(find("more_0_10")[0]).opt("-fill"), danger);

    tk::Interpreter& interp = interp_;
    const std::string legend = calendar_.legend.path();
    EXPECT_EQ(interp.call({legend + ".conflict", "cget", "-text"}).text(), CONFLICT_LEGEND);
    EXPECT_EQ(interp.call({legend + ".more", "cget", "-text"}).text(), MORE_LEGEND);
    const tk::Widget badge(interp, legend + ".badge");
    const std::vector<Obj> drawn = badge.call({"find", "all"}).elements();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(badge.call({"itemcget", drawn[0], "-fill"}).text(), danger);
    // Another theme, another danger colour: the legend's badge follows.
    const Theme& other = get_theme("coastal_light");
    draw_calendar(calendar_, analysed(starts), other);
    EXPECT_EQ(badge.call({"itemcget", badge.call({"find", "all"}).elements()[0], "-fill"}).text(), other.danger);
}

TEST_F(CalendarTest, FullBoxesShowEightEntriesAndCountTheRestInTheirTitleRow) {
    std::vector<std::pair<EventPtr, DateTime>> starts;
    const auto add = [&](int count, DateTime at) {
        // The growing size of the list serves as the id, so ids stay unique across the three
        // calls. Within a call all starts are equal and therefore conflict, which must not change
        // how many entries are shown.
        for (int i = 0; i < count; ++i) starts.push_back({coloured(std::to_string(starts.size()), "E", "", ""), at});
    };
    add(9, DateTime::of(2025, 1, 7, 23, 0, 0));   // Tuesday 23:00
    add(20, DateTime::of(2025, 1, 9, 5, 0, 0));   // Thursday 05:00
    add(8, DateTime::of(2025, 1, 10, 10, 0, 0));  // Friday 10:00
    std::sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    draw_calendar(calendar_, analysed(starts), theme_);

    struct Box {
        int day, hour;
        const char* marker;
    };
    // The marker is the count less the eight shown: 9 gives (+1), 20 gives (+12), and exactly 8
    // gives none. Entry 7 is the eighth and last one drawn.
    for (const Box& box : {Box{1, 23, "(+1)"}, Box{3, 5, "(+12)"}, Box{4, 10, nullptr}}) {
        const std::string prefix = "event_" + std::to_string(box.day) + "_" + std::to_string(box.hour) + "_";
        EXPECT_EQ(find(prefix + "7").size(), 2u) << prefix;
        EXPECT_TRUE(find(prefix + "8").empty()) << prefix;
        if (!box.marker) continue;
        const std::vector<Item> markers = texts(box.marker);
        ASSERT_EQ(markers.size(), 1u) << box.marker;
        const double x = 70 + 210 * box.day + 5, y = 35 + 220 * box.hour + 5;
        // Anchored at its right end, 6 inside the box's right edge. For Tuesday 23:00 the box
        // starts at (285, 5100), so the marker ends at x 479.
        EXPECT_EQ(markers[0].coords, (std::vector<double>{x + 194, y + 16})) << box.marker;
        EXPECT_EQ(markers[0].opt("-anchor"), "e");
        EXPECT_EQ(markers[0].opt("-font"), "{Segoe UI} 8 bold");
        EXPECT_EQ(markers[0].opt("-fill"), theme_.text);
    }
    EXPECT_TRUE(texts("(+0)").empty());
}

TEST_F(CalendarTest, EntryBindingsOpenDetailsAndSetTheCursorThroughCommandsCreatedOnce) {
    const RunTimeList runtimes = analysed({{coloured("1", "A", "", ""), monday(6)}, {coloured("2", "B", "", ""), monday(6)}});
    draw_calendar(calendar_, runtimes, theme_);
    const auto run_binding = [&](const char* tag, const char* sequence) {
        // Runs the bound script directly, split into its words, so no pointer has to be moved over
        // the window. This holds as long as the script is a single plain command.
        interp_.call(calendar_.canvas.call({"bind", tag, sequence}).elements());
    };
    run_binding("event_0_6_1", "<Double-Button-1>");
    // Compares addresses: the callback must receive the very run time in the list, not an equal
    // copy.
    EXPECT_EQ(opened_, (std::vector<const RunTime*>{runtimes[1].get()}));
    run_binding("event_0_6_0", "<Enter>");
    EXPECT_EQ(calendar_.canvas.cget("-cursor").text(), "hand2");
    run_binding("event_0_6_0", "<Leave>");
    EXPECT_EQ(calendar_.canvas.cget("-cursor").text(), "");

    // Redraws replace the bindings without adding commands or holding memory.
    const RunTimeList other = analysed({{coloured("3", "C", "", ""), monday(6)}});
    // Warm-up rounds let caches and lazily created commands settle before the baseline is taken.
    // Alternating between two entries and one makes a tag come and go on each redraw.
    for (int i = 0; i < 50; ++i) draw_calendar(calendar_, i % 2 ? runtimes : other, theme_);
    const std::size_t commands = command_count();
#ifdef __GLIBC__  // the C library's heap statistics
    const std::size_t heap = mallinfo2().uordblks;
#endif
    for (int i = 0; i < 1000; ++i) draw_calendar(calendar_, i % 2 ? runtimes : other, theme_);
    EXPECT_EQ(command_count(), commands);
#ifdef __GLIBC__
    // The allowance of 512 KiB over 1000 redraws means that keeping about 525 bytes per redraw is
    // already enough to fail.
    EXPECT_LT(mallinfo2().uordblks, heap + 512 * 1024);
#endif

    // The loop ended on an odd round and so on the list with two entries. This redraw leaves one
    // entry, which makes "event_0_6_1" a stale tag for the last check.
    draw_calendar(calendar_, other, theme_);
    run_binding("event_0_6_0", "<Double-Button-1>");
    EXPECT_EQ(opened_.back(), other[0].get());
    // A tag from an earlier redraw that names nothing now opens nothing.
    interp_.call({calendar_.entries->details_command, "event_0_6_1"});
    EXPECT_EQ(opened_.size(), 2u);
}

TEST(EventDetails, ConflictingRunTimeListsTheOthersInOrder) {
    EventList events;
    for (const auto& [id, name, group] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"7", "Morning Show", "Shows"}, {"8", "News", "News"}, {"9", "Jingle", ""}}) {
        Event event = testing::hourly_event(id, testing::hours_mask({6}), "", "0100000");
        event.name = name;
        event.group = group;
        event.back_color = id == "7" ? "255" : "";
        event.font_color = id == "7" ? "0" : "";
        events.push_back(testing::share(std::move(event)));
    }
    // The start at 07:00 conflicts with nothing. It is the next start for the last of the 06:00
    // group and itself the last of the week.
    events.push_back(testing::share(testing::hourly_event("10", testing::hours_mask({7}), "", "0100000")));
    std::ostringstream sink;
    // The clock stands on Wednesday, yet Monday's starts are expected: the controller lists the
    // current week including the days already past.
    SchedulerController controller(events, testing::fixed_clock(DateTime::of(2025, 1, 8, 12, 0, 0)), sink, sink);
    const RunTimeList runtimes = controller.refresh();
    ASSERT_EQ(runtimes.size(), 4u);

    tk::RecordingDialogs dialogs;
    // The first and the last of the conflicting group, then the run time without a conflict. The
    // next start is simply the following one in the list, so the first shows 06:00:00 again and
    // the third 07:00:00.
    show_event_details(dialogs, *runtimes[0]);
    show_event_details(dialogs, *runtimes[2]);
    show_event_details(dialogs, *runtimes[3]);
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[0], (tk::RecordingDialogs::Call{"info", "Event Details",
                                                             "Event: Morning Show\n"
                                                             "ID: 7\n"
                                                             "Group: Shows\n"
                                                             "\n"
                                                             "Start: Monday, 06.01.2025 06:00:00 \u00B7 next start "
                                                             "in the schedule: 06:00:00\n"
                                                             "\n"
                                                             "Possible conflict with:\n"
                                                             "\u2022 News [News]\n"
                                                             "\u2022 Jingle []\n"
                                                             "Same scheduled start: 06:00:00"}));
    // Only the part from "Start:" on is compared. If that word were absent, find would give npos
    // and substr would throw, so the test could not pass by accident.
    EXPECT_EQ(dialogs.calls[1].text.substr(dialogs.calls[1].text.find("Start:")),
              "Start: Monday, 06.01.2025 06:00:00 \u00B7 next start in the schedule: 07:00:00\n\nPossible conflict "
              "with:\n\u2022 Morning Show [Shows]\n\u2022 News [News]\nSame scheduled start: 06:00:00");
    EXPECT_EQ(dialogs.calls[2].text.substr(dialogs.calls[2].text.find("Start:")),
              "Start: Monday, 06.01.2025 07:00:00 \u00B7 the last start of its week\n\nPossible conflict: No");
    // The colours as swatches: BackColor 255 is red, FontColor 0 black; none readable on the others.
    EXPECT_EQ(dialogs.swatches, (std::vector<std::vector<tk::Swatch>>{
                                    {{"Background", "#FF0000"}, {"Text", "#000000"}},
                                    {{"Background", ""}, {"Text", ""}},
                                    {{"Background", ""}, {"Text", ""}}}));
}

// Empty fields show a dash; the file and the description only when there;
// a next start on another day is given with its date.
TEST(EventDetails, TheTextShowsWhatTheEventHas) {
    Event bare;  // no id, name, group or colours
    Event full;
    full.id = "3";
    full.name = "Night Jazz";
    full.group = "Music";
    full.filename = "C:\\Playlists\\jazz.m3u8";
    full.description = "Smooth jazz until the morning";
    full.back_color = "16777215";
    const struct {
        const char* what;
        Event event;
        // The second time is shown as the next start, with its date when the day differs. In the
        // first case it is Sunday 23:59:59, the end of the week, and the text says so instead of
        // naming a start, even across the new year.
        DateTime start, end;
        std::string expected;
    } cases[] = {
        {"empty", bare, DateTime::of(2025, 12, 31, 23, 59, 59), DateTime::of(2026, 1, 4, 23, 59, 59),
         "Event: \nID: -\nGroup: -\n\nStart: Wednesday, 31.12.2025 23:59:59 \u00B7 the last start of its week\n\n"
         "Possible conflict: No"},
        {"full", full, DateTime::of(2025, 1, 7, 23, 0, 0), DateTime::of(2025, 1, 8, 6, 0, 0),
         "Event: Night Jazz\nID: 3\nGroup: Music\nFile: C:\\Playlists\\jazz.m3u8\nDescription: Smooth jazz until "
         "the morning\n\nStart: Tuesday, 07.01.2025 23:00:00 \u00B7 next start in the schedule: Wednesday, "
         "08.01.2025 06:00:00\n\nPossible conflict: No"},
    };
    for (const auto& c : cases) {
        const RunTime rt(testing::share(c.event), c.start, c.end);
        EXPECT_EQ(_event_details_text(rt), c.expected) << c.what;
    }
    const RunTime white(testing::share(full), DateTime::of(2025, 1, 7, 23, 0, 0), DateTime::of(2025, 1, 8, 6, 0, 0));
    // 16777215 is 0xFFFFFF, white. The missing font colour stays an empty swatch; the ink that the
    // calendar picks for itself is not reported here.
    EXPECT_EQ(_event_details_swatches(white), (std::vector<tk::Swatch>{{"Background", "#FFFFFF"}, {"Text", ""}}));
}

TEST(EventDetails, LargeSameSecondGroupReadsAsTheStraightforwardAnalysisGives) {
    std::ostringstream sink;
    SchedulerController controller(testing::large_group_events(),
                                   testing::fixed_clock(DateTime::of(2025, 1, 8, 12, 0, 0)), sink, sink);
    const RunTimeList runtimes = controller.refresh();
    // The marks are matched to the run times by index, so both must keep the same order and
    // length.
    const testing::ReferenceAnalysis expected = testing::reference_analysis(runtimes);
    std::size_t in_large_group = 0;
    for (std::size_t i = 0; i < runtimes.size(); ++i) {
        const RunTime& rt = *runtimes[i];
        // The reference carries the expected marks for the same run time, so a difference in the
        // texts below points to the analysis and not to the event.
        const RunTime reference = testing::with_reference_marks(rt, expected.marks[i]);
        ASSERT_EQ(_status_text(rt), _status_text(reference)) << i;
        ASSERT_EQ(_event_details_text(rt), _event_details_text(reference)) << i;
        if (rt.conflict_count == 1000) ++in_large_group;
    }
    // Makes sure that the input really held a group of 1000; otherwise the comparison could pass
    // on small groups alone.
    EXPECT_EQ(in_large_group, 1000u);
}

}  // namespace
}  // namespace tallomar
