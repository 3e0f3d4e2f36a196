// The Public Calendar tab through a real Tk interpreter: suggestions, rows,
// search and views, the editor and its delayed apply, the live preview, the
// colour rules, saving, the export folder and publishing; and the tab inside
// the main window on the demo schedule.
#include "gui/public_calendar/public_calendar_tab.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "gui/gui.h"
#include "source/database.h"
#include "support/event_builder.h"
#include "support/recording_opener.h"
#include "support/platform_text.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "util/errors.h"
#include "util/file_io.h"

namespace tallomar {
namespace {

namespace fs = std::filesystem;
using testing::native_path;
using testing::RecordingOpener;
using testing::ScopedWorkingDirectory;
using testing::TempDir;
using tk::Obj;

// Monday of the week the tests show.
const DateTime kMonday = DateTime::of(2025, 1, 6);
const DateTime kNow = DateTime::of(2025, 1, 8, 12, 0, 0);

// The start on the given day of the week (0 = Monday) at the given time.
DateTime on(int day, int hour, int minute = 0, int second = 0) {
    return kMonday.add_days(day).at_time(hour, minute, second);
}

EventPtr event(std::string id, std::string name, std::string group = "") {
    Event e;
    e.id = std::move(id);
    e.name = std::move(name);
    e.group = std::move(group);
    e.enabled = true;
    return testing::share(std::move(e));
}

// Run times of one event at the given starts, each an hour long.
void add_runs(RunTimeList& list, const EventPtr& e, std::initializer_list<DateTime> starts) {
    for (const DateTime& start : starts) list.push_back(std::make_shared<RunTime>(e, start, start.add_seconds(3600)));
}

// Hourly starts from `first` for `count` hours.
void add_hourly(RunTimeList& list, const EventPtr& e, DateTime first, int count) {
    for (int i = 0; i < count; ++i) add_runs(list, e, {first.add_seconds(3600L * i)});
}

std::string selection_file(const std::string& programs) {
    return "{\"version\": 1, \"programs\": [" + programs + "]}";
}

// ---- Suggestions

struct SuggestionCase {
    const char* what;
    std::vector<DateTime> starts;
    bool suggested;
};

TEST(PublicCalendarSuggestions, HourlyChainsOfOneDay) {
    std::vector<DateTime> all_day;
    for (int h = 0; h < 24; ++h) all_day.push_back(on(1, h));
    std::vector<DateTime> seventeen(all_day.begin() + 6, all_day.begin() + 23);
    std::vector<DateTime> eighteen(all_day.begin() + 6, all_day.begin() + 24);
    std::vector<DateTime> all_week;
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h) all_week.push_back(on(d, h));
    std::vector<DateTime> long_and_short = all_day;
    for (int h : {6, 7}) long_and_short.push_back(on(3, h));

    const std::vector<SuggestionCase> cases = {
        {"06:00 07:00 08:00", {on(1, 6), on(1, 7), on(1, 8)}, true},
        {"given out of order", {on(1, 8), on(1, 6), on(1, 7)}, true},
        {"06:00 08:00 10:00", {on(1, 6), on(1, 8), on(1, 10)}, false},
        {"06:30 07:30", {on(1, 6, 30), on(1, 7, 30)}, false},
        {"10:00 10:30 11:00", {on(1, 10), on(1, 10, 30), on(1, 11)}, false},
        {"09:00 09:55", {on(1, 9), on(1, 9, 55)}, false},
        {"09:00:00 10:00:45", {on(1, 9, 0, 0), on(1, 10, 0, 45)}, true},
        {"10:00:30 11:00:00", {on(1, 10, 0, 30), on(1, 11)}, true},
        {"Monday 23:00, Tuesday 00:00", {on(0, 23), on(1, 0)}, false},
        {"one start", {on(1, 6)}, false},
        {"two at 06:00, then 07:00", {on(1, 6), on(1, 6), on(1, 7)}, true},
        {"17 hourly starts", seventeen, true},
        {"18 hourly starts", eighteen, false},
        {"every hour of a day", all_day, false},
        {"every hour of the week", all_week, false},
        {"every hour on Tuesday, 06:00 07:00 on Thursday", long_and_short, true},
    };
    for (const SuggestionCase& c : cases) {
        const EventPtr e = event("e", "E");
        RunTimeList runtimes;
        for (const DateTime& start : c.starts) add_runs(runtimes, e, {start});
        const auto suggested = _detect_program_candidates(runtimes, PublicCalendarConfig());
        EXPECT_EQ(suggested.count("e") == 1, c.suggested) << c.what;
    }
}

// Run times are grouped by the event's id, not by the event record.
TEST(PublicCalendarSuggestions, TwoEventsWithOneIdMakeOneChain) {
    RunTimeList runtimes;
    add_runs(runtimes, event("twin", "Early"), {on(1, 6)});
    add_runs(runtimes, event("twin", "Late"), {on(1, 7)});
    add_runs(runtimes, event("other", "Other"), {on(1, 8)});
    EXPECT_EQ(_detect_program_candidates(runtimes, PublicCalendarConfig()), (std::set<std::string>{"twin"}));
}

TEST(PublicCalendarSuggestions, SavedEntriesAndRunTimesWithoutAnId) {
    TempDir dir;
    const std::string file = dir.write("selection.json", selection_file(R"(
        {"event_id": "on", "public_name": "On", "enabled": true},
        {"event_id": "off", "public_name": "Off", "enabled": false})"));
    PublicCalendarConfig config(file);
    config.load();
    RunTimeList runtimes;
    add_runs(runtimes, event("", "No id"), {on(1, 6), on(1, 7)});
    runtimes.push_back(std::make_shared<RunTime>(nullptr, on(1, 6), on(1, 7)));
    runtimes.push_back(std::make_shared<RunTime>(nullptr, on(1, 7), on(1, 8)));
    EXPECT_EQ(_detect_program_candidates(runtimes, config), (std::set<std::string>{"on"}));
}

// ---- Colour rules

TEST(PublicCalendarColors, ContrastRule) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"#8C8C8C", "#000000"},  // brightness exactly 140
        {"#8B8B8B", "#FFFFFF"},  // 139
        {"#4EA3FF", "#000000"},  // 148.073
        {"#4ea3ff", "#000000"},  {"#FFFFFF", "#000000"}, {"#000000", "#FFFFFF"},
        {"x8C8C8C", "#000000"},  // the first character is not looked at
        {"#8C8C8C99", "#000000"},  // nor what follows the seventh
        {"é8C8C8C", "#000000"},  // characters, not bytes
        {"#FFF", "#FFFFFF"},     // a piece missing
        {"#FFFFF", "#000000"},   // the last piece one digit: 0xFF, 0xFF, 0xF
        {"", "#FFFFFF"},         {"red", "#FFFFFF"},      {"#GGGGGG", "#FFFFFF"},
    };
    for (const auto& [color, expected] : cases) EXPECT_EQ(_contrast_color(color), expected) << color;
}

// ---- The tab on its own, in a plain window

class PublicTabTest : public ::testing::Test {
protected:
    PublicTabTest() {
        interp_.call({"wm", "geometry", ".", "1200x700"});
        interp_.call({"ttk::frame", ".tab"});
        interp_.call({"pack", ".tab", "-fill", "both", "-expand", 1});
        settings_ = Settings{};
        settings_.admin_sdl = "Admin.sdl";
        settings_.theme = "radio_zelmora";
        settings_.export_directory = "export";
    }

    PublicCalendarTab& open(EventList events, RunTimeList runtimes) {
        GeneratorSurroundings website{testing::fixed_clock(kNow), &report_, &warnings_, &opener_};
        tab_ = std::make_unique<PublicCalendarTab>(tk::Widget(interp_, ".tab"), std::move(events), std::move(runtimes),
                                                   PUBLIC_CALENDAR_FILE, &settings_,
                                                   PublicTabSurroundings{&dialogs_, website});
        interp_.update();
        return *tab_;
    }

    // Morning (hourly on weekdays), Evening [Shows] (Monday 20:00-22:00), a
    // talk without hourly starts, and News [Info] every hour around the clock.
    PublicCalendarTab& open_station() {
        const EventPtr morning = event("m", "Morning");
        const EventPtr evening = event("e", "Evening", "Shows");
        const EventPtr talk = event("t", "Talk", "Info");
        const EventPtr news = event("n", "News", "Info");
        RunTimeList runtimes;
        for (int d = 0; d < 5; ++d) add_hourly(runtimes, morning, on(d, 6), 3);
        add_hourly(runtimes, evening, on(0, 20), 2);
        add_runs(runtimes, talk, {on(2, 14, 30)});
        add_hourly(runtimes, news, on(0, 0), 24 * 7);
        return open({news, talk, evening, morning}, std::move(runtimes));
    }

    std::string text(std::initializer_list<Obj> words) { return interp_.call(words).text(); }
    std::vector<std::string> texts(std::initializer_list<Obj> words) {
        std::vector<std::string> out;
        for (const Obj& item : interp_.call(words).elements()) out.push_back(item.text());
        return out;
    }
    // A widget's options given by name, as a map.
    std::map<std::string, std::string> info(std::initializer_list<Obj> words) {
        const std::vector<std::string> flat = texts(words);
        std::map<std::string, std::string> out;
        for (std::size_t i = 0; i + 1 < flat.size(); i += 2) out[flat[i]] = flat[i + 1];
        return out;
    }
    std::string cget(const std::string& path, const char* option) { return text({path, "cget", option}); }
    std::string toolbar(const char* name) { return ".tab.content.toolbar." + std::string(name); }

    // The event buttons' texts of the rows on show, top to bottom, as the
    // list's canvas has them.
    std::vector<std::string> visible() {
        const std::string canvas = tab_->canvas().path();
        std::map<double, std::string> shown;
        for (const Obj& item : interp_.call({canvas, "find", "withtag", "row"}).elements()) {
            if (text({canvas, "itemcget", item, "-state"}) == "hidden") continue;
            const double top = interp_.call({canvas, "coords", item}).elements().at(1).to_double();
            EXPECT_EQ(shown.count(top), 0u) << "two rows at " << top;
            shown[top] = cget(text({canvas, "itemcget", item, "-window"}) + ".button", "-text");
        }
        std::vector<std::string> out;
        for (const auto& [top, label] : shown) out.push_back(label);
        return out;
    }
    CandidateRow& row(const std::string& internal_name) {
        for (const auto& r : tab_->rows())
            if (r->internal_name == internal_name) return *r;
        throw std::runtime_error("no row " + internal_name);
    }
    void choose_view(const char* view) {
        interp_.call({"set", tab_->view_var().name(), view});
        interp_.call({"event", "generate", toolbar("view"), "<<ComboboxSelected>>"});
    }
    void search(const std::string& value) { interp_.call({".tab.content.toolbar.search", "delete", 0, "end"});
        interp_.call({".tab.content.toolbar.search", "insert", 0, value}); }
    // A click on a row's check box (runs its command).
    void tick(const std::string& internal_name) { interp_.call({row(internal_name).frame.path() + ".check", "invoke"}); }
    void click(const std::string& internal_name) { interp_.call({row(internal_name).button.path(), "invoke"}); }
    void press(const char* name) { interp_.call({toolbar(name), "invoke"}); }
    // Waits, then runs what became due (timers of the loop).
    void wait_ms(int milliseconds) {
        interp_.call({"after", milliseconds});
        interp_.update();
    }
    std::string description_box() { return text({tab_->description_text().path(), "get", "1.0", "end-1c"}); }

    // The preview as lines: "heading Monday", "card {time}|{name}|{description or -}".
    std::vector<std::string> preview() {
        std::vector<std::string> out;
        for (const Obj& item : interp_.call({"pack", "slaves", tab_->preview_frame().path()}).elements()) {
            const std::string path = item.text();
            const std::string name = path.substr(path.rfind('.') + 1);
            if (name.rfind("day", 0) == 0) {
                out.push_back("heading " + cget(path, "-text"));
            } else if (name == "empty") {
                out.push_back("empty " + cget(path, "-text"));
            } else {
                const std::vector<std::string> lines = texts({"pack", "slaves", path});
                const bool described = std::find(lines.begin(), lines.end(), path + ".description") != lines.end();
                EXPECT_NE(std::find(lines.begin(), lines.end(), path + ".strip") != lines.end(), described) << path;
                out.push_back("card " + cget(path + ".time", "-text") + "|" + cget(path + ".name", "-text") + "|" +
                              (described ? cget(path + ".description", "-text") : "-"));
            }
        }
        return out;
    }
    std::string first_card() {
        for (const Obj& item : interp_.call({"pack", "slaves", tab_->preview_frame().path()}).elements())
            if (item.text().find(".card") != std::string::npos) return item.text();
        return "";
    }

    TempDir dir_;
    ScopedWorkingDirectory cwd_{dir_.path()};
    std::ostringstream errors_, report_, warnings_;
    tk::Interpreter interp_{errors_};
    tk::RecordingDialogs dialogs_;
    RecordingOpener opener_;
    Settings settings_;
    std::unique_ptr<PublicCalendarTab> tab_;
};

const std::string kEmptyPreview = "empty Select one or more programs\nto display the live preview.";

TEST_F(PublicTabTest, Layout) {
    open_station();
    EXPECT_EQ(texts({"pack", "slaves", ".tab.content"}),
              (std::vector<std::string>{".tab.content.toolbar", ".tab.content.instruction", ".tab.content.panes"}));
    EXPECT_EQ(info({"pack", "info", ".tab.content"})["-fill"], "both");
    EXPECT_EQ(info({"pack", "info", ".tab.content.toolbar"})["-padx"], "8");
    EXPECT_EQ(info({"pack", "info", ".tab.content.toolbar"})["-pady"], "8");

    struct Packed {
        const char* name;
        const char* text;
        const char* side;
        const char* padx;
    };
    const std::vector<Packed> toolbar_widgets = {
        {"search_label", "Search:", "left", "0 5"},   {"search", nullptr, "left", "0 12"},
        {"view_label", "View:", "left", "0 5"},       {"view", nullptr, "left", "0 12"},
        {"select_visible", "Select Visible", "left", "2"}, {"clear_visible", "Clear Visible", "left", "2"},
        {"generate", "Generate Website", "right", "2"}, {"open_folder", "Open Export Folder", "right", "2"},
        {"choose_folder", "Choose Export Folder", "right", "2"}, {"save", "Save Settings", "right", "2"},
    };
    std::vector<std::string> order;
    for (const Packed& w : toolbar_widgets) {
        order.push_back(toolbar(w.name));
        auto packed = info({"pack", "info", toolbar(w.name)});
        EXPECT_EQ(packed["-side"], w.side) << w.name;
        EXPECT_EQ(packed["-padx"], w.padx) << w.name;
        if (w.text) {
            EXPECT_EQ(cget(toolbar(w.name), "-text"), w.text) << w.name;
        }
    }
    EXPECT_EQ(texts({"pack", "slaves", ".tab.content.toolbar"}), order);
    EXPECT_EQ(cget(toolbar("search"), "-width"), "26");
    EXPECT_EQ(cget(toolbar("view"), "-width"), "20");
    EXPECT_EQ(cget(toolbar("view"), "-state"), "readonly");
    EXPECT_EQ(texts({toolbar("view"), "cget", "-values"}),
              (std::vector<std::string>{"Suggested Programs", "Selected Programs", "All Events"}));
    EXPECT_EQ(text({toolbar("view"), "get"}), "Suggested Programs");
    EXPECT_EQ(text({toolbar("search"), "get"}), "");

    EXPECT_EQ(cget(".tab.content.instruction", "-text"),
              "First, tick the box in the Publish column for each program you want to include. Edit its public "
              "details, then click Save Settings. Finally, click Generate Website to create the updated public "
              "calendar.");
    EXPECT_EQ(info({"pack", "info", ".tab.content.instruction"})["-pady"], "0 6");
    EXPECT_EQ(text({".tab.content.panes", "cget", "-orient"}), "horizontal");
    EXPECT_EQ(text({".tab.content.panes", "pane", 0, "-weight"}), "1");
    EXPECT_EQ(text({".tab.content.panes", "pane", 1, "-weight"}), "2");

    EXPECT_EQ(cget(".tab.content.panes.programs.header.publish", "-text"), "Publish");
    EXPECT_EQ(cget(".tab.content.panes.programs.header.publish", "-width"), "9");
    EXPECT_EQ(cget(".tab.content.panes.programs.header.event", "-text"), "RadioBOSS Event");
    EXPECT_EQ(cget(tab_->canvas().path(), "-highlightthickness"), "0");

    const std::string editor = ".tab.content.panes.right.editor";
    EXPECT_EQ(cget(editor, "-text"), "Public Program Editor");
    EXPECT_EQ(info({"grid", "info", tab_->editor_name_entry().path()})["-sticky"], "ew");
    EXPECT_EQ(cget(tab_->description_text().path(), "-height"), "4");
    EXPECT_EQ(cget(tab_->description_text().path(), "-wrap"), "word");
    EXPECT_EQ(info({"grid", "info", editor + ".description_label"})["-sticky"], "nw");
    const std::string color = tab_->editor_color_button().path();
    EXPECT_EQ(text({"winfo", "class", color}), "Button");
    EXPECT_EQ(cget(color, "-width"), "12");
    EXPECT_EQ(cget(color, "-relief"), "groove");
    EXPECT_EQ(cget(editor + ".color_frame.apply", "-text"), "Apply");

    EXPECT_EQ(cget(".tab.content.panes.right.preview", "-text"), "Live Preview");
    EXPECT_EQ(cget(tab_->preview_canvas().path(), "-background"), "#111827");
    EXPECT_EQ(cget(tab_->preview_frame().path(), "-background"), "#111827");
}

TEST_F(PublicTabTest, RowsInCandidateOrderWithGroupsAndFirstSuggestedRowInTheEditor) {
    dir_.write("public_calendar.json", selection_file(R"(
        {"event_id": "e", "public_name": "Evening Live", "description": "Talk and music", "color": "#224466"})"));
    PublicCalendarTab& tab = open_station();
    ASSERT_EQ(tab.rows().size(), 4u);
    choose_view("All Events");
    EXPECT_EQ(visible(), (std::vector<std::string>{"Evening  [Shows]", "Morning", "News  [Info]", "Talk  [Info]"}));
    choose_view("Suggested Programs");
    // News starts every hour around the clock, Talk only once.
    EXPECT_EQ(visible(), (std::vector<std::string>{"Evening  [Shows]", "Morning"}));

    ASSERT_EQ(tab.current_row(), &row("Evening"));
    EXPECT_EQ(tab.editor_name_var().get(), "Evening Live");
    EXPECT_EQ(description_box(), "Talk and music");
    EXPECT_EQ(tab.editor_color_var().get(), "#224466");
    EXPECT_EQ(cget(tab.editor_color_button().path(), "-text"), "#224466");
    EXPECT_EQ(cget(tab.editor_color_button().path(), "-state"), "normal");
    EXPECT_TRUE(row("Evening").selected_var.get());
    EXPECT_FALSE(row("Morning").selected_var.get());
    EXPECT_EQ(row("Morning").public_name, "Morning");
    EXPECT_EQ(row("Morning").color, "#4EA3FF");  // no entry: the default colour
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(PublicTabTest, DuplicateIdsGiveOneRowAndEventsWithoutAnIdNone) {
    PublicCalendarTab& tab = open({event("1", "First"), event("1", "Second"), event("", "Nameless")}, {});
    ASSERT_EQ(tab.rows().size(), 1u);
    EXPECT_EQ(tab.rows()[0]->internal_name, "First");
}

TEST_F(PublicTabTest, NothingToShowLeavesTheEditorDisabled) {
    for (const EventList& events : {EventList{}, EventList{event("1", "Not suggested")}}) {
        PublicCalendarTab& tab = open(events, {});
        EXPECT_EQ(visible(), std::vector<std::string>{});
        EXPECT_EQ(tab.current_row(), nullptr);
        for (const tk::Widget* w : {&tab.editor_name_entry(), &tab.description_text(), &tab.editor_color_button()})
            EXPECT_EQ(cget(w->path(), "-state"), "disabled") << w->path();
        EXPECT_EQ(preview(), std::vector<std::string>{kEmptyPreview});
        interp_.call({".tab.content.panes.right.editor.color_frame.apply", "invoke"});  // nothing to apply
        EXPECT_FALSE(tab.preview_pending());
        tab_.reset();
        interp_.call({"destroy", ".tab.content"});
    }
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(PublicTabTest, SearchAndViews) {
    dir_.write("public_calendar.json", selection_file(R"({"event_id": "t", "public_name": "Coffee Talk"})"));
    const EventPtr greek = event("g", "ΟΔΟΣ Radio");
    PublicCalendarTab& tab = open({event("m", "Morning Show", "News"), event("t", "Talk", "Info"),
                                   event("n", "Newsroom", "Info"), greek},
                                  {});
    choose_view("All Events");
    struct Case {
        std::string search;
        std::vector<std::string> shown;
    };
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
    search("");
    choose_view("Selected Programs");
    EXPECT_EQ(visible(), std::vector<std::string>{"Talk  [Info]"});
    choose_view("Suggested Programs");  // only by the saved entry: there are no run times
    EXPECT_EQ(visible(), std::vector<std::string>{"Talk  [Info]"});
    search("morning");
    EXPECT_EQ(visible(), std::vector<std::string>{});
    EXPECT_EQ(tab.current_row(), &row("Talk"));  // hidden, still in the editor
}

TEST_F(PublicTabTest, SearchesReShowTheRowsBuiltOnce) {
    PublicCalendarTab& tab = open_station();
    choose_view("All Events");
    const std::vector<std::string> children = texts({"winfo", "children", tab.canvas().path()});
    const std::string first_button = tab.rows()[0]->button.path();
    // Every row on show is as wide as the widest of them.
    const auto widths = [&] {
        std::set<std::string> item_widths;
        long widest = 0;
        for (const auto& row : tab.rows()) {
            if (text({tab.canvas().path(), "itemcget", row->item, "-state"}) == "hidden") continue;
            item_widths.insert(text({tab.canvas().path(), "itemcget", row->item, "-width"}));
            widest = std::max<long>(widest, interp_.call({"winfo", "reqwidth", row->frame.path()}).to_int());
        }
        EXPECT_EQ(item_widths.size(), 1u);
        EXPECT_EQ(*item_widths.begin(), std::to_string(widest));
        return widest;
    };
    const long all_widest = widths();
    for (const char* s : {"n", "ne", "new", "", "zzz", "e"}) search(s);
    EXPECT_EQ(texts({"winfo", "children", tab.canvas().path()}), children);
    EXPECT_EQ(tab.rows()[0]->button.path(), first_button);
    EXPECT_EQ(visible(), (std::vector<std::string>{"Evening  [Shows]", "News  [Info]"}));
    EXPECT_EQ(widths(), all_widest);
    search("new");
    EXPECT_EQ(visible(), std::vector<std::string>{"News  [Info]"});
    EXPECT_LT(widths(), all_widest);
}

TEST_F(PublicTabTest, SelectAndClearVisibleAndUntickingInSelectedPrograms) {
    PublicCalendarTab& tab = open_station();
    EXPECT_EQ(preview(), std::vector<std::string>{kEmptyPreview});
    press("select_visible");
    EXPECT_TRUE(row("Evening").selected_var.get());
    EXPECT_TRUE(row("Morning").selected_var.get());
    EXPECT_FALSE(row("News").selected_var.get());
    EXPECT_EQ(visible(), (std::vector<std::string>{"Evening  [Shows]", "Morning"}));  // they stay
    EXPECT_EQ(preview().size(), 11u);  // Monday with two cards, then four days with one

    choose_view("Selected Programs");
    EXPECT_EQ(visible(), (std::vector<std::string>{"Evening  [Shows]", "Morning"}));
    tick("Evening");  // untick
    EXPECT_FALSE(row("Evening").selected_var.get());
    EXPECT_EQ(visible(), std::vector<std::string>{"Morning"});
    EXPECT_EQ(preview().front(), "heading Monday");
    EXPECT_EQ(preview()[1], "card 06:00 – 09:00|Morning|-");

    press("clear_visible");
    EXPECT_EQ(visible(), std::vector<std::string>{});
    EXPECT_FALSE(row("Morning").selected_var.get());
    EXPECT_EQ(preview(), std::vector<std::string>{kEmptyPreview});
    EXPECT_EQ(tab.current_row(), &row("Evening"));
}

TEST_F(PublicTabTest, ApplyRulesOfTheEditor) {
    PublicCalendarTab& tab = open_station();
    ASSERT_EQ(tab.current_row(), &row("Evening"));
    tick("Evening");
    const std::string entry = tab.editor_name_entry().path();
    const std::string box = tab.description_text().path();

    interp_.call({entry, "delete", 0, "end"});
    interp_.call({box, "delete", "1.0", "end"});
    interp_.call({box, "insert", "1.0", "\n  Line one\n\nLine two \t\n\n"});
    interp_.call({"set", tab.editor_color_var().name(), "   "});
    interp_.call({".tab.content.panes.right.editor.color_frame.apply", "invoke"});
    EXPECT_EQ(row("Evening").public_name, "Evening");  // the internal name
    EXPECT_EQ(tab.editor_name_var().get(), "");      // while the field stays empty
    EXPECT_EQ(row("Evening").description, "Line one\n\nLine two");
    EXPECT_EQ(row("Evening").color, "#4EA3FF");
    EXPECT_EQ(preview()[1], "card 20:00 – 22:00|Evening|Line one\n\nLine two");

    interp_.call({entry, "insert", 0, "  Evening Live  "});
    interp_.call({".tab.content.panes.right.editor.color_frame.apply", "invoke"});
    EXPECT_EQ(row("Evening").public_name, "Evening Live");
    EXPECT_EQ(preview()[1], "card 20:00 – 22:00|Evening Live|Line one\n\nLine two");

    // Selecting another row stores the editor into the row it leaves.
    interp_.call({box, "delete", "1.0", "end"});
    interp_.call({box, "insert", "1.0", "Changed"});
    click("Morning");
    EXPECT_EQ(row("Evening").description, "Changed");
    EXPECT_EQ(tab.current_row(), &row("Morning"));
    EXPECT_EQ(tab.editor_name_var().get(), "Morning");
    EXPECT_EQ(description_box(), "");
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(PublicTabTest, SearchFindsANewNameOnceItIsApplied) {
    PublicCalendarTab& tab = open_station();
    choose_view("All Events");
    interp_.call({tab.editor_name_entry().path(), "insert", "end", " Jazz"});
    search("jazz");
    EXPECT_EQ(visible(), std::vector<std::string>{});
    wait_ms(300);
    EXPECT_EQ(row("Evening").public_name, "Evening Jazz");
    EXPECT_EQ(visible(), std::vector<std::string>{"Evening  [Shows]"});
}

TEST_F(PublicTabTest, QuickKeystrokesStoreTheNameOnce250MillisecondsAfterTheLast) {
    PublicCalendarTab& tab = open_station();
    const std::string entry = tab.editor_name_entry().path();
    // Any delayed apply of the start-up selection has run.
    wait_ms(300);
    ASSERT_FALSE(tab.preview_pending());
    for (const char* key : {"X", "Y", "Z"}) interp_.call({entry, "insert", "end", key});
    interp_.update();
    EXPECT_TRUE(tab.preview_pending());
    EXPECT_EQ(row("Evening").public_name, "Evening");  // not yet
    wait_ms(300);
    EXPECT_EQ(row("Evening").public_name, "EveningXYZ");
    EXPECT_FALSE(tab.preview_pending());

    // No earlier timer is left to store the description on its own.
    interp_.call({tab.description_text().path(), "insert", "end", "Typed later"});
    wait_ms(300);
    EXPECT_EQ(row("Evening").description, "");

    // Restarting after a timer that has run is harmless.
    interp_.call({entry, "insert", "end", "!"});
    wait_ms(300);
    EXPECT_EQ(row("Evening").public_name, "EveningXYZ!");
    EXPECT_EQ(row("Evening").description, "Typed later");
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(PublicTabTest, EmptiedNameTakesTheInternalNameAfterTheDelay) {
    PublicCalendarTab& tab = open_station();
    interp_.call({tab.editor_name_entry().path(), "delete", 0, "end"});
    wait_ms(300);
    EXPECT_EQ(row("Evening").public_name, "Evening");
    EXPECT_EQ(tab.editor_name_var().get(), "");
}

TEST_F(PublicTabTest, APendingApplyDoesNothingOnceTheWindowIsClosedOrTheTabGone) {
    PublicCalendarTab& tab = open_station();
    interp_.call({tab.editor_name_entry().path(), "insert", "end", "X"});
    ASSERT_TRUE(tab.preview_pending());
    CandidateRow* evening = &row("Evening");
    interp_.call({"destroy", "."});
    wait_ms(300);
    EXPECT_EQ(evening->public_name, "Evening");
    EXPECT_EQ(errors_.str(), "");

    tk::Interpreter other(errors_);
    other.call({"ttk::frame", ".tab"});
    {
        PublicCalendarTab gone(tk::Widget(other, ".tab"), {event("1", "One")}, {}, PUBLIC_CALENDAR_FILE, &settings_,
                               PublicTabSurroundings{&dialogs_, {}});
        gone.select_row(*gone.rows().at(0));
        other.call({gone.editor_name_entry().path(), "insert", "end", "X"});
        ASSERT_TRUE(gone.preview_pending());
    }
    other.call({"after", 300});
    other.update();
    other.call({"destroy", ".tab"});
    EXPECT_EQ(errors_.str(), "");
}


TEST_F(PublicTabTest, PreviewDaysCardsAndTimeLines) {
    dir_.write("public_calendar.json", selection_file(R"(
        {"event_id": "night", "public_name": "Night", "description": "Till six", "color": "#8C8C8C"},
        {"event_id": "late", "public_name": "Late", "color": "#8B8B8B"},
        {"event_id": "single", "public_name": "Single", "color": ""},
        {"event_id": "absent", "public_name": "Absent"})"));
    const EventPtr night = event("night", "Night internal");
    const EventPtr late = event("late", "Late internal");
    const EventPtr single = event("single", "Single internal");
    RunTimeList runtimes;
    add_hourly(runtimes, night, on(0, 22), 8);  // Monday 22:00 to Tuesday 06:00
    add_hourly(runtimes, late, on(3, 20), 4);   // Thursday 20:00 to Friday 00:00
    add_runs(runtimes, single, {on(1, 14)});
    open({night, late, single, event("absent", "Absent internal")}, std::move(runtimes));
    EXPECT_EQ(preview(), (std::vector<std::string>{
                             "heading Monday",
                             "card 22:00 – 06:00|Night|Till six",
                             "heading Tuesday",
                             "card 14:00 – 15:00|Single|-",
                             "heading Thursday",
                             "card 20:00 – 00:00|Late|-",
                         }));

    // Fonts, colours and places of headings, cards and their lines.
    const std::string frame = tab_->preview_frame().path();
    const std::string heading = frame + ".day0";
    EXPECT_EQ(cget(heading, "-font"), "{Segoe UI} 15 bold");
    EXPECT_EQ(cget(heading, "-foreground"), "white");
    EXPECT_EQ(cget(heading, "-background"), "#111827");
    EXPECT_EQ(cget(heading, "-anchor"), "w");
    EXPECT_EQ(info({"pack", "info", heading})["-pady"], "12 6");
    struct Card {
        std::string path;
        const char* background;
        const char* foreground;
    };
    const std::vector<Card> cards = {{frame + ".card0", "#8C8C8C", "#000000"},
                                     {frame + ".card1", "#4EA3FF", "#000000"},  // an empty colour
                                     {frame + ".card2", "#8B8B8B", "#FFFFFF"}};
    for (const Card& card : cards) {
        EXPECT_EQ(cget(card.path, "-background"), card.background) << card.path;
        EXPECT_EQ(cget(card.path, "-relief"), "solid");
        EXPECT_EQ(cget(card.path, "-borderwidth"), "1");
        EXPECT_EQ(info({"pack", "info", card.path})["-padx"], "12");
        EXPECT_EQ(info({"pack", "info", card.path})["-pady"], "4");
        for (const char* line : {".time", ".name"}) {
            EXPECT_EQ(cget(card.path + line, "-background"), card.background) << card.path << line;
            EXPECT_EQ(cget(card.path + line, "-foreground"), card.foreground) << card.path << line;
            EXPECT_EQ(cget(card.path + line, "-anchor"), "w");
        }
    }
    EXPECT_EQ(cget(frame + ".card0.time", "-font"), "{Segoe UI} 9");
    EXPECT_EQ(info({"pack", "info", frame + ".card0.time"})["-pady"], "8 2");
    EXPECT_EQ(cget(frame + ".card0.name", "-font"), "{Segoe UI} 12 bold");
    EXPECT_EQ(cget(frame + ".card0.description", "-wraplength"), "500");
    EXPECT_EQ(cget(frame + ".card0.description", "-justify"), "left");
    EXPECT_EQ(cget(frame + ".card0.description", "-foreground"), "#000000");
    EXPECT_EQ(info({"pack", "info", frame + ".card0.description"})["-pady"], "0 8");
    EXPECT_EQ(cget(frame + ".card1.strip", "-height"), "6");
    EXPECT_EQ(cget(frame + ".card1.strip", "-background"), "#4EA3FF");

    // Unticking and ticking again, in any order, gives the same preview.
    const std::vector<std::string> full = preview();
    for (const char* name : {"Night internal", "Single internal", "Late internal"}) tick(name);
    EXPECT_EQ(preview(), std::vector<std::string>{kEmptyPreview});
    for (const char* name : {"Single internal", "Late internal", "Night internal"}) tick(name);
    EXPECT_EQ(preview(), full);
    tick("Single internal");
    EXPECT_EQ(preview(), (std::vector<std::string>{"heading Monday", "card 22:00 – 06:00|Night|Till six",
                                                   "heading Thursday", "card 20:00 – 00:00|Late|-"}));
    tick("Single internal");
    EXPECT_EQ(preview(), full);
}

TEST_F(PublicTabTest, EventStartedEveryHourAllWeekIsOneCardUnderMonday) {
    dir_.write("public_calendar.json", selection_file(R"({"event_id": "r", "public_name": "Rotation"})"));
    const EventPtr rotation = event("r", "Rotation");
    RunTimeList runtimes;
    add_hourly(runtimes, rotation, on(0, 0), 24 * 7);
    open({rotation}, std::move(runtimes));
    EXPECT_EQ(preview(), (std::vector<std::string>{"heading Monday", "card 00:00 – 00:00|Rotation|-"}));
}

TEST_F(PublicTabTest, EmptyPreviewTextAndATickedEventWithoutRunTimes) {
    dir_.write("public_calendar.json", selection_file(R"({"event_id": "a", "public_name": "Absent"})"));
    open({event("a", "Absent")}, {});
    EXPECT_EQ(preview(), std::vector<std::string>{kEmptyPreview});
    const std::string label = tab_->preview_frame().path() + ".empty";
    EXPECT_EQ(cget(label, "-background"), "#111827");
    EXPECT_EQ(cget(label, "-foreground"), "#D1D5DB");
    EXPECT_EQ(cget(label, "-font"), "{Segoe UI} 12");
    EXPECT_EQ(cget(label, "-justify"), "center");
    EXPECT_EQ(info({"pack", "info", label})["-padx"], "20");
    EXPECT_EQ(info({"pack", "info", label})["-pady"], "30");
}

TEST_F(PublicTabTest, UnreadableColoursArePaintedInTheDefaultColour) {
    dir_.write("public_calendar.json", selection_file(R"(
        {"event_id": "a", "public_name": "Named", "color": "red"},
        {"event_id": "b", "public_name": "Prefixed", "color": "x8B8B8B"})"));
    const EventPtr a = event("a", "A");
    const EventPtr b = event("b", "B");
    RunTimeList runtimes;
    add_hourly(runtimes, a, on(0, 6), 2);
    add_hourly(runtimes, b, on(0, 9), 2);
    PublicCalendarTab& tab = open({a, b}, std::move(runtimes));
    const std::string frame = tab.preview_frame().path();
    EXPECT_EQ(cget(frame + ".card0", "-background"), "#4EA3FF");
    EXPECT_EQ(cget(frame + ".card0.name", "-foreground"), "#FFFFFF");  // "red" cannot be read
    EXPECT_EQ(cget(frame + ".card1", "-background"), "#4EA3FF");
    EXPECT_EQ(cget(frame + ".card1.name", "-foreground"), "#FFFFFF");  // 8B8B8B read: brightness 139

    const std::string button = tab.editor_color_button().path();
    ASSERT_EQ(tab.current_row(), &row("A"));
    EXPECT_EQ(cget(button, "-text"), "red");
    EXPECT_EQ(cget(button, "-background"), "#4EA3FF");
    EXPECT_EQ(cget(button, "-foreground"), "white");
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(PublicTabTest, ButtonColourRule) {
    open_station();
    const tk::Widget& button = tab_->editor_color_button();
    struct Case {
        const char* color;
        const char* background;
        const char* foreground;
        const char* active_background;  // nullptr: as before
    };
    const std::vector<Case> cases = {
        {"#4ea3ff", "#4EA3FF", "black", "#4EA3FF"},
        {"#8C8C8C", "#8C8C8C", "black", "#8C8C8C"},
        {"#8b8b8b", "#8B8B8B", "white", "#8B8B8B"},
        {"x8C8C8C", "#4EA3FF", "black", "#4EA3FF"},  // read, but no colour text of its own
        {"red", "#4EA3FF", "white", nullptr},
        {"", "#4EA3FF", "white", nullptr},
    };
    for (const Case& c : cases) {
        PublicCalendarTab::_apply_button_color(button, "#123456");
        PublicCalendarTab::_apply_button_color(button, c.color);
        EXPECT_EQ(cget(button.path(), "-background"), c.background) << c.color;
        EXPECT_EQ(cget(button.path(), "-foreground"), c.foreground) << c.color;
        const std::string active = c.active_background ? c.active_background : "#123456";
        EXPECT_EQ(cget(button.path(), "-activebackground"), active) << c.color;
        EXPECT_EQ(cget(button.path(), "-activeforeground"), c.active_background ? c.foreground : "white") << c.color;
    }
}

TEST_F(PublicTabTest, ColourChooser) {
    PublicCalendarTab& tab = open_station();
    tick("Evening");
    const std::string button = tab.editor_color_button().path();
    dialogs_.answers = {std::nullopt, std::string("#a1b2c3")};
    interp_.call({button, "invoke"});  // cancelled
    EXPECT_EQ(dialogs_.calls.back(),
              (tk::RecordingDialogs::Call{"color", "Choose Public Calendar Color", "#4EA3FF"}));
    EXPECT_EQ(tab.editor_color_var().get(), "#4EA3FF");

    interp_.call({button, "invoke"});
    EXPECT_EQ(tab.editor_color_var().get(), "#A1B2C3");
    EXPECT_EQ(cget(button, "-text"), "#A1B2C3");
    EXPECT_EQ(cget(button, "-background"), "#A1B2C3");
    EXPECT_EQ(cget(button, "-foreground"), "black");
    EXPECT_EQ(row("Evening").color, "#A1B2C3");
    EXPECT_EQ(cget(first_card(), "-background"), "#A1B2C3");  // the preview at once
    EXPECT_EQ(dialogs_.calls.size(), 2u);
}

TEST_F(PublicTabTest, ThemeColoursTheListAndTheDescriptionBox) {
    PublicCalendarTab& tab = open_station();
    for (const ThemeEntry& entry : THEMES) {
        tab.apply_theme(entry.theme);
        const Theme& t = entry.theme;
        EXPECT_EQ(cget(tab.canvas().path(), "-background"), t.background);
        const std::map<std::string, std::string_view> box = {
            {"-background", t.input},          {"-foreground", t.text},         {"-insertbackground", t.text},
            {"-selectbackground", t.selection}, {"-selectforeground", t.text},  {"-highlightbackground", t.border},
            {"-highlightcolor", t.accent}};
        for (const auto& [option, value] : box) EXPECT_EQ(cget(tab.description_text().path(), option.c_str()), value);
        EXPECT_EQ(cget(tab.preview_canvas().path(), "-background"), "#111827");
    }
}

TEST_F(PublicTabTest, WheelScrollsTheListWhileItIsOnShow) {
    EventList events;
    for (int i = 0; i < 60; ++i) events.push_back(event(std::to_string(100 + i), "Event " + std::to_string(100 + i)));
    PublicCalendarTab& tab = open(events, {});
    choose_view("All Events");
    interp_.update();
    const std::string canvas = tab.canvas().path();
    const auto top = [&] { return interp_.call({canvas, "canvasy", 0}).to_double(); };
    const auto wheel = [&](const std::string& path, int delta) {
        interp_.call({"event", "generate", path, "<MouseWheel>", "-delta", delta});
    };
    ASSERT_EQ(top(), 0.0);
    wheel(canvas, -120);
    const double unit = top();  // a tenth of the visible height, in whole pixels
    EXPECT_GT(unit, 0.0);
    wheel(tab.preview_canvas().path(), -240);  // anywhere in the window
    EXPECT_NEAR(top(), 3 * unit, 1.5);
    wheel(canvas, 119);  // less than a notch
    wheel(canvas, -60);
    EXPECT_NEAR(top(), 3 * unit, 1.5);
    wheel(canvas, 120);
    EXPECT_NEAR(top(), 2 * unit, 1.5);
    interp_.call({"event", "generate", tab.description_text().path(), "<ButtonPress>", "-button", 4});
    EXPECT_NEAR(top(), unit, 1.5);
    interp_.call({"event", "generate", canvas, "<ButtonPress>", "-button", 5});
    EXPECT_NEAR(top(), 2 * unit, 1.5);

    interp_.call({"pack", "forget", ".tab"});  // another tab on show
    interp_.update();
    wheel(".", -120);
    interp_.call({"event", "generate", ".", "<ButtonPress>", "-button", 5});
    EXPECT_NEAR(top(), 2 * unit, 1.5);
    EXPECT_EQ(errors_.str(), "");
}

// Far more rows than a window system can hold in one window (X11 counts
// window sizes and places in 16 bits): the last rows still show in place.
TEST_F(PublicTabTest, LongListScrollsToItsLastRow) {
    EventList events;
    for (int i = 0; i < 1200; ++i) events.push_back(event(std::to_string(10000 + i), "Event " + std::to_string(10000 + i)));
    PublicCalendarTab& tab = open(events, {});
    choose_view("All Events");
    const std::string canvas = tab.canvas().path();
    interp_.call({canvas, "yview", "moveto", 1.0});
    interp_.update();
    const std::string last = tab.rows().back()->frame.path();
    ASSERT_EQ(text({"winfo", "ismapped", last}), "1");
    const long canvas_top = interp_.call({"winfo", "rooty", canvas}).to_int();
    const long canvas_bottom = canvas_top + interp_.call({"winfo", "height", canvas}).to_int();
    const long row_top = interp_.call({"winfo", "rooty", last}).to_int();
    EXPECT_GE(row_top, canvas_top);
    EXPECT_LE(row_top + interp_.call({"winfo", "height", last}).to_int(), canvas_bottom);
    EXPECT_EQ(text({"winfo", "ismapped", tab.rows().front()->frame.path()}), "0");
}

TEST_F(PublicTabTest, TclSyntaxInNamesIsShownLiterally) {
    dir_.write("public_calendar.json",
               selection_file(R"({"event_id": "x", "public_name": "[exec touch pwned2] $y {", "description": "\\"})"));
    const EventPtr x = event("x", "[exec touch pwned]", "$x {");
    RunTimeList runtimes;
    add_hourly(runtimes, x, on(2, 10), 2);
    PublicCalendarTab& tab = open({x}, std::move(runtimes));
    EXPECT_EQ(visible(), std::vector<std::string>{"[exec touch pwned]  [$x {]"});
    EXPECT_EQ(preview()[1], "card 10:00 – 12:00|[exec touch pwned2] $y {|\\");
    search("$X {");
    EXPECT_EQ(visible(), std::vector<std::string>{"[exec touch pwned]  [$x {]"});
    EXPECT_EQ(tab.editor_name_var().get(), "[exec touch pwned2] $y {");
    EXPECT_FALSE(fs::exists(dir_.path() / "pwned"));
    EXPECT_FALSE(fs::exists(dir_.path() / "pwned2"));
    EXPECT_EQ(errors_.str(), "");
}

// ---- Saving, the export folder and publishing

TEST_F(PublicTabTest, SavingWritesExactlyTheTickedRows) {
    dir_.write("public_calendar.json", selection_file(R"(
        {"event_id": "e", "public_name": "Evening Live", "description": "Saved", "color": "#224466"},
        {"event_id": "t", "public_name": "Talk", "enabled": false},
        {"event_id": "gone", "public_name": "No longer scheduled"})"));
    PublicCalendarTab& tab = open_station();
    choose_view("All Events");
    click("Morning");
    tick("Morning");
    interp_.call({tab.editor_name_entry().path(), "delete", 0, "end"});  // saved under its internal name
    interp_.call({tab.description_text().path(), "insert", "1.0", " Wake up "});
    press("save");
    EXPECT_EQ(dialogs_.calls.back(), (tk::RecordingDialogs::Call{"info", "Public Calendar",
                                                                 "Configuration saved.\n\nSelected programs: 2\n"
                                                                 "File: public_calendar.json"}));
    EXPECT_EQ(dir_.read("public_calendar.json"), platform_line_ends(R"({
  "version": 1,
  "programs": [
    {
      "event_id": "e",
      "public_name": "Evening Live",
      "description": "Saved",
      "color": "#224466",
      "enabled": true
    },
    {
      "event_id": "m",
      "public_name": "Morning",
      "description": "Wake up",
      "color": "#4EA3FF",
      "enabled": true
    }
  ]
})"));
}

TEST_F(PublicTabTest, SavingWithNothingTicked) {
    open_station();
    press("save");
    EXPECT_EQ(dialogs_.calls.back().text, "Configuration saved.\n\nSelected programs: 0\nFile: public_calendar.json");
    EXPECT_EQ(dir_.read("public_calendar.json"), platform_line_ends("{\n  \"version\": 1,\n  \"programs\": []\n}"));
}

TEST_F(PublicTabTest, FailedSaveShowsTheErrorAndChangesNothingElse) {
    PublicCalendarTab& tab = open_station();
    tick("Evening");
    fs::create_directory(dir_.path() / "public_calendar.json");
    const auto before = preview();
    press("save");
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].kind, "error");
    EXPECT_EQ(dialogs_.calls[0].title, "Public Calendar");
    EXPECT_EQ(dialogs_.calls[0].text.rfind("Could not save configuration:\n\npublic_calendar.json: ", 0), 0u)
        << dialogs_.calls[0].text;
    EXPECT_TRUE(row("Evening").selected_var.get());
    EXPECT_EQ(tab.current_row(), &row("Evening"));
    EXPECT_EQ(preview(), before);

    press("generate");  // saving fails first: no generation
    EXPECT_EQ(dialogs_.calls.size(), 2u);
    EXPECT_EQ(dialogs_.calls[1].title, "Public Calendar");
    EXPECT_TRUE(opener_.targets.empty());
    EXPECT_FALSE(fs::exists(dir_.path() / "export"));
}

TEST_F(PublicTabTest, ExportFolderFromTheSettings) {
    PublicCalendarTab& tab = open_station();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"export", "export"},
        {"~/Radio/Web", path_text(home_directory() / "Radio" / "Web")},
        {"", get_default_export_directory()},
    };
    for (const auto& [setting, expected] : cases) {
        settings_.export_directory = setting;
        EXPECT_EQ(tab._export_directory(), expected) << setting;
        press("choose_folder");  // cancelled
        EXPECT_EQ(dialogs_.calls.back(), (tk::RecordingDialogs::Call{"folder", "Choose Export Folder", expected}));
    }
    EXPECT_EQ(settings_.export_directory, "");
    EXPECT_FALSE(fs::exists(dir_.path() / "settings.json"));
}

TEST_F(PublicTabTest, ChooseExportFolderStoresTheChoice) {
    open_station();
    dialogs_.answers = {std::string("/srv/radio web")};
    press("choose_folder");
    EXPECT_EQ(settings_.export_directory, "/srv/radio web");
    EXPECT_EQ(dir_.read("settings.json"), platform_line_ends("{\n    \"admin_sdl\": \"Admin.sdl\",\n    \"theme\": \"radio_zelmora\",\n"
                                                             "    \"export_directory\": \"/srv/radio web\"\n}"));
    EXPECT_EQ(dialogs_.calls.back(),
              (tk::RecordingDialogs::Call{"info", "Export Folder",
                                          "The export folder was saved.\n\nFolder:\n" + native_path("/srv/radio web")}));
}

TEST_F(PublicTabTest, ChooseExportFolderThatCannotBeStoredSaysSoAndKeepsTheChoiceForThisRun) {
    PublicCalendarTab& tab = open_station();
    fs::create_directory(dir_.path() / "settings.json");
    dialogs_.answers = {dir_.file("web")};
    press("choose_folder");
    ASSERT_EQ(dialogs_.calls.size(), 2u);
    const auto& box = dialogs_.calls[1];
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.title, "Export Folder");
    const std::string start = "The export folder could not be saved.\n\nFolder:\n" + dir_.file("web") + "\n\nsettings.json: ";
    EXPECT_EQ(box.text.rfind(start, 0), 0u) << box.text;
    EXPECT_EQ(settings_.export_directory, dir_.file("web"));
    press("open_folder");  // used at once
    EXPECT_EQ(opener_.targets, std::vector<std::string>{dir_.file("web")});
    EXPECT_EQ(tab._export_directory(), dir_.file("web"));
}

TEST_F(PublicTabTest, OpenExportFolderCreatesItAndHandsItToTheDesktop) {
    open_station();
    settings_.export_directory = "site/public/web";
    press("open_folder");
    EXPECT_TRUE(fs::is_directory(dir_.path() / "site/public/web"));
    EXPECT_EQ(opener_.targets, std::vector<std::string>{native_path("site/public/web")});
    press("open_folder");  // it exists now: fine
    EXPECT_EQ(opener_.targets.size(), 2u);
    EXPECT_TRUE(dialogs_.calls.empty());
}

TEST_F(PublicTabTest, OpenExportFolderFailures) {
    open_station();
    dir_.write("file.txt", "not a folder");
    settings_.export_directory = "file.txt/web";
    press("open_folder");
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].kind, "error");
    EXPECT_EQ(dialogs_.calls[0].title, "Open Export Folder");
    EXPECT_EQ(dialogs_.calls[0].text.rfind("The export folder could not be opened.\n\nFolder:\n" + native_path("file.txt/web") +
                                               "\n\n" + native_path("file.txt/web") + ": ", 0),
              0u)
        << dialogs_.calls[0].text;
    EXPECT_TRUE(opener_.targets.empty());

    settings_.export_directory = "made";
    opener_.failure = "xdg-open: No such file or directory";
    press("open_folder");
    EXPECT_EQ(dialogs_.calls.back(),
              (tk::RecordingDialogs::Call{"error", "Open Export Folder",
                                          "The export folder could not be opened.\n\nFolder:\nmade\n\n"
                                          "xdg-open: No such file or directory"}));
    EXPECT_TRUE(fs::is_directory(dir_.path() / "made"));  // created before the opener failed
}

// Hourly Monday 20:00-22:00; the tab shows the events read from the file.
constexpr const char* kSchedule = R"([event1]
ID=e
TaskName=Evening
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000000000000001100
TimeType=1
)";

TEST_F(PublicTabTest, GenerateWebsiteSavesThenWritesAndOpensThePage) {
    dir_.write("Admin.sdl", kSchedule);
    save_settings(settings_);
    EventList events = Database(settings_.admin_sdl).load_events();
    SchedulerController controller(events, testing::fixed_clock(kNow), report_, warnings_);
    PublicCalendarTab& tab = open(events, controller.refresh());
    tick("Evening");
    interp_.call({tab.editor_name_entry().path(), "delete", 0, "end"});
    interp_.call({tab.editor_name_entry().path(), "insert", 0, "Evening Sounds"});
    press("generate");  // stores the editor first

    const fs::path page = dir_.path() / "export" / "index.html";
    ASSERT_TRUE(fs::exists(page));
    const std::string html = testing::read_bytes(page);
    EXPECT_NE(html.find("<h1>Radio Zelmora</h1><p>Your Station Around the Clock</p>"), std::string::npos);
    EXPECT_NE(html.find("All times shown in Europe/Sofia"), std::string::npos);
    EXPECT_NE(html.find("\"title\": \"Evening Sounds\""), std::string::npos);
    EXPECT_NE(html.find("\"start\": \"2025-01-06T20:00:00\""), std::string::npos);
    EXPECT_NE(dir_.read("public_calendar.json").find("\"public_name\": \"Evening Sounds\""), std::string::npos);
    // The feeds beside the page.
    EXPECT_NE(dir_.read("export/schedule.ics").find("\r\nSUMMARY:Evening Sounds\r\n"), std::string::npos);
    EXPECT_NE(dir_.read("export/programs.json").find("\"title\": \"Evening Sounds\""), std::string::npos);
    EXPECT_EQ(opener_.targets, std::vector<std::string>{file_url(fs::canonical(page))});
    EXPECT_EQ(dialogs_.calls.back(),
              (tk::RecordingDialogs::Call{"info", "Generate Website",
                                          "The public calendar website was generated.\n\nFile:\n" + native_path("export/index.html") +
                                              "\n\nUse 'Open Export Folder' to open its location."}));
}

TEST_F(PublicTabTest, GenerateWebsiteThatCannotWriteAFeedWritesNothingAndSaysWhy) {
    dir_.write("Admin.sdl", kSchedule);
    save_settings(settings_);
    fs::create_directories(dir_.path() / "export" / "programs.json");
    EventList events = Database(settings_.admin_sdl).load_events();
    SchedulerController controller(events, testing::fixed_clock(kNow), report_, warnings_);
    open(events, controller.refresh());
    tick("Evening");
    press("generate");
    EXPECT_EQ(dialogs_.calls.back(),
              (tk::RecordingDialogs::Call{"error", "Generate Website",
                                          "The website could not be generated.\n\n" +
                                              native_path("export/programs.json") + ": " +
                                              testing::kFolderReplacedByFile}));
    EXPECT_FALSE(fs::exists(dir_.path() / "export" / "index.html"));
    EXPECT_FALSE(fs::exists(dir_.path() / "export" / "schedule.ics"));
    EXPECT_TRUE(opener_.targets.empty());
}

TEST_F(PublicTabTest, GenerateWebsiteWithoutASchedulerFileSavesTheSelectionThenSaysWhy) {
    settings_.admin_sdl = "";
    save_settings(settings_);
    open_station();
    tick("Morning");
    press("generate");
    EXPECT_NE(dir_.read("public_calendar.json").find("\"event_id\": \"m\""), std::string::npos);
    EXPECT_EQ(dialogs_.calls.back(), (tk::RecordingDialogs::Call{"error", "Generate Website",
                                                                 "The website could not be generated.\n\n"
                                                                 "No Admin.sdl path configured."}));
    EXPECT_TRUE(opener_.targets.empty());
}

// ---- The tab in the main window, on the demo schedule

class DemoWindowTest : public ::testing::Test {
protected:
    DemoWindowTest() {
        for (const char* file : {"Admin.sdl", "settings.json", "public_calendar.json"})
            fs::copy_file(fs::path(TALLOMAR_SOURCE_DIR) / "demo" / file, dir_.path() / file);
        settings_ = load_settings();
        controller_ = std::make_unique<SchedulerController>(Database(settings_.admin_sdl).load_events(),
                                                            testing::fixed_clock(kNow), report_, warnings_);
        const WindowOptions options{&dialogs_, &errors_, testing::fixed_clock(kNow), &opener_, &report_, &warnings_};
        window_ = std::make_unique<MainWindow>(*controller_, controller_->refresh(), settings_, options);
        window_->interpreter().update();
    }
    std::string text(std::initializer_list<Obj> words) { return window_->interpreter().call(words).text(); }

    TempDir dir_;
    ScopedWorkingDirectory cwd_{dir_.path()};
    std::ostringstream report_, warnings_, errors_;
    tk::RecordingDialogs dialogs_;
    RecordingOpener opener_;
    Settings settings_;
    std::unique_ptr<SchedulerController> controller_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(DemoWindowTest, TickAProgramAndGenerateTheWebsite) {
    PublicCalendarTab& tab = window_->public_calendar();
    EXPECT_EQ(tab.content().path(), ".notebook.public.content");
    // The rows get their widgets once the list is first on screen, and then
    // only the rows on show.
    EXPECT_EQ(text({"winfo", "children", tab.canvas().path()}), "");
    text({".notebook", "select", ".notebook.public"});
    window_->interpreter().update();
    std::size_t shown = 0;
    for (const auto& row : tab.rows()) {
        EXPECT_EQ(text({"winfo", "exists", row->button.path()}), row->list_place >= 0 ? "1" : "0") << row->internal_name;
        shown += row->list_place >= 0;
    }
    EXPECT_GT(shown, 0u);
    EXPECT_LT(shown, tab.rows().size());
    // The saved, enabled programs are ticked; Afternoon Acoustic's entry is disabled.
    const CandidateRow* acoustic = nullptr;
    for (const auto& row : tab.rows())
        if (row->internal_name == "Afternoon Acoustic") acoustic = row.get();
    ASSERT_NE(acoustic, nullptr);
    EXPECT_FALSE(acoustic->selected_var.get());
    EXPECT_EQ(acoustic->list_place, -1);  // not suggested: its starts are at minute 5

    text({"set", tab.view_var().name(), "All Events"});
    text({"event", "generate", ".notebook.public.content.toolbar.view", "<<ComboboxSelected>>"});
    text({acoustic->frame.path() + ".check", "invoke"});
    text({".notebook.public.content.toolbar.generate", "invoke"});

    const fs::path page = dir_.path() / "export" / "index.html";
    ASSERT_TRUE(fs::exists(page)) << errors_.str();
    const std::string html = testing::read_bytes(page);
    EXPECT_NE(html.find("<div class=\"week-label\">Jan 6 – Jan 13, 2025</div>"), std::string::npos);
    EXPECT_NE(html.find("{\"event_id\": \"208\", \"title\": \"Afternoon Acoustic\", \"description\": \"\", "
                        "\"color\": \"#A04000\", \"start\": \"2025-01-11T10:05:00\", \"end\": \"2025-01-11T12:05:00\", "
                        "\"day\": \"Saturday\", \"start_time\": \"10:05\", \"end_time\": \"12:05\"}"),
              std::string::npos);
    EXPECT_NE(html.find("\"title\": \"Night Jazz\""), std::string::npos);
    EXPECT_EQ(opener_.targets, std::vector<std::string>{file_url(fs::canonical(page))});
    EXPECT_EQ(dialogs_.calls.back().title, "Generate Website");
    EXPECT_EQ(dialogs_.calls.back().kind, "info");
    EXPECT_NE(dir_.read("public_calendar.json").find("\"event_id\": \"208\""), std::string::npos);
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(DemoWindowTest, ThemeSwitchesReachTheTab) {
    const PublicCalendarTab& tab = window_->public_calendar();
    EXPECT_EQ(text({tab.canvas().path(), "cget", "-background"}), get_theme("radio_zelmora").background);
    text({".menubar.view.theme", "invoke", 1});
    EXPECT_EQ(text({tab.canvas().path(), "cget", "-background"}), get_theme("coastal_light").background);
    EXPECT_EQ(text({tab.description_text().path(), "cget", "-background"}), get_theme("coastal_light").input);
}

TEST_F(DemoWindowTest, WheelDoesNothingWhileAnotherTabIsOnShow) {
    PublicCalendarTab& tab = window_->public_calendar();
    text({".notebook", "select", ".notebook.public"});
    text({"set", tab.view_var().name(), "All Events"});
    text({"event", "generate", ".notebook.public.content.toolbar.view", "<<ComboboxSelected>>"});
    window_->interpreter().update();
    text({"event", "generate", ".", "<ButtonPress>", "-button", 5});
    const std::string scrolled = text({tab.canvas().path(), "canvasy", 0});
    EXPECT_NE(scrolled, "0.0");
    text({".notebook", "select", ".notebook.events"});
    window_->interpreter().update();
    text({"event", "generate", ".", "<ButtonPress>", "-button", 5});
    text({"event", "generate", ".", "<MouseWheel>", "-delta", -120});
    EXPECT_EQ(text({tab.canvas().path(), "canvasy", 0}), scrolled);
    EXPECT_EQ(errors_.str(), "");
}

}  // namespace
}  // namespace tallomar
