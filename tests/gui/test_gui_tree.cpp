/*
 * Drives a Tk tree view and reads back what it shows: layout, rows, filters, sorting, heading
 * arrows and the note for an empty list. The fixture creates the view and binds each heading to
 * sort_column(); week() turns events into run times through a SchedulerController with a fixed
 * clock, populate_tree() fills the view, and ids(), rows() and column() read the widget again. The
 * sort is state of the view that outlives a refill, so within a test the earlier clicks decide
 * what the next one gives.
 */
#include "gui/gui_tree.h"

#include <gtest/gtest.h>

#include <sstream>

#include "schedule/scheduler_controller.h"
#include "support/event_builder.h"

namespace tallomar {
namespace {

using tk::Obj;

// An enabled event on the masked weekdays (Sunday first) at the given hours.
EventPtr event_at(std::string id, std::string name, std::string group, std::string days,
                  std::initializer_list<int> hours) {
    Event event = testing::hourly_event(std::move(id), testing::hours_mask(hours), "", std::move(days));
    event.name = std::move(name);
    event.group = std::move(group);
    return testing::share(std::move(event));
}

// Masks count from Sunday at index 0, so kMonday sets index 1 and kSaturday index 6, although the
// week under test runs from Monday to Sunday.
const std::string kMonday = "0100000", kSaturday = "0000001", kSunday = "1000000";

// Week of Monday 6 January 2025: Morning Show and News collide at 06:00 on
// weekdays; a Cyrillic show, an event in a group called "All" and one without a group.
EventList station() {
    // The tests rely on these counts: 5 + 7 + 1 + 1 + 1 = 15 starts, of which the five weekdays
    // with two shows at 06:00 give 10 conflicting ones.
    return {event_at("1", "Morning Show", "Shows", "0111110", {6}), event_at("2", "News", "News", "1111111", {6}),
            event_at("3", "Новини Утро", "Вести", kSaturday, {9}),
            event_at("4", "\U0001F3B5 Music Box", "All", kSunday, {10}), event_at("5", "Quiet", "", kSunday, {11})};
}

class TreeTest : public ::testing::Test {
protected:
    TreeTest() : view_(create_treeview(tk::Widget(interp_, "."))) {
        // Expects a column name and a flag that is 0 for the first, ascending sort; args.at()
        // throws if a heading's command carries fewer words.
        view_.sort_command = interp_.create_command_with_args([this](const std::vector<Obj>& args) {
            sort_column(view_, args.at(0).text(), args.at(1).to_bool());
            return Obj();
        });
        // The command is built as a list, so a click passes the column as one word. The flag 0
        // makes the first click ascend.
        for (const char* column : view_.columns)
            interp_.call({view_.tree.path(), "heading", column, "-command", Obj::list({view_.sort_command, column, 0})});
    }

    // The default clock stands at noon on Wednesday 8 January 2025, yet Monday's 06:00 starts are
    // expected too: the list covers the whole week around `now`, not just what lies ahead. The
    // controller is gone on return, so the tests work on the returned list alone.
    RunTimeList week(EventList events, DateTime now = DateTime::of(2025, 1, 8, 12, 0, 0)) {
        SchedulerController controller(std::move(events), testing::fixed_clock(now), sink_, sink_);
        return controller.refresh();
    }
    // Asks for the children of the root item "" in display order, so the result reflects sorting
    // as well as filtering.
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (const Obj& id : view_.tree.call({"children", ""}).elements()) out.push_back(id.text());
        return out;
    }
    // Each row as "status | start | group | event", with " #conflict" when tagged.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (const std::string& id : ids()) {
            // The separator is left out only while the row is still empty, which works because the
            // first cell, the status, has text. An empty group shows as two separators with
            // nothing between them, as in "11:00:00 |  | Quiet".
            std::string row;
            for (const Obj& cell : view_.tree.call({"item", id, "-values"}).elements())
                row += (row.empty() ? "" : " | ") + cell.text();
            for (const Obj& tag : view_.tree.call({"item", id, "-tags"}).elements()) row += " #" + tag.text();
            out.push_back(row);
        }
        return out;
    }
    std::vector<std::string> column(const char* name) {
        std::vector<std::string> out;
        for (const std::string& id : ids()) out.push_back(view_.tree.call({"set", id, name}).text());
        return out;
    }
    // What a click on the heading runs.
    void click_heading(const char* name) {
        // The command is read from the heading anew for each click, so whatever the last sort left
        // there is what runs; a remembered copy would miss a direction stored in it.
        const std::vector<Obj> command = view_.tree.call({"heading", name, "-command"}).elements();
        interp_.call(command);
    }

    // The order of these members matters: view_ is built from interp_ and, as members are
    // destroyed in reverse, goes before it. sink_ takes what the controller writes to either of
    // its two streams.
    std::ostringstream sink_;
    tk::Interpreter interp_;
    TreeView view_;
};

TEST_F(TreeTest, ListWithHeadingsOnlyAndTwoScrollbarsInAGrid) {
    const std::string frame = view_.frame.path(), tree = view_.tree.path();
    // Runs one Tcl command given as words and returns its result as text, so whole option lists
    // are compared in the order Tk prints them.
    const auto text = [&](std::initializer_list<Obj> words) { return interp_.call(words).text(); };
    EXPECT_EQ(text({"pack", "info", frame}), "-in . -anchor center -expand 1 -fill both -ipadx 0 -ipady 0 -padx 6 -pady 6 -side top");
    EXPECT_EQ(text({tree, "cget", "-show"}), "headings");
    EXPECT_EQ(text({tree, "cget", "-columns"}), "Status Start Group Event");
    const std::vector<std::tuple<const char*, const char*, const char*>> columns = {
        {"Status", "190", "center"}, {"Start", "190", "center"}, {"Group", "220", "w"}, {"Event", "820", "w"}};
    for (const auto& [name, width, anchor] : columns) {
        EXPECT_EQ(text({tree, "heading", name, "-text"}), name);
        EXPECT_EQ(text({tree, "column", name, "-width"}), width);
        EXPECT_EQ(text({tree, "column", name, "-anchor"}), anchor);
    }
    // No theme is applied in this fixture; the expected colour is the conflict_row that the table
    // in test_theme_manager.cpp gives for radio_zelmora.
    EXPECT_EQ(text({tree, "tag", "configure", "conflict", "-background"}), "#6A451D");
    const std::string vertical = view_.vertical_scrollbar.path(), horizontal = view_.horizontal_scrollbar.path();
    EXPECT_EQ(text({"grid", "info", tree}), "-in " + frame + " -column 0 -row 0 -columnspan 1 -rowspan 1 -ipadx 0 -ipady 0 -padx 0 -pady 0 -sticky nesw");
    EXPECT_EQ(text({"grid", "info", vertical}), "-in " + frame + " -column 1 -row 0 -columnspan 1 -rowspan 1 -ipadx 0 -ipady 0 -padx 0 -pady 0 -sticky ns");
    EXPECT_EQ(text({"grid", "info", horizontal}), "-in " + frame + " -column 0 -row 1 -columnspan 1 -rowspan 1 -ipadx 0 -ipady 0 -padx 0 -pady 0 -sticky ew");
    // Weight on row 0 and column 0, the tree's cell, gives the tree the extra space when the frame
    // grows; the scrollbars sit in column 1 and row 1.
    EXPECT_EQ(text({"grid", "rowconfigure", frame, 0, "-weight"}), "1");
    EXPECT_EQ(text({"grid", "columnconfigure", frame, 0, "-weight"}), "1");
    // Both directions are needed: the tree reports its visible part to a scrollbar's `set`, and
    // the scrollbar moves the tree through yview or xview.
    EXPECT_EQ(text({tree, "cget", "-yscrollcommand"}), vertical + " set");
    EXPECT_EQ(text({tree, "cget", "-xscrollcommand"}), horizontal + " set");
    EXPECT_EQ(text({vertical, "cget", "-command"}), tree + " yview");
    EXPECT_EQ(text({horizontal, "cget", "-command"}), tree + " xview");
}

TEST_F(TreeTest, RowsShowStatusStartGroupAndNameInRunTimeOrderWithConflictsTagged) {
    const RunTimeList runtimes = week(station());
    populate_tree(view_, runtimes);
    const std::vector<std::string> shown = rows();
    // ASSERT ends the test here on a wrong count, because the ranges below, up to begin() + 2 and
    // from end() - 4, need that many rows to exist.
    ASSERT_EQ(shown.size(), 15u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 2),
              (std::vector<std::string>{
                  "\u26A0 Possible conflict (2) | 06.01.2025 06:00:00 | Shows | Morning Show #conflict",
                  "\u26A0 Possible conflict (2) | 06.01.2025 06:00:00 | News | News #conflict"}));
    // The last four rows begin just after Saturday's 06:00 News, which is the fifth from the end.
    EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
              (std::vector<std::string>{"\u2713 OK | 11.01.2025 09:00:00 | Вести | Новини Утро",
                                        "\u2713 OK | 12.01.2025 06:00:00 | News | News",
                                        "\u2713 OK | 12.01.2025 10:00:00 | All | \U0001F3B5 Music Box",
                                        "\u2713 OK | 12.01.2025 11:00:00 |  | Quiet"}));
    // Every row maps to the run time it shows; identifiers follow the list.
    ASSERT_EQ(view_._runtime_by_item.size(), runtimes.size());
    // `i` advances in the second check of the loop, so the id has to be compared first. The size
    // check above keeps the index inside the run times.
    std::size_t i = 0;
    for (const auto& [id, rt] : view_._runtime_by_item) {
        EXPECT_EQ(id, ids()[i]);
        EXPECT_EQ(rt, runtimes[i++]);
    }

    // An empty list must clear the item map along with the rows, or the map would keep entries for
    // rows that are gone.
    populate_tree(view_, {});
    EXPECT_TRUE(ids().empty());
    EXPECT_TRUE(view_._runtime_by_item.empty());
}

TEST_F(TreeTest, GroupConflictAndSearchFiltersAloneAndTogether) {
    const RunTimeList runtimes = week(station());
    struct Case {
        const char* group;
        bool only_conflicts;
        const char* search;
        // Counts starts, while `names` holds each name once: group "News" gives 7 rows, one per
        // day, but a single name.
        std::size_t rows;
        std::vector<std::string> names;  // the distinct names shown, in order of first appearance
    };
    const std::string music = "\U0001F3B5 Music Box";
    // Group names match exactly, so "news" finds nothing, while the search ignores case, also in
    // Cyrillic, and outer blanks. The text searched is name, space, group: "WS NE" lies in "news
    // news" and so finds all 7 News starts. Filters narrow each other: group "News" with conflicts
    // only keeps its 5 weekday starts.
    const std::vector<Case> cases = {
        {"All", false, "", 15, {"Morning Show", "News", "Новини Утро", music, "Quiet"}},
        {"News", false, "", 7, {"News"}},
        {"Shows", false, "", 5, {"Morning Show"}},
        // The group called "All" is a group like any other; "All" itself shows every group.
        {"All", false, "music", 1, {music}},
        {"Вести", false, "", 1, {"Новини Утро"}},
        {"news", false, "", 0, {}},
        {"All", true, "", 10, {"Morning Show", "News"}},
        {"  MORNING  ", false, "", 0, {}},
        {"All", false, "  MORNING  ", 5, {"Morning Show"}},
        // A search may run from the end of the name over one space into the group.
        {"All", false, "WS NE", 7, {"News"}},
        {"All", false, "show sho", 5, {"Morning Show"}},
        {"All", false, "   ", 15, {"Morning Show", "News", "Новини Утро", music, "Quiet"}},
        {"All", false, "НОВИНИ", 1, {"Новини Утро"}},
        {"All", false, "вести", 1, {"Новини Утро"}},
        {"All", false, "\U0001F3B5", 1, {music}},
        {"All", false, "quiet ", 1, {"Quiet"}},
        {"News", true, "news", 5, {"News"}},
        {"Shows", true, "news", 0, {}},
        {"All", true, "quiet", 0, {}},
    };
    // One view serves all cases in turn, so a row left over from the previous fill would show up
    // in the next count.
    for (const Case& c : cases) {
        populate_tree(view_, runtimes, c.group, c.only_conflicts, c.search);
        std::vector<std::string> names;
        for (const std::string& name : column("Event"))
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        EXPECT_EQ(ids().size(), c.rows) << c.group << " / " << c.only_conflicts << " / '" << c.search << "'";
        EXPECT_EQ(names, c.names) << c.group << " / " << c.only_conflicts << " / '" << c.search << "'";
    }
}

TEST_F(TreeTest, StatusSortsConflictsByTheirCountAsANumberAndEachClickTurnsTheDirection) {
    // Monday: ten events at 06:00, two at 07:00, one alone at 08:00.
    EventList events;
    // Ten events at one hour give the two-digit count that tells numeric order from text order: as
    // text, "(10)" would come before "(2)".
    for (int i = 1; i <= 10; ++i) events.push_back(event_at(std::to_string(i), "Ten " + std::to_string(i), "G", kMonday, {6}));
    events.push_back(event_at("11", "Two a", "G", kMonday, {7}));
    events.push_back(event_at("12", "Two b", "G", kMonday, {7}));
    events.push_back(event_at("13", "Alone", "G", kMonday, {8}));
    const RunTimeList runtimes = week(events);
    populate_tree(view_, runtimes);
    const std::vector<std::string> filled = column("Event");

    // Ascending puts conflicts before OK and the smaller count first: the two with count 2, the
    // ten with count 10, then the lone start. Descending is the exact mirror, ties included, so
    // "Ten 10" comes before "Ten 1".
    std::vector<std::string> ascending{"Two a", "Two b"};
    for (int i = 1; i <= 10; ++i) ascending.push_back("Ten " + std::to_string(i));
    ascending.push_back("Alone");
    const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
    // Run-time order starts with the ten at 06:00. Were it already the sorted order, the first
    // click would prove nothing.
    ASSERT_NE(filled, ascending);

    click_heading("Status");
    EXPECT_EQ(column("Event"), ascending);
    EXPECT_EQ(column("Status").front(), "\u26A0 Possible conflict (2)");
    EXPECT_EQ(column("Status")[2], "\u26A0 Possible conflict (10)");
    click_heading("Status");
    EXPECT_EQ(column("Event"), descending);
    // A refill (a search, another filter) keeps the order of the last click;
    // the next click turns it, and every column keeps its own direction.
    populate_tree(view_, runtimes);
    // The second click left the list descending, and the refill comes up that way although the
    // call to populate_tree() says nothing about order.
    EXPECT_EQ(column("Event"), descending);
    click_heading("Status");
    EXPECT_EQ(column("Event"), ascending);
    click_heading("Event");
    EXPECT_EQ(column("Event").front(), "Alone");
    // Status was last sorted ascending, so this click descends although Event was sorted in
    // between.
    click_heading("Status");
    EXPECT_EQ(column("Event"), descending);
}

// The sorted heading shows its direction; an empty list says why it is empty.
TEST_F(TreeTest, TheSortedHeadingShowsItsDirectionAndAnEmptyListSaysWhy) {
    // Hours 6 and 23 do not collide, so none of the 14 starts is a conflict; the conflicts-only
    // fill further down comes out empty because of that.
    const RunTimeList runtimes = week({event_at("1", "Early", "G", "1111111", {6}), event_at("2", "Late", "H", "1111111", {23})});
    populate_tree(view_, runtimes);
    const auto headings = [&] {
        std::vector<std::string> out;
        for (const char* name : TREE_COLUMNS) out.push_back(view_.tree.call({"heading", name, "-text"}).text());
        return out;
    };
    EXPECT_EQ(headings(), (std::vector<std::string>{"Status", "Start", "Group", "Event"}));
    click_heading("Event");
    EXPECT_EQ(headings(), (std::vector<std::string>{"Status", "Start", "Group", "Event \u25B2"}));
    click_heading("Event");
    EXPECT_EQ(headings(), (std::vector<std::string>{"Status", "Start", "Group", "Event \u25BC"}));
    // Sorting by another column moves the arrow there and gives Event its plain title back.
    click_heading("Group");
    EXPECT_EQ(headings(), (std::vector<std::string>{"Status", "Start", "Group \u25B2", "Event"}));
    // Searching keeps the sort.
    click_heading("Group");
    // Both shows have an "a" in their text ("early g", "late h"), so the search hides nothing. The
    // second click on Group made it descend, H before G, which puts "Late" first.
    populate_tree(view_, runtimes, "All", false, "a");
    EXPECT_EQ(column("Event").front(), "Late");
    EXPECT_EQ(headings()[2], "Group \u25BC");

    const std::string note = view_.empty_note.path();
    // The note's text counts only while the placer manages the label; a note taken off the window
    // reads as "", whatever text it holds.
    const auto note_shown = [&] {
        return interp_.call({"winfo", "manager", note}).text() == "place" ? view_.empty_note.cget("-text").text() : "";
    };
    EXPECT_EQ(note_shown(), "");
    populate_tree(view_, runtimes, "All", false, "nothing like it");
    EXPECT_EQ(note_shown(), "No starts match the filters");
    // Group H has 7 starts but none in conflict. Run times exist and the filters hide them, so the
    // wording differs from the one for an empty run-time list below.
    populate_tree(view_, runtimes, "H", true);
    EXPECT_EQ(note_shown(), "No starts match the filters");
    populate_tree(view_, {});
    EXPECT_EQ(note_shown(), "No starts this week");
    populate_tree(view_, runtimes);
    EXPECT_EQ(note_shown(), "");
}

TEST_F(TreeTest, StartSortsByTheInstantAcrossNewYear) {
    // Monday 29 December 2025 to Sunday 4 January 2026, 06:00 and 23:00 daily.
    const RunTimeList runtimes = week({event_at("1", "Early", "G", "1111111", {6}), event_at("2", "Late", "G", "1111111", {23})},
                                      DateTime::of(2025, 12, 31, 12, 0, 0));
    populate_tree(view_, runtimes);
    const std::vector<std::string> chronological = column("Start");
    // Compared as text, "04.01.2026" would come before "29.12.2025", so a sort on the displayed
    // string fails with this week.
    ASSERT_EQ(chronological.front(), "29.12.2025 06:00:00");
    ASSERT_EQ(chronological.back(), "04.01.2026 23:00:00");

    const std::vector<std::string> reversed(chronological.rbegin(), chronological.rend());
    // The filled list is already chronological, so the first click ascends without moving a row.
    click_heading("Start");
    EXPECT_EQ(column("Start"), chronological);
    click_heading("Start");
    EXPECT_EQ(column("Start"), reversed);
    // Across a refill: the same order, and the next click ascends.
    populate_tree(view_, runtimes, "All", false, "early");
    // The third click ascends again, now over the 7 "Early" rows. The next refill, with all 14
    // starts, keeps that order, and the fourth click reverses it.
    click_heading("Start");
    EXPECT_EQ(column("Start").front(), "29.12.2025 06:00:00");
    EXPECT_EQ(column("Start").back(), "04.01.2026 06:00:00");
    populate_tree(view_, runtimes);
    EXPECT_EQ(column("Start"), chronological);
    click_heading("Start");
    EXPECT_EQ(column("Start"), reversed);
}

TEST_F(TreeTest, GroupAndEventSortByCodePointWithEqualTextsInListOrder) {
    // The mask "1000001" starts event 1 on Saturday 11 and on Sunday 12 January: two rows with
    // equal name and group, which show how ties are ordered.
    const RunTimeList runtimes =
        week({event_at("1", "b", "Zeta", "1000001", {6}), event_at("2", "\u00E9", "alpha", kMonday, {7}),
              event_at("3", "B", "", kMonday, {8}), event_at("4", "a", "Alpha", kMonday, {9})});
    populate_tree(view_, runtimes);
    // Run-time order: é (Mon 07), B (Mon 08), a (Mon 09), b (Sat 06), b (Sun 06).
    ASSERT_EQ(column("Event"), (std::vector<std::string>{"\u00E9", "B", "a", "b", "b"}));

    // Code points decide: B (U+0042), a (U+0061), b (U+0062), é (U+00E9). A sort that ignored case
    // would put "a" first.
    click_heading("Event");
    EXPECT_EQ(column("Event"), (std::vector<std::string>{"B", "a", "b", "b", "\u00E9"}));
    EXPECT_EQ(column("Start")[2], "11.01.2025 06:00:00");  // the earlier "b" row first
    // The order becomes é, b (Sunday), b (Saturday), a, B, so the later of the two equal rows now
    // comes first.
    click_heading("Event");
    // Descending reverses the whole order, ties included.
    EXPECT_EQ(column("Start")[1], "12.01.2025 06:00:00");
    EXPECT_EQ(column("Start")[2], "11.01.2025 06:00:00");

    // The empty group of "B" sorts first, and capitals come before small letters, so "alpha" ends
    // up after "Zeta".
    click_heading("Group");
    EXPECT_EQ(column("Group"), (std::vector<std::string>{"", "Alpha", "Zeta", "Zeta", "alpha"}));
    populate_tree(view_, runtimes);  // a refill keeps the sort
    EXPECT_EQ(column("Group"), (std::vector<std::string>{"", "Alpha", "Zeta", "Zeta", "alpha"}));
    click_heading("Group");
    EXPECT_EQ(column("Group"), (std::vector<std::string>{"alpha", "Zeta", "Zeta", "Alpha", ""}));
    // The two clicks on Group in between do not count towards Event's direction.
    click_heading("Event");  // its third click: ascending again
    EXPECT_EQ(column("Event"), (std::vector<std::string>{"B", "a", "b", "b", "\u00E9"}));
}

}  // namespace
}  // namespace tallomar
