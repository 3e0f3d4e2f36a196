// The program list of the Public Calendar tab: rows in candidate order,
// search and views, Select and Clear Visible, rows built once and re-placed,
// the mouse wheel and a long list.
#include "gui/public_calendar/program_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "gui/public_calendar/public_tab_fixture.h"
#include "support/user_input.h"
#include "support/wait_until.h"

namespace tallomar::testing {
namespace {

namespace fs = std::filesystem;

// Fills the program list from events and checks which rows show, in what order, and which widgets
// and canvas items stand behind them. Search and view together decide what is on show; ticks, the
// current row and the widgets already built outlast any change of either. Each row has an item on
// the canvas, but its widgets are made only near the view, so the tests on long lists scroll and
// let the event loop run before they look at a row. Events without run times are suggested only
// through a saved entry, hence the switch to "All Events" in many tests.
class ProgramListTest : public PublicTabFixture {};

TEST_F(ProgramListTest, DuplicateIdsGiveOneRowAndEventsWithoutAnIdNone) {
    PublicCalendarTab& tab = open({named_event("1", "First"), named_event("1", "Second"), named_event("", "Nameless")}, {});
    // The first event with an id wins and later ones are dropped; an event with an empty id has
    // nothing to be saved under and gets no row.
    ASSERT_EQ(tab.rows().size(), 1u);
    EXPECT_EQ(tab.rows()[0]->internal_name, "First");
}

TEST_F(ProgramListTest, SearchAndViews) {
    // The saved public name differs from the internal "Talk", so a hit on "coffee" can come only
    // from the public name.
    dir_.write("public_calendar.json", selection_file(R"({"event_id": "t", "public_name": "Coffee Talk"})"));
    const EventPtr greek = named_event("g", "ΟΔΟΣ Radio");
    PublicCalendarTab& tab = open({named_event("m", "Morning Show", "News"), named_event("t", "Talk", "Info"),
                                   named_event("n", "Newsroom", "Info"), greek},
                                  {});
    choose_view("All Events");
    struct Case {
        std::string search;
        std::vector<std::string> shown;
    };
    // The text searched is internal name, group and public name joined by spaces, so "info coffee"
    // is found across the last two in "talk info coffee talk". Outer spaces and case of the search
    // are ignored. The rows keep their sorted order, not the order of the events: Newsroom comes
    // before Talk.
    const std::vector<Case> cases = {
        {"", {"Morning Show  [News]", "Newsroom  [Info]", "Talk  [Info]", "ΟΔΟΣ Radio"}},
        {"  NEWS ", {"Morning Show  [News]", "Newsroom  [Info]"}},
        {"show news", {"Morning Show  [News]"}},  // name and group joined by one space
        {"coffee", {"Talk  [Info]"}},             // the public name
        {"οδος", {"ΟΔΟΣ Radio"}},                 // final sigma, lower-cased as Unicode says
        {"info coffee", {"Talk  [Info]"}},
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        search(c.search);
        EXPECT_EQ(visible(), c.shown) << "'" << c.search << "'";
    }
    // Search and view both apply, so the search is emptied before the views are checked by
    // themselves.
    search("");
    choose_view("Selected Programs");
    EXPECT_EQ(visible(), std::vector<std::string>{"Talk  [Info]"});
    choose_view("Suggested Programs");  // only by the saved entry: there are no run times
    EXPECT_EQ(visible(), std::vector<std::string>{"Talk  [Info]"});
    search("morning");
    EXPECT_EQ(visible(), std::vector<std::string>{});
    EXPECT_EQ(tab.current_row(), &row("Talk"));  // hidden, still in the editor
}

TEST_F(ProgramListTest, SearchesReShowTheRowsBuiltOnce) {
    PublicCalendarTab& tab = open_station();
    choose_view("All Events");
    // Taken before the searches: the same children in the same order afterwards mean that no row
    // was destroyed or built again.
    const std::vector<std::string> children = texts({"winfo", "children", tab.canvas().path()});
    const std::string first_button = tab.rows()[0]->button.path();
    // Every row on show is as wide as the widest of them.
    const auto widths = [&] {
        std::set<std::string> item_widths;
        long widest = 0;
        for (const auto& row : tab.rows()) {
            // A row filtered out keeps its canvas item in state "hidden", and its width must not
            // count.
            if (text({tab.canvas().path(), "itemcget", row->item, "-state"}) == "hidden") continue;
            item_widths.insert(text({tab.canvas().path(), "itemcget", row->item, "-width"}));
            widest = std::max<long>(widest, interp_.call({"winfo", "reqwidth", row->frame.path()}).to_int());
        }
        EXPECT_EQ(item_widths.size(), 1u);
        // Reads the first element, so this helper may be called only while at least one row is on
        // show.
        EXPECT_EQ(*item_widths.begin(), std::to_string(widest));
        return widest;
    };
    const long all_widest = widths();
    // The steps narrow the list, empty the search, match nothing with "zzz" and end on "e", which
    // Evening and News contain but Morning does not.
    for (const char* s : {"n", "ne", "new", "", "zzz", "e"}) search(s);
    EXPECT_EQ(texts({"winfo", "children", tab.canvas().path()}), children);
    EXPECT_EQ(tab.rows()[0]->button.path(), first_button);
    EXPECT_EQ(visible(), (std::vector<std::string>{"Evening  [Shows]", "News  [Info]"}));
    // The widest row, Evening, is still on show, so the width is unchanged. Once "new" hides it,
    // the list becomes narrower.
    EXPECT_EQ(widths(), all_widest);
    search("new");
    EXPECT_EQ(visible(), std::vector<std::string>{"News  [Info]"});
    EXPECT_LT(widths(), all_widest);
}

TEST_F(ProgramListTest, SelectAndClearVisibleAndUntickingInSelectedPrograms) {
    PublicCalendarTab& tab = open_station();
    EXPECT_EQ(preview(), std::vector<std::string>{kEmptyPreview});
    // Only rows on show are ticked. The opening view leaves out News, which therefore stays
    // unticked.
    press("select_visible");
    EXPECT_TRUE(row("Evening").selected_var.get());
    EXPECT_TRUE(row("Morning").selected_var.get());
    EXPECT_FALSE(row("News").selected_var.get());
    EXPECT_EQ(visible(), (std::vector<std::string>{"Evening  [Shows]", "Morning"}));  // they stay
    // Monday gives a heading and two cards, the other four days a heading and one card each: 3 + 4
    // * 2 = 11.
    EXPECT_EQ(preview().size(), 11u);  // Monday with two cards, then four days with one

    choose_view("Selected Programs");
    EXPECT_EQ(visible(), (std::vector<std::string>{"Evening  [Shows]", "Morning"}));
    tick("Evening");  // untick
    EXPECT_FALSE(row("Evening").selected_var.get());
    // This view shows ticked rows only, so a row leaves it as soon as it is unticked.
    EXPECT_EQ(visible(), std::vector<std::string>{"Morning"});
    EXPECT_EQ(preview().front(), "heading Monday");
    EXPECT_EQ(preview()[1], "card 06:00 – 09:00|Morning|-");

    press("clear_visible");
    EXPECT_EQ(visible(), std::vector<std::string>{});
    EXPECT_FALSE(row("Morning").selected_var.get());
    EXPECT_EQ(preview(), std::vector<std::string>{kEmptyPreview});
    // Unticking and hiding a row do not take it out of the editor.
    EXPECT_EQ(tab.current_row(), &row("Evening"));
}

// The scheduler file read again: a new event gets its row in the order of
// the names (and its suggestion), the row of an event gone stays, marked and
// left out by Select Visible, until the event comes back; every row keeps
// its unsaved ticks and edits, and the rows' buttons and boxes reach the
// rows in their new places.
TEST_F(ProgramListTest, TheSchedulerFileReadAgainListsNewEventsMarksGoneOnesAndKeepsEdits) {
    const EventPtr morning = named_event("m", "Morning");
    const EventPtr talk = named_event("t", "Talk");
    RunTimeList first;
    for (int d = 0; d < 5; ++d) add_hourly(first, morning, on(d, 6), 3);
    add_runs(first, talk, {on(2, 14, 30)});
    PublicCalendarTab& tab = open({morning, talk}, std::move(first));
    choose_view("All Events");
    interp_.update();
    ASSERT_EQ(visible(), (std::vector<std::string>{"Morning", "Talk"}));
    tick("Talk");
    click("Talk");
    interp_.call({"set", tab.editor_name_var().name(), "Coffee Talk"});
    tab.editor().apply_editor();
    ASSERT_EQ(row("Talk").public_name, "Coffee Talk");

    const EventPtr afternoon = named_event("a", "Afternoon");
    RunTimeList second;
    add_hourly(second, afternoon, on(1, 14, 5), 3);
    add_runs(second, talk, {on(2, 14, 30)});
    tab.scheduler_file_read({talk, afternoon}, std::move(second));
    interp_.update();
    EXPECT_EQ(visible(),
              (std::vector<std::string>{"Afternoon", "Morning  (no longer in the scheduler file)", "Talk"}));
    EXPECT_TRUE(row("Talk").selected_var.get());
    EXPECT_EQ(row("Talk").public_name, "Coffee Talk");
    EXPECT_TRUE(tab.has_unsaved_edits());
    EXPECT_EQ(preview(), (std::vector<std::string>{"heading Wednesday", "card 14:30 – 15:30|Coffee Talk|-"}));
    // The rows' buttons and boxes reach the rows in their new places.
    click("Afternoon");
    EXPECT_EQ(tab.current_row(), &row("Afternoon"));
    EXPECT_EQ(tab.editor_name_var().get(), "Afternoon");
    tick("Afternoon");
    EXPECT_TRUE(row("Afternoon").selected_var.get());
    EXPECT_EQ(preview(), (std::vector<std::string>{"heading Tuesday", "card 14:05 – 17:05|Afternoon|-",
                                                   "heading Wednesday", "card 14:30 – 15:30|Coffee Talk|-"}));
    press("select_visible");
    EXPECT_FALSE(row("Morning").selected_var.get());
    choose_view("Suggested Programs");
    EXPECT_EQ(visible(), std::vector<std::string>{"Afternoon"});

    // Back in the file: the mark goes.
    RunTimeList third;
    for (int d = 0; d < 5; ++d) add_hourly(third, morning, on(d, 6), 3);
    tab.scheduler_file_read({morning, talk, afternoon}, std::move(third));
    choose_view("All Events");
    interp_.update();
    EXPECT_EQ(visible(), (std::vector<std::string>{"Afternoon", "Morning", "Talk"}));
    EXPECT_EQ(tab.rows().size(), 3u);
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(ProgramListTest, WheelScrollsTheListWhileItIsOnShow) {
    EventList events;
    for (int i = 0; i < 60; ++i) events.push_back(named_event(std::to_string(100 + i), "Event " + std::to_string(100 + i)));
    PublicCalendarTab& tab = open(events, {});
    choose_view("All Events");
    interp_.update();
    const std::string canvas = tab.canvas().path();
    const auto top = [&] { return interp_.call({canvas, "canvasy", 0}).to_double(); };
    const auto wheel = [&](const std::string& path, int delta) {
        EXPECT_TRUE(send_pointer_when_viewable(interp_, path, {"<MouseWheel>"}, {"-delta", delta, "-x", 2, "-y", 2}));
    };
    ASSERT_EQ(top(), 0.0);
    // A unit is a tenth of the visible height: the toolkit moves the view by
    // that many pixels, the sum cut to whole pixels.
    const double tenth = 0.1 * static_cast<double>(interp_.call({"winfo", "height", canvas}).to_int());
    const auto scrolled = [&](double from, int units) { return std::trunc(from + units * tenth); };
    wheel(canvas, -120);
    const double unit = top();
    EXPECT_GT(unit, 0.0);
    EXPECT_EQ(unit, scrolled(0, 1));
    wheel(toolbar("search"), -240);  // anywhere in the window
    double expected = scrolled(unit, 2);
    EXPECT_EQ(top(), expected);
    wheel(canvas, 119);  // less than a notch
    wheel(canvas, -60);
    EXPECT_EQ(top(), expected);
    wheel(canvas, 120);
    EXPECT_EQ(top(), expected = scrolled(expected, -1));
    EXPECT_TRUE(send_pointer_when_viewable(interp_, tab.description_text().path(), {"<ButtonPress>"}, {"-button", 4}));
    EXPECT_EQ(top(), expected = scrolled(expected, -1));
    EXPECT_TRUE(send_pointer_when_viewable(interp_, canvas, {"<ButtonPress>"}, {"-button", 5}));
    EXPECT_EQ(top(), expected = scrolled(expected, 1));

    interp_.call({"pack", "forget", ".tab"});  // another tab on show
    interp_.update();
    wheel(".", -120);
    EXPECT_TRUE(send_pointer_when_viewable(interp_, ".", {"<ButtonPress>"}, {"-button", 5}));
    EXPECT_EQ(top(), expected);
    EXPECT_EQ(errors_.str(), "");
}

// Far more rows than a window system can hold in one window (X11 counts
// window sizes and places in 16 bits): the last rows still show in place.
TEST_F(ProgramListTest, LongListScrollsToItsLastRow) {
    EventList events;
    // With 1200 rows the list passes 32767 pixels, the largest signed 16-bit number, as soon as a
    // row takes 28 pixels: 1200 * 28 = 33600.
    for (int i = 0; i < 1200; ++i) events.push_back(named_event(std::to_string(10000 + i), "Event " + std::to_string(10000 + i)));
    PublicCalendarTab& tab = open(events, {});
    choose_view("All Events");
    const std::string canvas = tab.canvas().path();
    interp_.call({canvas, "yview", "moveto", 1.0});
    interp_.update();
    const std::string last = tab.rows().back()->frame.path();
    ASSERT_EQ(text({"winfo", "ismapped", last}), "1");
    // Screen coordinates for both canvas and row, so that the two can be compared directly.
    const long canvas_top = interp_.call({"winfo", "rooty", canvas}).to_int();
    const long canvas_bottom = canvas_top + interp_.call({"winfo", "height", canvas}).to_int();
    const long row_top = interp_.call({"winfo", "rooty", last}).to_int();
    EXPECT_GE(row_top, canvas_top);
    EXPECT_LE(row_top + interp_.call({"winfo", "height", last}).to_int(), canvas_bottom);
    EXPECT_EQ(text({"winfo", "ismapped", tab.rows().front()->frame.path()}), "0");
}

// Thousands of rows: only the rows in and around the view get widgets, and
// scrolling brings the others their widgets as they come into view.
TEST_F(ProgramListTest, OnlyTheRowsInViewGetWidgets) {
    EventList events;
    for (int i = 0; i < 3000; ++i) events.push_back(named_event(std::to_string(10000 + i), "Event " + std::to_string(10000 + i)));
    PublicCalendarTab& tab = open(events, {});
    choose_view("All Events");
    interp_.update();
    const std::string canvas = tab.canvas().path();
    // Counts the widgets placed directly in the canvas. The bounds on it are wide because the
    // number depends on the font and the height of the window.
    const auto built = [&] { return interp_.call({"winfo", "children", canvas}).elements().size(); };
    EXPECT_GT(built(), 5u);
    EXPECT_LT(built(), 150u);
    // The scroll region holds every row on show.
    const std::vector<tk::Obj> region = interp_.call({canvas, "cget", "-scrollregion"}).elements();
    // A row takes the height its frame asks for plus a gap of 4 pixels. The region covers all 3000
    // rows while few have widgets, so the scroll bar is right from the start: with a height of 30
    // it ends at 3000 * 34 = 102000.
    const long pitch = interp_.call({"winfo", "reqheight", tab.rows().front()->frame.path()}).to_int() + 4;
    EXPECT_EQ(region.at(3).to_int(), 3000 * pitch);
    interp_.call({canvas, "yview", "moveto", 0.5});
    const std::string middle = tab.rows()[1500]->frame.path();
    // Widgets for newly exposed rows come from the event loop, so the test waits for them.
    // Existence is asked first because Tk raises an error for ismapped on a path that has no
    // window.
    ASSERT_TRUE(wait_until(interp_, "the middle rows on screen",
                           [&] { return text({"winfo", "exists", middle}) == "1" && text({"winfo", "ismapped", middle}) == "1"; }));
    // Leaves room for the rows built at the top to be kept beside those around the middle.
    EXPECT_LT(built(), 300u);
    EXPECT_EQ(text({"winfo", "exists", tab.rows()[2900]->frame.path()}), "0");
    EXPECT_EQ(errors_.str(), "");
}

// The row in the editor keeps a mark of its own in the list.
TEST_F(ProgramListTest, TheRowInTheEditorIsMarked) {
    PublicCalendarTab& tab = open_station();
    choose_view("All Events");
    interp_.update();
    const auto marked = [&] {
        std::vector<std::string> out;
        // An unbuilt row has no button to ask for its style, hence the test of built before the
        // call.
        for (const auto& r : tab.rows())
            if (r->built && text({r->button.path(), "cget", "-style"}) == "Current.TButton") out.push_back(r->internal_name);
        return out;
    };
    ASSERT_NE(tab.current_row(), nullptr);
    EXPECT_EQ(marked(), std::vector<std::string>{tab.current_row()->internal_name});
    interp_.call({row("News").button.path(), "invoke"});
    EXPECT_EQ(tab.current_row(), &row("News"));
    // Comparing the whole list also proves that the former row lost its mark.
    EXPECT_EQ(marked(), std::vector<std::string>{"News"});
}

TEST_F(ProgramListTest, TclSyntaxInNamesIsShownLiterally) {
    // The raw string holds a JSON escape, so the description is a single backslash, the same as
    // the "\\" expected on the card.
    dir_.write("public_calendar.json",
               selection_file(R"({"event_id": "x", "public_name": "[exec touch pwned2] $y {", "description": "\\"})"));
    // A command in brackets, a variable and an unbalanced brace: any of them would change or break
    // a Tcl script put together as plain text.
    const EventPtr x = named_event("x", "[exec touch pwned]", "$x {");
    RunTimeList runtimes;
    add_hourly(runtimes, x, on(2, 10), 2);
    PublicCalendarTab& tab = open({x}, std::move(runtimes));
    EXPECT_EQ(visible(), std::vector<std::string>{"[exec touch pwned]  [$x {]"});
    EXPECT_EQ(preview()[1], "card 10:00 – 12:00|[exec touch pwned2] $y {|\\");
    // Matches the group "$x {" without regard to case; the public name has "$y {" and does not
    // match.
    search("$X {");
    EXPECT_EQ(visible(), std::vector<std::string>{"[exec touch pwned]  [$x {]"});
    EXPECT_EQ(tab.editor_name_var().get(), "[exec touch pwned2] $y {");
    EXPECT_FALSE(fs::exists(dir_.path() / "pwned"));
    EXPECT_FALSE(fs::exists(dir_.path() / "pwned2"));
    EXPECT_EQ(errors_.str(), "");
}

}  // namespace
}  // namespace tallomar::testing

namespace tallomar::testing {
namespace {

class RadioBossDefaultsTest : public PublicTabFixture {
public:
    // Red (COLORREF 255) with a description; green without one; a disabled
    // event; one without a colour; one that has an entry already.
    PublicCalendarTab& open_coloured() {
        dir_.write("public_calendar.json",
                   selection_file(R"({"event_id": "k", "public_name": "Kept", "enabled": false})"));
        const auto event = [](const char* id, const char* name, const char* back, std::string description,
                              bool enabled = true) {
            Event e;
            e.id = id;
            e.name = name;
            e.enabled = enabled;
            e.back_color = back;
            e.description = std::move(description);
            return share(std::move(e));
        };
        return open({event("r", "Red", "255", "Hits all day\nand night"), event("g", "Green", "65280", ""),
                     event("d", "Dormant", "16711680", "Off for now", false), event("p", "Plain", "", ""),
                     event("l", "Long", "x", std::string(2100, 'a')), event("k", "Kept", "255", "Was saved")},
                    {});
    }
};

// The first tick gives a row RadioBOSS's colour (as the calendar draws it) and
// description, in the editor too; later ticks, rows with details of their
// own, rows saved before and events without a colour keep what they have.
TEST_F(RadioBossDefaultsTest, FirstTickTakesRadioBossColourAndDescription) {
    PublicCalendarTab& tab = open_coloured();
    choose_view("All Events");
    click("Red");
    EXPECT_EQ(description_box(), "");
    tick("Red");
    EXPECT_EQ(row("Red").color, "#FF0000");
    EXPECT_EQ(row("Red").description, "Hits all day\nand night");
    EXPECT_EQ(description_box(), "Hits all day\nand night");
    EXPECT_EQ(tab.editor_color_var().get(), "#FF0000");

    // Edited, unticked and ticked again: the edits stay.
    interp_.call({"set", tab.editor_color_var().name(), "#123456"});
    interp_.call({".tab.content.panes.right.editor.color_frame.apply", "invoke"});
    tick("Red");
    tick("Red");
    EXPECT_EQ(row("Red").color, "#123456");

    // A description typed before the first tick wins; the colour still comes.
    click("Green");
    interp_.call({tab.description_text().path(), "insert", "1.0", "My own words"});
    tick("Green");
    EXPECT_EQ(row("Green").color, "#00FF00");
    EXPECT_EQ(row("Green").description, "My own words");

    tick("Plain");
    EXPECT_EQ(row("Plain").color, DEFAULT_PUBLIC_COLOR);
    EXPECT_EQ(row("Plain").description, "");
    tick("Long");
    EXPECT_EQ(row("Long").color, DEFAULT_PUBLIC_COLOR);
    EXPECT_EQ(row("Long").description, std::string(2000, 'a'));
    tick("Kept");
    EXPECT_EQ(row("Kept").color, DEFAULT_PUBLIC_COLOR);
    EXPECT_EQ(row("Kept").description, "");
    EXPECT_EQ(errors_.str(), "");
}

// Events that RadioBOSS does not run are marked, and Select Visible leaves
// them unticked while it gives the others their first-tick details.
TEST_F(RadioBossDefaultsTest, DisabledEventsAreMarkedAndSelectVisibleLeavesThemOut) {
    PublicCalendarTab& tab = open_coloured();
    choose_view("All Events");
    EXPECT_EQ(visible(), (std::vector<std::string>{"Dormant  (disabled in RadioBOSS)", "Green", "Kept", "Long", "Plain",
                                                   "Red"}));
    press("select_visible");
    std::vector<std::string> ticked;
    for (const auto& r : tab.rows())
        if (r->selected_var.get()) ticked.push_back(r->internal_name);
    EXPECT_EQ(ticked, (std::vector<std::string>{"Green", "Kept", "Long", "Plain", "Red"}));
    EXPECT_EQ(row("Red").color, "#FF0000");
    EXPECT_EQ(row("Dormant").color, DEFAULT_PUBLIC_COLOR);
    // Ticked by hand, a disabled event is published like any other.
    tick("Dormant");
    EXPECT_TRUE(row("Dormant").selected_var.get());
    EXPECT_EQ(row("Dormant").color, "#0000FF");
    EXPECT_EQ(errors_.str(), "");
}

}  // namespace
}  // namespace tallomar::testing
