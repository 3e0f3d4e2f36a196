#include "gui/gui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "source/database.h"
#include "support/event_builder.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "support/widget_extent.h"
#include "support/widget_spy.h"
#include "util/errors.h"
#include "util/file_io.h"

namespace tallomar {
namespace {

using testing::run_loop_for;
using testing::ScopedWorkingDirectory;
using testing::send_key_when_focus_within;
using testing::send_key_when_focused;
using testing::send_pointer_when_viewable;
using testing::TempDir;
using testing::wait_until;
using tk::Obj;

// An enabled event that starts on the masked weekdays (Sunday first) at the masked hours.
EventPtr weekly_event(std::string id, std::string name, std::string group, std::string days, std::string hours) {
    // The weekday mask has seven characters: in "0111110" positions 1 to 5 are set, which is
    // Monday to Friday. The hour mask has one character for each hour of the day. Name and group
    // are set afterwards because the shared helper takes neither.
    Event event = testing::hourly_event(std::move(id), std::move(hours), "", std::move(days));
    event.name = std::move(name);
    event.group = std::move(group);
    return testing::share(std::move(event));
}

// An enabled event that starts once, at the given date-time.
EventPtr dated_event(std::string id, std::string name, std::string group, std::string datetime) {
    Event event = testing::dated_event(std::move(id), std::move(datetime));
    event.name = std::move(name);
    event.group = std::move(group);
    event.use_date = true;
    return testing::share(std::move(event));
}

// Position in the mask is the hour, counted from 0, so the ones at positions 6 and 7 mean 06:00
// and 07:00. The mask must stay 24 characters long.
const std::string kSixAndSeven = "000000110000000000000000";
const std::string kSix = "000000100000000000000000";

// Mon-Fri at 06:00 and 07:00, daily at 06:00 (conflicting Mon-Fri), and one
// start on Wednesday 8 January 2025 only.
EventList station_events() {
    // The ids and their order matter to later tests: the details dialog prints the id, and the
    // rows at one time follow this order, Morning Show before News.
    return {weekly_event("1", "Morning Show", "Shows", "0111110", kSixAndSeven),
            weekly_event("2", "News", "News", "1111111", kSix),
            dated_event("3", "Special", "Specials", "2025-01-08 10:00:00")};
}

// The counts follow from station_events(): Morning Show has 5 days times 2 hours, 10 starts, News
// has 7 and Special 1, together 18. Both shows start at 06:00 on five days, which makes 10
// conflicting starts and leaves 8 that are OK.
const std::string kThisWeek =
    "OK: 8    |    Conflicts: 10    |    Events: 3    |    RunTimes: 18    |    Week: 06.01.2025 - 12.01.2025";
// Without Special, which has its one date in the week before, 17 starts of 2 events remain: 10 in
// conflict and 7 OK.
const std::string kNextWeek =
    "OK: 7    |    Conflicts: 10    |    Events: 2    |    RunTimes: 17    |    Week: 13.01.2025 - 19.01.2025";
// The numbers equal those of the next week, so the dates alone tell the two apart. A test that
// steps the wrong way fails on them.
const std::string kPreviousWeek =
    "OK: 7    |    Conflicts: 10    |    Events: 2    |    RunTimes: 17    |    Week: 30.12.2024 - 05.01.2025";

// Watches the window fill its two tabs.  Every refill of the events list
// begins by deleting the list's rows, and every redraw of the calendar by
// deleting the canvas's items: the spy stands in for the two widgets'
// commands, passes every call on, and notes each "delete" with the group list
// and the status bar as they are at that moment.  On demand, a refill of the
// list fails before it has changed anything.
class FillSpy {
public:
    // These paths must match the names the window gives its widgets. ListAndCalendarTest has its
    // own constants for the same two widgets.
    static constexpr const char* kList = ".notebook.events.list.tree";
    static constexpr const char* kCalendar = ".notebook.calendar.view.canvas";

    // A snapshot taken when a refill begins, not when it ends. The status is therefore still the
    // text from before the update, which is how the tests prove that the status bar is set last.
    struct Run {
        std::string tab;  // "list" or "calendar"
        std::vector<std::string> groups;
        std::string status;
    };

    // Both widgets must exist already, so the window is opened first. The fills made while it
    // opens are not recorded.
    explicit FillSpy(tk::Interpreter& interp) : interp_(interp) {
        spy_on(kList, "list");
        spy_on(kCalendar, "calendar");
    }
    // Counts the refills begun since the last runs.clear(), including those that fail_list made
    // fail, because note() runs before the throw.
    long count(std::string_view tab) const {
        return std::count_if(runs.begin(), runs.end(), [&](const Run& run) { return run.tab == tab; });
    }

    // Public so that a test can clear it and then look at the refills of a single action.
    std::vector<Run> runs;
    // Read at every refill of the list, so a test can switch the failure on and off while the loop
    // runs.
    bool fail_list = false;

private:
    // The callback keeps `this` and the bare pointer `tab`. So the spy must stay at one address,
    // which the fixture's unique_ptr ensures, and `tab` must be a string literal, which lives as
    // long as the program.
    void spy_on(const std::string& path, const char* tab) {
        testing::spy_on_widget(interp_, path, [this, tab](const std::vector<Obj>& args) {
            // The first argument is the widget's subcommand. Inserts, configuration and queries go
            // through without being noted, so one refill counts once however many rows or items it
            // adds.
            if (args.empty() || args.front().text() != "delete") return;
            note(tab);
            // The comparison goes through string_view to compare the text; two plain char pointers
            // would compare addresses. Throwing here, before the real command runs, leaves the old
            // rows in place.
            if (fail_list && tab == std::string_view("list")) throw ToolkitError("the events list cannot be refilled");
        });
    }
    // Asks the group box and the status bar from inside the intercepted call, so it sees the
    // window halfway through its update. A group list that was already rebuilt shows here together
    // with the old status text.
    void note(const char* tab) {
        std::vector<std::string> groups;
        for (const Obj& group : interp_.call({".filter.group", "cget", "-values"}).elements())
            groups.push_back(group.text());
        runs.push_back({tab, std::move(groups), interp_.call({".status", "cget", "-text"}).text()});
    }

    tk::Interpreter& interp_;
};

// Standard error, captured while the object lives.
class CapturedStderr {
public:
    // captured_ is declared before previous_ and is thus constructed first, so its buffer exists
    // when it is installed. rdbuf() returns the buffer it replaces, which is kept for the
    // destructor.
    CapturedStderr() : previous_(std::cerr.rdbuf(captured_.rdbuf())) {}
    // Runs before the members are destroyed, so std::cerr points at its own buffer again by the
    // time the captured one goes.
    ~CapturedStderr() { std::cerr.rdbuf(previous_); }
    std::string text() const { return captured_.str(); }

private:
    std::ostringstream captured_;
    std::streambuf* previous_;
};

// A main window on a fixed clock in a scratch folder, with recorded dialogs
// and its errors captured.
class WindowTest : public ::testing::Test {
protected:
    // The default is a Wednesday at noon in the week of 6 to 12 January 2025, the week in which
    // Special starts. Settings are set field by field so that the settings.json a test compares
    // has exactly these three keys.
    explicit WindowTest(DateTime now = DateTime::of(2025, 1, 8, 12, 0, 0)) : now_(now) {
        settings_ = Settings{};
        settings_.admin_sdl = "Admin.sdl";
        settings_.theme = "midnight_studio";
        settings_.export_directory = "";
    }

    // Opens with the fixture's own options: recorded dialogs, errors collected in errors_ and the
    // clock in now_. Tests of the default error stream, the time zone or the file watch pass their
    // own options instead.
    MainWindow& open(EventList events = station_events()) { return open(std::move(events), options()); }
    WindowOptions options() {
        // The clock reads now_ at each call, so a test moves time by assigning to now_, also while
        // the window is open. The lambda keeps `this`, so the window must not outlive the fixture.
        return WindowOptions{.dialogs = &dialogs_, .error_stream = &errors_, .clock = [this] { return now_; }};
    }

    MainWindow& open(EventList events, const WindowOptions& options) {
        controller_ = std::make_unique<SchedulerController>(
            std::move(events), [this] { return now_; }, report_, warnings_);
        RunTimeList runtimes = controller_->refresh();
        window_.reset();
        store_ = std::make_unique<SettingsStore>(settings_);
        window_ = std::make_unique<MainWindow>(*controller_, std::move(runtimes), *store_, options);
        interp().update();
        return *window_;
    }
    // The window open, with its fills watched from now on.
    FillSpy& open_watched(const WindowOptions& options) {
        open(station_events(), options);
        return watch_fills();
    }
    FillSpy& watch_fills() {
        fills_ = std::make_unique<FillSpy>(interp());
        return *fills_;
    }

    tk::Interpreter& interp() { return window_->interpreter(); }
    const Settings& held() const { return store_->settings(); }
    std::string text(std::initializer_list<Obj> words) { return interp().call(words).text(); }
    std::vector<std::string> texts(std::initializer_list<Obj> words) {
        std::vector<std::string> out;
        for (const Obj& item : interp().call(words).elements()) out.push_back(item.text());
        return out;
    }
    std::map<std::string, std::string> pack_info(const std::string& path) {
        const std::vector<std::string> flat = texts({"pack", "info", path});
        std::map<std::string, std::string> info;
        for (std::size_t i = 0; i + 1 < flat.size(); i += 2) info[flat[i]] = flat[i + 1];
        return info;
    }
    std::string status() { return text({".status", "cget", "-text"}); }
    // The numbers in a text such as "1280x900+0+0".
    static std::vector<std::int64_t> numbers(const std::string& text) {
        std::vector<std::int64_t> out;
        std::int64_t value = -1;
        for (char c : text + ' ') {
            if (c >= '0' && c <= '9') value = (value < 0 ? 0 : value * 10) + (c - '0');
            else if (value >= 0) out.push_back(value), value = -1;
        }
        return out;
    }
    // Runs the scripts from the event loop, as clicks would run them, one at a
    // time with the loop idle in between (when Tcl reports errors), then
    // closes the window; returns when the loop has ended.
    void run_loop(std::vector<Obj> scripts) {
        scripts.push_back(Obj::list({"destroy", "."}));
        steps_ = std::move(scripts);
        next_step_ = 0;
        schedule_next_step();
        window_->run();
    }
    void schedule_next_step() {
        interp().after(10, [this] {
            interp().call({"after", "idle", steps_.at(next_step_++)});
            if (next_step_ < steps_.size())
                interp().call({"after", "idle", interp().create_command([this] { schedule_next_step(); })});
        });
    }
    // A step that runs C++ code.
    Obj step(tk::Callback callback) { return Obj::list({interp().create_command(std::move(callback))}); }

    // What the user does, as the toolkit's own bindings receive it.
    void press_key(const std::string& path, const std::string& keysym) {
        EXPECT_TRUE(send_key_when_focused(interp(), path, "<KeyPress>", {"-keysym", keysym}));
    }
    void click(const std::string& path) {
        EXPECT_TRUE(
            send_pointer_when_viewable(interp(), path, {"<Enter>", "<ButtonPress-1>", "<ButtonRelease-1>"}, {"-x", 5, "-y", 5}));
    }
    void choose_group(int index) {
        interp().call({".filter.group", "current", index});
        interp().call({"event", "generate", ".filter.group", "<<ComboboxSelected>>"});
    }
    std::string var_of(const std::string& path, const char* option) { return text({path, "cget", option}); }

    TempDir dir_;
    ScopedWorkingDirectory cwd_{dir_.path()};
    DateTime now_;
    // The settings a window opens with, held by store_ while it is open.
    Settings settings_;
    std::unique_ptr<SettingsStore> store_;
    std::ostringstream report_, warnings_, errors_;
    tk::RecordingDialogs dialogs_;
    std::unique_ptr<SchedulerController> controller_;
    std::unique_ptr<FillSpy> fills_;  // outlives the window, whose commands it stands in for
    std::unique_ptr<MainWindow> window_;
    std::vector<Obj> steps_;
    std::size_t next_step_ = 0;
};

TEST_F(WindowTest, WindowTitleSizeAndPackingOrder) {
    open();
    EXPECT_EQ(text({"wm", "title", "."}), "Tallomar 4.5.0");
    // 1600x900 where the screen has room for it with the window's frame,
    // else the screen less the frame (here without a window manager, so
    // without task bar; on Windows the system draws a frame of its own).
    const std::int64_t screen_width = interp().call({"winfo", "screenwidth", "."}).to_int();
    const std::int64_t screen_height = interp().call({"winfo", "screenheight", "."}).to_int();
    if (screen_width >= 1600 + 40 && screen_height >= 900 + 80) {
        EXPECT_EQ(text({"wm", "geometry", "."}).substr(0, 9), "1600x900+");
    } else {
        const std::vector<std::int64_t> geometry = numbers(text({"wm", "geometry", "."}));
        EXPECT_LE(geometry.at(0), std::min<std::int64_t>(1600, screen_width));
        EXPECT_GE(geometry.at(0), std::min<std::int64_t>(1600, screen_width) - 40);
        EXPECT_LE(geometry.at(1), std::min<std::int64_t>(900, screen_height));
        EXPECT_GE(geometry.at(1), std::min<std::int64_t>(900, screen_height) - 80);
    }
    EXPECT_EQ(text({"wm", "minsize", "."}), "1024 600");
    // The status bar is packed before the notebook: a small window takes
    // its missing space from the notebook.
    EXPECT_EQ(texts({"pack", "slaves", "."}),
              (std::vector<std::string>{".toolbar", ".filter", ".status", ".notebook"}));

    const std::map<std::string, std::map<std::string, std::string>> packing = {
        {".toolbar", {{"-side", "top"}, {"-fill", "x"}, {"-expand", "0"}, {"-padx", "6"}, {"-pady", "6"}}},
        {".filter", {{"-side", "top"}, {"-fill", "x"}, {"-expand", "0"}, {"-padx", "6"}, {"-pady", "0 6"}}},
        {".notebook", {{"-side", "top"}, {"-fill", "both"}, {"-expand", "1"}, {"-padx", "6"}, {"-pady", "6"}}},
        {".status", {{"-side", "bottom"}, {"-fill", "x"}, {"-expand", "0"}, {"-padx", "0"}, {"-pady", "0"}}},
    };
    for (const auto& [path, expected] : packing) {
        auto info = pack_info(path);
        for (const auto& [option, value] : expected) EXPECT_EQ(info[option], value) << path << " " << option;
    }
}

// The size and place the window was closed at: saved at closing, used at
// the next start where they fit the screen.
TEST_F(WindowTest, TheWindowsGeometryIsRememberedWhereItFits) {
    const struct {
        std::optional<std::string> stored;
        bool used;
    } cases[] = {
        {"1100x700+20+30", true},
        {"1024x600+0+0", true},
        {"9000x700+0+0", false},       // wider than the screen
        {"1100x700+-400+0", false},    // partly left of it
        {"1100x700-20+0", false},      // from the right edge: not remembered so
        {"800x500+0+0", false},        // smaller than the window is laid out for
        {"big", false},
        {std::nullopt, false},
        // Sums past the largest int once made these "fit", and the window
        // manager was asked for a window of two billion pixels.
        {"2147483000x2147483000+1000+1000", false},
        {"1100x700+2147483000+0", false},
        {"1100x700+0+2147483647", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        settings_.window_geometry = c.stored;
        open();
        if (c.used) {
            EXPECT_EQ(text({"wm", "geometry", "."}), *c.stored);
        } else {
            EXPECT_NE(text({"wm", "geometry", "."}), c.stored.value_or(""));
            EXPECT_GE(interp().call({"winfo", "width", "."}).to_int(), 1024);
        }
        // Inside the screen either way.
        const auto value = [&](const char* what) { return interp().call({"winfo", what, "."}).to_int(); };
        EXPECT_GE(value("rootx"), 0);
        EXPECT_GE(value("rooty"), 0);
        EXPECT_LE(value("rootx") + value("width"), value("screenwidth"));
        EXPECT_LE(value("rooty") + value("height"), value("screenheight"));
        interp().call({"wm", "geometry", ".", "1050x650+10+20"});
        interp().update();
        window_->close_window();
        EXPECT_EQ(load_settings().window_geometry, "1050x650+10+20");
        EXPECT_EQ(held().window_geometry, "1050x650+10+20");
        window_.reset();
    }
}

TEST_F(WindowTest, ToolbarButtons) {
    open();
    const std::vector<std::array<std::string, 3>> buttons = {
        {".toolbar.refresh", "\U0001F504 Refresh", "Accent.TButton"},
        {".toolbar.previous", "\u25C0 Previous Week", "TButton"},
        {".toolbar.today", "Today", "TButton"},
        {".toolbar.next", "Next Week \u25B6", "TButton"},
    };
    std::vector<std::string> order;
    for (const auto& [path, label, style] : buttons) {
        // The packing order of the bar is compared with the table's order below, so a button that
        // is added, missing or moved fails even if each of the listed ones is right.
        order.push_back(path);
        EXPECT_EQ(text({"winfo", "class", path}), "TButton");
        EXPECT_EQ(text({path, "cget", "-text"}), label);
        EXPECT_EQ(text({path, "cget", "-style"}), style);
        EXPECT_NE(text({path, "cget", "-command"}), "");
        auto info = pack_info(path);
        EXPECT_EQ(info["-side"], "left");
        EXPECT_EQ(info["-padx"], "2");
    }
    EXPECT_EQ(texts({"pack", "slaves", ".toolbar"}), order);
}

TEST_F(WindowTest, FilterBar) {
    open();
    EXPECT_EQ(texts({"pack", "slaves", ".filter"}),
              (std::vector<std::string>{".filter.search_label", ".filter.search", ".filter.group_label",
                                        ".filter.group", ".filter.conflicts"}));
    const std::map<std::string, std::string> right_space = {{".filter.search_label", "0 5"},
                                                            {".filter.search", "0 15"},
                                                            {".filter.group_label", "0 5"},
                                                            {".filter.group", "0 15"},
                                                            {".filter.conflicts", "0"}};
    // A pair such as "0 5" is the space to the left and to the right, so the gaps lie behind each
    // widget. The last one has none.
    for (const auto& [path, padx] : right_space) {
        EXPECT_EQ(pack_info(path)["-side"], "left") << path;
        EXPECT_EQ(pack_info(path)["-padx"], padx) << path;
    }
    EXPECT_EQ(text({".filter.search_label", "cget", "-text"}), "Search:");
    EXPECT_EQ(text({".filter.group_label", "cget", "-text"}), "Group:");
    EXPECT_EQ(text({"winfo", "class", ".filter.search"}), "TEntry");
    EXPECT_EQ(text({".filter.search", "cget", "-width"}), "35");
    EXPECT_EQ(text({".filter.search", "get"}), "");
    EXPECT_EQ(text({"winfo", "class", ".filter.group"}), "TCombobox");
    EXPECT_EQ(text({".filter.group", "cget", "-width"}), "20");
    EXPECT_EQ(text({".filter.group", "cget", "-state"}), "readonly");
    EXPECT_EQ(text({".filter.group", "get"}), "All");
    EXPECT_EQ(text({"winfo", "class", ".filter.conflicts"}), "TCheckbutton");
    EXPECT_EQ(text({".filter.conflicts", "cget", "-text"}), "Only Conflicts");
    // The state is read from the linked variable, which is what the filter works with.
    const std::string conflict_var = text({".filter.conflicts", "cget", "-variable"});
    EXPECT_FALSE(interp().call({"set", conflict_var}).to_bool());
}

TEST_F(WindowTest, NotebookTabsAndStatusBar) {
    open();
    // The tab order is fixed here because the checks below address the tabs by number.
    EXPECT_EQ(texts({".notebook", "tabs"}),
              (std::vector<std::string>{".notebook.events", ".notebook.calendar", ".notebook.public"}));
    EXPECT_EQ(text({".notebook", "tab", 0, "-text"}), "Events");
    EXPECT_EQ(text({".notebook", "tab", 1, "-text"}), "Calendar");
    EXPECT_EQ(text({".notebook", "tab", 2, "-text"}), "Public Calendar");
    EXPECT_EQ(text({"winfo", "class", ".status"}), "TLabel");
    EXPECT_EQ(text({".status", "cget", "-style"}), "Status.TLabel");
    EXPECT_EQ(text({".status", "cget", "-anchor"}), "w");
    EXPECT_EQ(text({".status", "cget", "-relief"}), "sunken");
    EXPECT_EQ(text({".status", "cget", "-padding"}), "4");
    EXPECT_EQ(status(), kThisWeek);
}

// A time_zone whose clock differs from the computer's in the week on show is
// said at the status bar's end, for each week shown: London and UTC part on
// 30 March 2025, when London changes to summer time.
TEST_F(WindowTest, TheStatusBarWarnsOfATimeZoneThatIsNotTheComputers) {
    const std::string warning = "    |    Warning: time_zone Europe/London differs from this computer's time zone "
                                "Etc/UTC; the page labels the computer's times as Europe/London";
    const struct {
        std::optional<std::string> zone;
        std::optional<std::string> host;
        bool warned_this_week;  // of 19 March
        bool warned_next_week;  // of 26 March
    } cases[] = {
        {"Europe/London", "Etc/UTC", false, true},
        {"Europe/Sofia", "Europe/Sofia", false, false},
        {std::nullopt, "Etc/UTC", false, false},
        {"Europe/London", std::nullopt, false, false},
    };
    // A Wednesday in the week of 17 to 23 March. One step forward gives 24 to 30 March, whose last
    // day brings the change to summer time, so the warning has to appear through the step alone.
    now_ = DateTime::of(2025, 3, 19, 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone.value_or("(none)") + " / " + c.host.value_or("(unknown)"));
        settings_.time_zone = c.zone;
        WindowOptions with_zone = options();
        // The init capture copies the zone into the callback, so the options do not depend on the
        // loop variable. An empty result stands for a computer whose zone is not known, and then
        // no warning is expected.
        with_zone.host_time_zone = [host = c.host] { return host; };
        open(station_events(), with_zone);
        EXPECT_EQ(status().ends_with(warning), c.warned_this_week) << status();
        window_->next_week();
        EXPECT_EQ(status().ends_with(warning), c.warned_next_week) << status();
        // Besides the exact ending, the word must be absent where no warning is due, which would
        // catch a warning with another text or in another place.
        EXPECT_EQ(status().find("Warning") != std::string::npos, c.warned_next_week) << status();
        window_.reset();
    }
}

// The station's zone saved from the Public Calendar tab is warned of at once.
TEST_F(WindowTest, AZoneSavedInTheStationWindowIsWarnedOfAtOnce) {
    // The week on show is the one with the change of 30 March, so saving the zone is all that is
    // needed to bring the warning up. No week step or refresh follows in the test.
    now_ = DateTime::of(2025, 3, 26, 12);
    settings_.time_zone.reset();
    WindowOptions with_zone = options();
    with_zone.host_time_zone = [] { return std::optional<std::string>("Etc/UTC"); };
    open(station_events(), with_zone);
    EXPECT_EQ(status().find("Warning"), std::string::npos) << status();
    StationDialog& station = window_->public_calendar().station_dialog();
    station.open();
    station.zone_var().set("Europe/London");
    // An assertion and not an expectation: if the save is refused, the status bar and file checks
    // below would say nothing.
    ASSERT_TRUE(station.save());
    EXPECT_TRUE(status().ends_with("    |    Warning: time_zone Europe/London differs from this computer's time zone "
                                   "Etc/UTC; the page labels the computer's times as Europe/London"))
        << status();
    EXPECT_EQ(load_settings().time_zone, "Europe/London");
}

TEST_F(WindowTest, MenuBar) {
    open();
    EXPECT_EQ(text({".", "cget", "-menu"}), ".menubar");
    for (const char* menu : {".menubar", ".menubar.file", ".menubar.view", ".menubar.view.theme"})
        EXPECT_EQ(text({menu, "cget", "-tearoff"}), "0") << menu;

    // "end" gives the last index, not the number of entries, so 1 means two menus here, and 4
    // means five entries in the File menu with the separator counted.
    EXPECT_EQ(text({".menubar", "index", "end"}), "1");
    EXPECT_EQ(text({".menubar", "entrycget", 0, "-label"}), "File");
    EXPECT_EQ(text({".menubar", "entrycget", 0, "-menu"}), ".menubar.file");
    EXPECT_EQ(text({".menubar", "entrycget", 1, "-label"}), "View");
    EXPECT_EQ(text({".menubar", "entrycget", 1, "-menu"}), ".menubar.view");

    EXPECT_EQ(text({".menubar.file", "index", "end"}), "4");
    EXPECT_EQ(text({".menubar.file", "type", 0}), "command");
    EXPECT_EQ(text({".menubar.file", "entrycget", 0, "-label"}), "Choose Admin.sdl\u2026");
    EXPECT_EQ(text({".menubar.file", "type", 1}), "command");
    EXPECT_EQ(text({".menubar.file", "entrycget", 1, "-label"}), "Refresh");
    EXPECT_EQ(text({".menubar.file", "type", 2}), "command");
    EXPECT_EQ(text({".menubar.file", "entrycget", 2, "-label"}), "Save Public Calendar");
    EXPECT_EQ(text({".menubar.file", "type", 3}), "separator");
    EXPECT_EQ(text({".menubar.file", "type", 4}), "command");
    EXPECT_EQ(text({".menubar.file", "entrycget", 4, "-label"}), "Exit");
    // Exit closes the window as the window manager's close button does (close_window).
    EXPECT_NE(text({".menubar.file", "entrycget", 4, "-command"}), "");
    // Comparing the two commands ties both ways out to the same close path. That path asks about
    // unsaved edits and remembers the window's size.
    EXPECT_EQ(text({".menubar.file", "entrycget", 4, "-command"}), text({"wm", "protocol", ".", "WM_DELETE_WINDOW"}));

    // The week steps and the search, then the themes.
    EXPECT_EQ(text({".menubar.view", "index", "end"}), "5");
    const char* const view_entries[] = {"Previous Week", "Today", "Next Week", "Search"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text({".menubar.view", "type", i}), "command");
        EXPECT_EQ(text({".menubar.view", "entrycget", i, "-label"}), view_entries[i]);
    }
    EXPECT_EQ(text({".menubar.view", "type", 4}), "separator");
    EXPECT_EQ(text({".menubar.view", "entrycget", 5, "-label"}), "Theme");
    EXPECT_EQ(text({".menubar.view", "entrycget", 5, "-menu"}), ".menubar.view.theme");

    EXPECT_EQ(text({".menubar.view.theme", "index", "end"}), "3");
    // All four entries must share one variable, since that makes them exclude each other and lets
    // the active theme be read from a single place.
    const std::string theme_var = text({".menubar.view.theme", "entrycget", 0, "-variable"});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text({".menubar.view.theme", "type", i}), "radiobutton");
        EXPECT_EQ(text({".menubar.view.theme", "entrycget", i, "-label"}), THEMES[i].theme.name);
        EXPECT_EQ(text({".menubar.view.theme", "entrycget", i, "-value"}), THEMES[i].id);
        EXPECT_EQ(text({".menubar.view.theme", "entrycget", i, "-variable"}), theme_var);
    }
    EXPECT_EQ(text({"set", theme_var}), "midnight_studio");
}

TEST_F(WindowTest, WeekStepsAndRefreshUpdateTheStatusBar) {
    open();
    // Traced as offsets from the current week, the steps give 1, 1, 0, -1, 0, -1. Today returns to
    // 0 from either side, and Refresh leaves the offset alone.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {".toolbar.next", kNextWeek},      {".toolbar.refresh", kNextWeek},  // refresh stays on the stepped week
        {".toolbar.previous", kThisWeek}, {".toolbar.previous", kPreviousWeek},
        {".toolbar.today", kThisWeek},    {".toolbar.previous", kPreviousWeek},
    };
    for (const auto& [button, expected] : steps) {
        interp().call({button, "invoke"});
        EXPECT_EQ(status(), expected) << button;
    }
    EXPECT_EQ(controller_->get_week_offset(), -1);
    interp().call({".menubar.file", "invoke", 1});  // File > Refresh
    EXPECT_EQ(status(), kPreviousWeek);
    // The window's own list of starts must have followed the steps as well, not only the text: 17
    // is the count of a week without Special.
    EXPECT_EQ(window_->runtimes().size(), 17u);
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(WindowTest, EmptyWeek) {
    open({});
    // With no start in the week there are no dates to name, and a dash stands for each end of the
    // range. The group list keeps its first entry, so the filter still has a valid choice.
    EXPECT_EQ(status(), "OK: 0    |    Conflicts: 0    |    Events: 0    |    RunTimes: 0    |    Week: - - -");
    EXPECT_EQ(texts({".filter.group", "cget", "-values"}), (std::vector<std::string>{"All"}));
}

TEST_F(WindowTest, GroupListIsSortedByCharacterCodeWithAllFirst) {
    // Covers the edge cases at once: the group "b" occurs twice and is listed once, the empty
    // group is left out, and a group that is itself called All appears in addition to the fixed
    // first entry. Capitals sort before small letters, and the umlaut comes after both.
    open({weekly_event("1", "a", "b", "1111111", kSix), weekly_event("2", "b", "Ä", "1111111", kSix),
          weekly_event("3", "c", "B", "1111111", kSix), weekly_event("4", "d", "", "1111111", kSix),
          weekly_event("5", "e", "All", "1111111", kSix), weekly_event("6", "f", "a", "1111111", kSix),
          weekly_event("7", "g", "b", "1111111", kSix)});
    EXPECT_EQ(texts({".filter.group", "cget", "-values"}),
              (std::vector<std::string>{"All", "All", "B", "a", "b", "Ä"}));
}

TEST_F(WindowTest, ChosenGroupSurvivesWeekStepsOnlyWhileItHasRunTimes) {
    open();
    EXPECT_EQ(texts({".filter.group", "cget", "-values"}),
              (std::vector<std::string>{"All", "News", "Shows", "Specials"}));
    // Specials has starts in this week only. After the step to the next week the choice would
    // match nothing, so it falls back to All, while News, which runs daily, is kept on the way
    // back.
    interp().call({".filter.group", "set", "Specials"});
    interp().call({".toolbar.next", "invoke"});
    EXPECT_EQ(texts({".filter.group", "cget", "-values"}), (std::vector<std::string>{"All", "News", "Shows"}));
    EXPECT_EQ(text({".filter.group", "get"}), "All");

    interp().call({".filter.group", "set", "News"});
    interp().call({".toolbar.previous", "invoke"});
    EXPECT_EQ(texts({".filter.group", "cget", "-values"}),
              (std::vector<std::string>{"All", "News", "Shows", "Specials"}));
    EXPECT_EQ(text({".filter.group", "get"}), "News");
}

TEST_F(WindowTest, TclSyntaxInEventDataIsShownLiterally) {
    // Names and groups hold a Tcl command, a variable and an open brace. If any of them were
    // evaluated as a script on its way to a widget, the file pwned would appear in the working
    // folder or an error would be reported.
    open({weekly_event("1", "[exec touch pwned]", "$x {", "1111111", kSix),
          weekly_event("2", "$x {", "[exec touch pwned]", "1111111", kSix),
          weekly_event("3", "🎙 Show", "🔄 Loop", "1111111", kSix)});
    EXPECT_EQ(texts({".filter.group", "cget", "-values"}),
              (std::vector<std::string>{"All", "$x {", "[exec touch pwned]", "🔄 Loop"}));
    // Index 0 is All, so the three real groups are chosen in turn. Refresh then rebuilds the group
    // list while such a name is the current choice, which sends the text through the widget in
    // both directions.
    for (int index : {1, 2, 3}) {
        interp().call({".filter.group", "current", index});
        interp().call({"event", "generate", ".filter.group", "<<ComboboxSelected>>"});
        interp().call({".toolbar.refresh", "invoke"});
        interp().update();
    }
    EXPECT_EQ(text({".filter.group", "get"}), "🔄 Loop");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "pwned"));
    EXPECT_EQ(errors_.str(), "");
}

// Opening changes no setting and writes nothing; a change writes the file in
// its layout, every key in its place.
TEST_F(WindowTest, ASavedChangeWritesTheSettingsInTheirLayout) {
    settings_ = Settings::from_json(nlohmann::ordered_json::parse(R"({"admin_sdl": "C:\\Radio\\Admin.sdl", "theme": "coastal_light",
                                    "extra": {"n": [1, 2], "e": []}, "export_directory": "D:\\Web Ä"})"));
    open();
    EXPECT_EQ(&window_->current_theme(), &get_theme("coastal_light"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "settings.json"));
    interp().call({".menubar.view.theme", "invoke", 0});  // Midnight Studio
    EXPECT_EQ(dir_.read("settings.json"),
              platform_line_ends("{\n"
              "    \"admin_sdl\": \"C:\\\\Radio\\\\Admin.sdl\",\n"
              "    \"theme\": \"midnight_studio\",\n"
              "    \"extra\": {\n"
              "        \"n\": [\n"
              "            1,\n"
              "            2\n"
              "        ],\n"
              "        \"e\": []\n"
              "    },\n"
              "    \"export_directory\": \"D:\\\\Web \xC3\x84\"\n"
              "}"));
}

TEST_F(WindowTest, StoredThemeThatNamesNoThemeOpensTheDefaultAndIsSavedBack) {
    for (const char* stored : {"Radio_Zelmora", "Coastal Light", "", "nope"}) {
        settings_.theme = stored;
        open();
        EXPECT_EQ(&window_->current_theme(), &get_theme("radio_zelmora")) << stored;
        EXPECT_EQ(held().theme, "radio_zelmora");
        EXPECT_EQ(dir_.read("settings.json"),
                  platform_line_ends("{\n    \"admin_sdl\": \"Admin.sdl\",\n    \"theme\": \"radio_zelmora\",\n"
                  "    \"export_directory\": \"\"\n}"));
        EXPECT_EQ(text({"set", text({".menubar.view.theme", "entrycget", 0, "-variable"})}), "radio_zelmora");
        window_.reset();
    }
}

TEST_F(WindowTest, ThemeSwitchAppliesSavesAndRecoloursTheMenus) {
    open();
    // The order makes each step a change from the theme before, so a switch that does nothing
    // cannot pass on colours that were already there.
    for (int index : {1, 3, 2, 0}) {
        const ThemeEntry& entry = THEMES[index];
        interp().call({".menubar.view.theme", "invoke", index});
        EXPECT_EQ(&window_->current_theme(), &entry.theme);
        // The file is read after each switch, since a choice is stored at once and not when the
        // window closes.
        EXPECT_EQ(dir_.read("settings.json"), platform_line_ends("{\n    \"admin_sdl\": \"Admin.sdl\",\n    \"theme\": \"" +
                                                  std::string(entry.id) + "\",\n    \"export_directory\": \"\"\n}"));
        EXPECT_EQ(text({"ttk::style", "lookup", "TButton", "-background"}), entry.theme.surface_alt);
        EXPECT_EQ(text({".", "cget", "-background"}), entry.theme.background);
        for (const char* menu : {".menubar", ".menubar.file", ".menubar.view", ".menubar.view.theme"}) {
            EXPECT_EQ(text({menu, "cget", "-background"}), entry.theme.surface) << menu;
            EXPECT_EQ(text({menu, "cget", "-activebackground"}), entry.theme.accent) << menu;
        }
    }
}

TEST_F(WindowTest, FailedWeekComputationIsReportedAndTheWindowGoesOn) {
    // One step back from this week leaves the range of years the dates can hold, so the refresh
    // behind the button throws.
    now_ = DateTime::of(1, 1, 3, 12, 0, 0);  // the first week there is
    open();
    const std::string first_week = status();
    // Has to be found out in a step inside the loop, because the loop ends with the window
    // destroyed and the status bar gone.
    bool alive_after_error = false;
    run_loop({Obj::list({".toolbar.previous", "invoke"}),
              step([&] { alive_after_error = interp().main_window_exists() && status() == first_week; }),
              Obj::list({".toolbar.next", "invoke"})});
    EXPECT_TRUE(alive_after_error);
    EXPECT_EQ(errors_.str(), "Error in window callback: Schedule error: The week lies outside the years 1 to 9999.\n");
    // The step after the failed one went one week on from the offset the failure left.
    EXPECT_EQ(controller_->get_week_offset(), 0);
    EXPECT_EQ(window_->runtimes().size(), 17u);
}

// A theme that cannot be saved stays for this run, the status bar says so,
// and no later save writes it.
TEST_F(WindowTest, AThemeThatCannotBeSavedIsUsedForThisRunOnly) {
    open();
    std::filesystem::create_directory(dir_.path() / "settings.json");
    interp().call({".menubar.view.theme", "invoke", 1});
    EXPECT_EQ(errors_.str(), "");
    EXPECT_TRUE(text({".status.reload", "cget", "-text"})
                    .starts_with("The theme is used for this run only: settings.json could not be saved: "))
        << text({".status.reload", "cget", "-text"});
    EXPECT_EQ(&window_->current_theme(), &get_theme("coastal_light"));
    EXPECT_EQ(held().theme, "midnight_studio");

    // The window's next save (its size as it closes) leaves the theme out.
    std::filesystem::remove(dir_.path() / "settings.json");
    interp().call({"wm", "geometry", ".", "1050x650+10+20"});
    interp().update();
    const std::string shown = text({"wm", "geometry", "."});
    window_->close_window();
    EXPECT_EQ(load_settings().theme, "midnight_studio");
    EXPECT_EQ(load_settings().window_geometry, shown);
}

// A stored theme that names none opens the default, which is saved back: when
// the file cannot be written, the window opens all the same and says why.
TEST_F(WindowTest, AFailedSaveWhileOpeningIsSaidAndTheWindowOpens) {
    std::filesystem::create_directory(dir_.path() / "settings.json");
    settings_.theme = "nope";
    open();
    EXPECT_EQ(&window_->current_theme(), &get_theme("radio_zelmora"));
    EXPECT_EQ(text({".status.reload", "cget", "-text"}).rfind(
                  "The theme is used for this run only: settings.json could not be saved: ", 0),
              0u);
    EXPECT_EQ(held().theme, "nope");
}

// What is edited by hand in settings.json while the window is open survives
// the window's own saves: a theme change, and the size saved at closing.
TEST_F(WindowTest, AHandEditWhileTheWindowIsOpenSurvivesItsSaves) {
    const struct {
        bool close;  // moved and closed, else another theme chosen
        const char* theme;
        const char* geometry;  // as the file ends with it
    } cases[] = {
        {false, "coastal_light", ""},
        {true, "midnight_studio", ",\n    \"window_geometry\": \"1050x650+10+20\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close ? "close after moving" : "theme change");
        dir_.write("settings.json", R"({"admin_sdl": "Admin.sdl", "theme": "midnight_studio", "extra": 1})");
        settings_ = load_settings();
        open();
        // By hand, as the window stands open: a key added before the others
        // and an unknown one changed.
        dir_.write("settings.json", R"({"upload_url": "sftp://radio@example.org/www/", "admin_sdl": "Admin.sdl",
                                       "theme": "midnight_studio", "extra": [2]})");
        if (c.close) {
            interp().call({"wm", "geometry", ".", "1050x650+10+20"});
            interp().update();
            window_->close_window();
        } else {
            interp().call({".menubar.view.theme", "invoke", 1});
        }
        EXPECT_EQ(dir_.read("settings.json"),
                  platform_line_ends(std::string("{\n    \"upload_url\": \"sftp://radio@example.org/www/\",\n"
                                                 "    \"admin_sdl\": \"Admin.sdl\",\n    \"theme\": \"") +
                                     c.theme + "\",\n    \"extra\": [\n        2\n    ]" + c.geometry + "\n}"));
        // The window holds the settings as it wrote them.
        EXPECT_EQ(held().upload_url, "sftp://radio@example.org/www/");
        window_.reset();
    }
}

TEST_F(WindowTest, ExitClosesTheWindowAndEndsTheLoop) {
    open();
    // The entry is invoked from an idle callback inside the running loop, as a real click would
    // be. Closing then happens while run() is on the stack, and run() has to return by itself.
    interp().after(10, [&] { interp().call({"after", "idle", Obj::list({".menubar.file", "invoke", "Exit"})}); });
    window_->run();
    EXPECT_FALSE(interp().main_window_exists());
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(WindowTest, ClosingWithUnsavedPublicCalendarEditsAsksWhetherToSaveThem) {
    using Call = tk::RecordingDialogs::Call;
    const Call question{"ask", "Public Calendar", CLOSE_QUESTION};
    struct Case {
        const char* label;
        bool edited;
        std::optional<std::string> answer;
        bool save_fails;
        bool closed;
        bool saved;
    };
    // Each row gives one situation and its outcome. A failed save and a missing answer both keep
    // the window open, since closing would lose the edits without the user's consent.
    const std::vector<Case> cases = {
        {"no edits", false, std::nullopt, false, true, false},
        {"save", true, "Save", false, true, true},
        {"save that fails", true, "Save", true, false, false},
        {"don't save", true, "Don't Save", false, true, false},
        {"cancel", true, "Cancel", false, false, false},
        {"no answer", true, std::nullopt, false, false, false},
    };
    const std::filesystem::path selection = dir_.path() / "public_calendar.json";
    for (const bool via_menu : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (via_menu ? ", File > Exit" : ", close button"));
            // Removes whatever the round before left: a saved file, or the folder that was put in
            // its place to make the save fail. remove_all() handles both, and also nothing at all.
            std::filesystem::remove_all(selection);
            dialogs_.calls.clear();
            dialogs_.answers = {c.answer};
            open();
            // The row belongs to the window object, not to the Tk widget, so event_id can still be
            // read after the main window is destroyed, until window_.reset().
            CandidateRow& row = *window_->public_calendar().rows().front();
            if (c.edited) row.selected_var.set(true);
            // Created after the window has opened, so the folder stands in the way of the save
            // alone and opening is not affected.
            if (c.save_fails) std::filesystem::create_directory(selection);
            // Both ways out run the same command, but each is taken through its own entry point.
            // "end" is the last entry of the File menu, Exit.
            if (via_menu) interp().call({".menubar.file", "invoke", "end"});
            else interp().call({text({"wm", "protocol", ".", "WM_DELETE_WINDOW"})});

            EXPECT_EQ(interp().main_window_exists(), !c.closed);
            // Guards the call to front() below: with edits and no dialog the test stops here
            // instead of reading from an empty vector.
            ASSERT_FALSE(dialogs_.calls.empty() && c.edited);
            if (c.edited) {
                EXPECT_EQ(dialogs_.calls.front(), question);
            } else {
                EXPECT_TRUE(dialogs_.calls.empty());
            }
            if (c.save_fails) {
                // The question comes first and the error of the failed save second. In the other
                // cases there is at most the question.
                ASSERT_EQ(dialogs_.calls.size(), 2u);
                EXPECT_EQ(dialogs_.calls[1].kind, "error");
                EXPECT_EQ(dialogs_.calls[1].title, "Public Calendar");
            } else {
                EXPECT_LE(dialogs_.calls.size(), 1u);
            }
            EXPECT_EQ(std::filesystem::is_regular_file(selection), c.saved);
            if (c.saved) {
                EXPECT_NE(testing::read_bytes(selection).find("\"event_id\": \"" + row.event_id + "\""),
                          std::string::npos);
            }
            // What stays open keeps the edit.
            if (!c.closed) {
                EXPECT_TRUE(row.selected_var.get());
                EXPECT_TRUE(window_->public_calendar().has_unsaved_edits());
                // Destroys the window directly, past the close path, so the edit that is still
                // there raises no second question.
                interp().call({"destroy", "."});
            }
            window_.reset();
        }
    }
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(WindowTest, AnEventNameOfTenThousandCharactersKeepsEveryWidgetWithinTheLimit) {
    const std::string name(10000, 'N');
    // Both shows start at 06:00 on each day, so the long name also appears in the texts made for
    // conflicts. The group is just as long, because it reaches the filter's list and the details.
    open({weekly_event("1", name, std::string(10000, 'G'), "1111111", kSixAndSeven),
          weekly_event("2", "News", "News", "1111111", kSix)});
    for (const char* tab : {".notebook.events", ".notebook.calendar", ".notebook.public"}) {
        SCOPED_TRACE(tab);
        interp().call({".notebook", "select", tab});
        // A tab gets its real size once it is selected and laid out, so each one is selected
        // before the largest widget is looked for.
        interp().update();
        const testing::WidgetExtent extent = testing::largest_widget(interp(), ".");
        EXPECT_LE(extent.width, testing::kLargestWindow) << extent.widest;
        EXPECT_LE(extent.height, testing::kLargestWindow) << extent.tallest;
    }
    // The calendar's entries show the name's beginning, the details all of it.
    bool cut_entry = false;
    for (const Obj& item : interp().call({FillSpy::kCalendar, "find", "all"}).elements()) {
        if (text({FillSpy::kCalendar, "type", item}) != "text") continue;
        const std::string shown = text({FillSpy::kCalendar, "itemcget", item, "-text"});
        // Entries of News and the labels have no run of three capital N, so this picks out the
        // long name's entries.
        if (shown.find("NNN") == std::string::npos) continue;
        EXPECT_TRUE(shown.ends_with("\u2026")) << shown.size();
        // The size is in bytes, with the time in front and the ellipsis, which is three bytes in
        // UTF-8. The limit leaves room for wording but not for the 10000 characters.
        EXPECT_LT(shown.size(), 300u);
        cut_entry = true;
    }
    // Without this flag the loop would pass even if it had found no entry of the long name at all.
    EXPECT_TRUE(cut_entry);
    for (const std::string& item : texts({FillSpy::kList, "children", ""})) {
        // The list's Event column holds the uncut name, so it can be compared in full. One row is
        // enough, as each start of the event gives the same name in its details.
        if (text({FillSpy::kList, "set", item, "Event"}) != name) continue;
        interp().call({FillSpy::kList, "selection", "set", item});
        break;
    }
    window_->show_selected_event();
    ASSERT_FALSE(dialogs_.calls.empty());
    EXPECT_NE(dialogs_.calls.back().text.find("Event: " + name + "\n"), std::string::npos);
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(WindowTest, FilterChangesRunWithoutErrors) {
    open();
    interp().call({".filter.search", "insert", 0, "news"});
    interp().call({".filter.conflicts", "invoke"});
    interp().call({"event", "generate", ".filter.group", "<<ComboboxSelected>>"});
    // Runs the refill that the three changes have asked for; without it the test would end before
    // the code that could fail has run.
    interp().update();
    EXPECT_EQ(errors_.str(), "");
    EXPECT_TRUE(dialogs_.calls.empty());
}

TEST_F(WindowTest, SwitchToAnIdThatNamesNoThemeAppliesTheDefaultAndSavesIt) {
    open();
    const std::string theme_var = text({".menubar.view.theme", "entrycget", 0, "-variable"});
    const std::string change_theme = text({".menubar.view.theme", "entrycget", 0, "-command"});
    for (const char* id : {"Radio_Zelmora", "Coastal Light", "", "radio_zelmora ", "nope"}) {
        SCOPED_TRACE(std::string("theme_var = \"") + id + "\"");
        interp().call({".menubar.view.theme", "invoke", 1});  // Coastal Light
        ASSERT_EQ(&window_->current_theme(), &get_theme("coastal_light"));
        interp().call({"set", theme_var, id});
        interp().call({change_theme});  // what the radio entries run
        EXPECT_EQ(&window_->current_theme(), &get_theme("radio_zelmora"));
        EXPECT_EQ(text({"set", theme_var}), "radio_zelmora");
        EXPECT_EQ(held().theme, "radio_zelmora");
        EXPECT_EQ(dir_.read("settings.json"),
                  platform_line_ends("{\n    \"admin_sdl\": \"Admin.sdl\",\n    \"theme\": \"radio_zelmora\",\n"
                  "    \"export_directory\": \"\"\n}"));
        // Radio Zelmora's colours as designed: window, styles and every menu.
        EXPECT_EQ(text({".", "cget", "-background"}), "#07153D");
        EXPECT_EQ(text({"ttk::style", "lookup", "TButton", "-background"}), "#12346F");
        EXPECT_EQ(text({"ttk::style", "lookup", "Status.TLabel", "-foreground"}), "#B9CBE5");
        for (const char* menu : {".menubar", ".menubar.file", ".menubar.view", ".menubar.view.theme"}) {
            EXPECT_EQ(text({menu, "cget", "-background"}), "#0B2455") << menu;
            EXPECT_EQ(text({menu, "cget", "-activebackground"}), "#FF9F43") << menu;
        }
    }
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(WindowTest, EveryFilterChangeRefillsTheEventsListOnce) {
    FillSpy& fills = open_watched(options());
    const std::string search_var = var_of(".filter.search", "-textvariable");
    const std::string conflict_var = var_of(".filter.conflicts", "-variable");
    struct Action {
        const char* what;
        std::function<void()> run;
        long refills;
        const char* search_after;
        const char* conflicts_after;
    };
    // The rows depend on their order, as each one continues from the text and the choice that the
    // row before left. The column with the number of refills is 1 for a filter change and 0 for
    // what does not filter.
    const std::vector<Action> actions = {
        {"typing a letter into the search field", [&] { press_key(".filter.search", "n"); }, 1, "n", "0"},
        {"deleting it again", [&] { press_key(".filter.search", "BackSpace"); }, 1, "", "0"},
        {"the program writing the search text", [&] { interp().call({"set", search_var, "News"}); }, 1, "News", "0"},
        {"clicking Only Conflicts", [&] { click(".filter.conflicts"); }, 1, "News", "1"},
        {"clicking it again", [&] { click(".filter.conflicts"); }, 1, "News", "0"},
        {"the program writing Only Conflicts, unchanged", [&] { interp().call({"set", conflict_var, 0}); }, 1, "News",
         "0"},
        {"choosing a group from the list", [&] { choose_group(2); }, 1, "News", "0"},
        {"setting the group without choosing it", [&] { interp().call({".filter.group", "set", "News"}); }, 0,
         "News", "0"},
        {"switching the theme", [&] { interp().call({".menubar.view.theme", "invoke", 1}); }, 0, "News", "0"},
    };
    for (const Action& action : actions) {
        // Counting from a mark keeps each row's result apart from the refills before it, without
        // clearing the spy.
        const long before = fills.count("list");
        action.run();
        // A filter change only asks for the refill, which happens when the loop runs. Without
        // update() the count would still be that of the row before.
        interp().update();
        EXPECT_EQ(fills.count("list") - before, action.refills) << action.what;
        EXPECT_EQ(text({"set", search_var}), action.search_after) << action.what;
        EXPECT_EQ(text({"set", conflict_var}), action.conflicts_after) << action.what;
    }
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(WindowTest, FailingRefillWhileTheUserFiltersIsReportedOnStderrAndTheLoopGoesOn) {
    // Declared before the window opens, so all that the window writes to standard error during the
    // test is in this buffer.
    const CapturedStderr captured;
    FillSpy& fills = open_watched(WindowOptions{.dialogs = &dialogs_});
    fills.fail_list = true;
    // The names are fetched now, because after the loop the widgets cannot be asked any more,
    // while the variables can still be read.
    const std::string search_var = var_of(".filter.search", "-textvariable");
    const std::string conflict_var = var_of(".filter.conflicts", "-variable");
    const std::string group_var = var_of(".filter.group", "-textvariable");
    std::vector<std::size_t> reported_so_far;
    const auto lines = [&] {
        const std::string reported = captured.text();
        return static_cast<std::size_t>(std::count(reported.begin(), reported.end(), '\n'));
    };
    const auto check = [&] {
        return step([&] {
            // Remembers how many lines have been written by the time of each check, which shows
            // that every failing action was reported in its turn and not all of them at the end.
            if (interp().main_window_exists()) reported_so_far.push_back(lines());
        });
    };
    run_loop({step([&] { press_key(".filter.search", "n"); }), check(),
              step([&] { click(".filter.conflicts"); }), check(),
              step([&] { choose_group(1); }), check(),
              step([&] { fills.fail_list = false; }), Obj::list({".toolbar.next", "invoke"})});

    // One line after each of the three actions: a report that is repeated, held back or written
    // twice would change this sequence.
    EXPECT_EQ(reported_so_far, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(lines(), 3u);  // nothing more after the failures stopped
    std::istringstream reported(captured.text());
    std::string line;
    while (std::getline(reported, line)) {
        EXPECT_EQ(line.rfind("Error in window callback: ", 0), 0u) << line;
        EXPECT_NE(line.find("Toolkit error: the events list cannot be refilled"), std::string::npos) << line;
    }
    // What the user did stays, and the week step after the errors ran.
    EXPECT_EQ(text({"set", search_var}), "n");
    EXPECT_EQ(text({"set", conflict_var}), "1");
    EXPECT_EQ(text({"set", group_var}), "News");
    // Three failed refills and the one of the week step. The failed ones count because the spy
    // notes a refill before it throws.
    EXPECT_EQ(fills.count("list"), 4);
    EXPECT_EQ(window_->runtimes().size(), 17u);
}

TEST_F(WindowTest, UpdateCycleRebuildsGroupsThenListThenCalendarThenStatusBar) {
    // The proof rests on what the spy saw in the middle of an update: the list's refill must
    // already find the new groups, while both refills must still find the old status text.
    FillSpy& fills = open_watched(options());
    const std::vector<std::string> with_specials = {"All", "News", "Shows", "Specials"};
    const std::vector<std::string> without_specials = {"All", "News", "Shows"};
    struct Step {
        const char* button;
        std::vector<std::string> groups;  // of the new week
        std::string status_before, status_after;
    };
    // The refresh row has the same status before and after, so it can show the order of the two
    // fills but not that of the status bar. The week steps show both.
    const std::vector<Step> steps = {
        {".toolbar.next", without_specials, kThisWeek, kNextWeek},
        {".toolbar.refresh", without_specials, kNextWeek, kNextWeek},
        {".toolbar.previous", with_specials, kNextWeek, kThisWeek},
        {".toolbar.previous", without_specials, kThisWeek, kPreviousWeek},
        {".toolbar.today", with_specials, kPreviousWeek, kThisWeek},
    };
    for (const Step& step : steps) {
        fills.runs.clear();
        interp().call({step.button, "invoke"});
        // Exactly two fills for each update, one of each tab, so that no update draws a tab twice.
        // It also guards the index accesses below.
        ASSERT_EQ(fills.runs.size(), 2u) << step.button;
        // The list is refilled after the group list is rebuilt, the calendar
        // after the list, and the status bar is set last.
        EXPECT_EQ(fills.runs[0].tab, "list") << step.button;
        EXPECT_EQ(fills.runs[0].groups, step.groups) << step.button;
        EXPECT_EQ(fills.runs[0].status, step.status_before) << step.button;
        EXPECT_EQ(fills.runs[1].tab, "calendar") << step.button;
        EXPECT_EQ(fills.runs[1].status, step.status_before) << step.button;
        EXPECT_EQ(status(), step.status_after) << step.button;
    }
    EXPECT_EQ(errors_.str(), "");
}


// The events list and the calendar inside the window.
class ListAndCalendarTest : public WindowTest {
protected:
    static constexpr const char* kTree = ".notebook.events.list.tree";
    static constexpr const char* kCanvas = ".notebook.calendar.view.canvas";

    // Shows the Calendar tab; returns once its first show has been handled
    // (the one-shot <Map> binding is gone).
    void show_calendar() {
        interp().call({".notebook", "select", ".notebook.calendar"});
        EXPECT_TRUE(wait_until(interp(), "the calendar's first show", [&] { return !first_show_pending(); }));
    }
    bool first_show_pending() { return !text({"bind", kCanvas, "<Map>"}).empty(); }
    double view_top() { return interp().call({kCanvas, "canvasy", 0}).to_double(); }
    void double_click(const char* path, int x, int y) {
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(send_pointer_when_viewable(interp(), path, {"<ButtonPress-1>", "<ButtonRelease-1>"}, {"-x", x, "-y", y}));
        interp().update();
    }
    std::vector<std::string> details_shown() {
        std::vector<std::string> out;
        for (const auto& call : dialogs_.calls) {
            EXPECT_EQ(call.kind, "info");
            EXPECT_EQ(call.title, "Event Details");
            out.push_back(call.text.substr(0, call.text.find(" \u00B7 ")));
        }
        return out;
    }
    std::size_t command_count() { return interp().call({"info", "commands"}).elements().size(); }
};

TEST_F(ListAndCalendarTest, OpeningFillsTheListAndCalendarAndTheFirstShowScrollsToThePreviousHour) {
    now_ = DateTime::of(2025, 1, 8, 14, 40, 0);
    open();
    EXPECT_EQ(texts({kTree, "children", ""}).size(), 18u);
    // The values come back as a Tcl list, with braces around elements that contain spaces: state,
    // start, group and name. The 2 is the number of events that start together on Monday at 06:00.
    EXPECT_EQ(text({kTree, "item", texts({kTree, "children", ""}).front(), "-values"}),
              "{\u26A0 Possible conflict (2)} {06.01.2025 06:00:00} Shows {Morning Show}");
    // In an entry's tag the numbers are the day counted from Monday, the hour and the place within
    // that hour's box, so this is the first entry of Monday at 06:00.
    EXPECT_FALSE(texts({kCanvas, "find", "withtag", "event_0_6_0"}).empty());
    // Nothing moves the calendar while it is hidden, however long that lasts.
    run_loop_for(interp(), std::chrono::milliseconds(300));
    EXPECT_TRUE(first_show_pending());
    // The clock moves on between opening and the first show. The expected view shows which time
    // counts: the hour before 15 is 14, and 14 * 220 is 3080, whereas the opening time would give
    // 2860.
    now_ = DateTime::of(2025, 1, 8, 15, 5, 0);
    show_calendar();
    EXPECT_EQ(view_top(), 3080);
    // Later shows leave the view where the user put it.
    interp().call({kCanvas, "yview", "moveto", 0.2});
    const double top = view_top();
    interp().call({".notebook", "select", ".notebook.events"});
    interp().update();
    interp().call({".notebook", "select", ".notebook.calendar"});
    interp().update();
    EXPECT_EQ(view_top(), top);
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(ListAndCalendarTest, ScrollToTheCurrentHour) {
    open();
    show_calendar();
    // The view goes to the row of the hour before, at 220 pixels an hour: 14:05 gives 13 * 220 =
    // 2860 and 2:30 gives 220. In the first two hours of the day the result is 0, since there is
    // nothing above the top.
    const std::vector<std::pair<DateTime, double>> cases = {
        {DateTime::of(2025, 1, 8, 0, 59, 0), 0},
        {DateTime::of(2025, 1, 8, 1, 0, 0), 0},
        {DateTime::of(2025, 1, 8, 14, 5, 0), 2860},
        {DateTime::of(2025, 1, 8, 2, 30, 0), 220},
    };
    for (const auto& [now, top] : cases) {
        now_ = now;
        window_->scroll_to_current_time();
        EXPECT_EQ(view_top(), top) << now.to_string();
        // The whole drawing is 5315 pixels high, 35 for the headings and 24 * 220 for the hours.
        // The fraction must match it, or the scrollbar would not agree with the view.
        EXPECT_DOUBLE_EQ(interp().call({kCanvas, "yview"}).elements().at(0).to_double(), top / 5315.0);
    }
}

TEST_F(ListAndCalendarTest, WheelScrollsTheCalendarByWholeNotches) {
    open();
    show_calendar();
    interp().call({kCanvas, "yview", "moveto", 0.5});
    const auto moved_by = [&](std::vector<Obj> event) {
        const double before = view_top();
        const std::string sequence = event.front().text();
        EXPECT_TRUE(send_pointer_when_viewable(interp(), kCanvas, {sequence}, std::vector<Obj>(event.begin() + 1, event.end())));
        interp().update();
        return view_top() - before;
    };
    // One unit is a tenth of the visible height, rounded to whole pixels.
    const double unit = moved_by({"<MouseWheel>", "-delta", -120});
    ASSERT_GT(unit, 10);
    EXPECT_NEAR(moved_by({"<MouseWheel>", "-delta", -240}), 2 * unit, 2);
    EXPECT_NEAR(moved_by({"<MouseWheel>", "-delta", 120}), -unit, 1);
    EXPECT_EQ(moved_by({"<MouseWheel>", "-delta", 119}), 0);
    EXPECT_EQ(moved_by({"<MouseWheel>", "-delta", -119}), 0);
    EXPECT_NEAR(moved_by({"<ButtonPress-5>"}), unit, 1);
    EXPECT_NEAR(moved_by({"<ButtonPress-4>"}), -unit, 1);
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(ListAndCalendarTest, RedrawsKeepTheViewAndAddNoCommands) {
    FillSpy& fills = open_watched(options());
    show_calendar();
    interp().call({kCanvas, "yview", "moveto", 0.3});
    const double top = view_top();
    // Taken after the first show, so the one-time work done there does not count as growth.
    const std::size_t commands = command_count();
    for (const char* button : {".toolbar.next", ".toolbar.next", ".toolbar.refresh", ".toolbar.previous"}) {
        interp().call({button, "invoke"});
        interp().update();
        EXPECT_EQ(view_top(), top) << button;
    }
    // A burst of size changes redraws once.
    fills.runs.clear();
    // Twenty different widths arrive before the loop runs again. They must be gathered into the
    // single redraw that update() then carries out.
    for (int width = 600; width < 620; ++width)
        interp().call({"event", "generate", kCanvas, "<Configure>", "-width", width, "-height", 400});
    interp().update();
    EXPECT_EQ(fills.count("calendar"), 1);
    // The many redraws make even one leftover command for each of them plain in the final count.
    for (int i = 0; i < 1000; ++i) window_->redraw_calendar();
    interp().call({".menubar.view.theme", "invoke", 0});
    EXPECT_EQ(view_top(), top);
    EXPECT_EQ(command_count(), commands);
}

TEST_F(ListAndCalendarTest, TypingBeforeTheListIsRefilledCostsOneRefillOfTheLastText) {
    FillSpy& fills = open_watched(options());
    fills.runs.clear();
    // The keys are sent without running the loop in between, so the refill for the first letter is
    // still waiting when the last one arrives. Handling the loop after each key would give four
    // refills.
    for (const char* key : {"s", "p", "e", "c"}) press_key(".filter.search", key);
    interp().update();
    EXPECT_EQ(fills.count("list"), 1);
    // The one row has been filtered by the full text "spec", and not by the letters typed when the
    // refill was first asked for.
    EXPECT_EQ(texts({kTree, "children", ""}).size(), 1u);
    EXPECT_EQ(text({kTree, "set", texts({kTree, "children", ""}).front(), "Event"}), "Special");
}

TEST_F(ListAndCalendarTest, DoubleClickOpensTheRowUnderThePointerOrElseTheSelectedRow) {
    open();
    const std::vector<std::string> rows = texts({kTree, "children", ""});
    // The box is x, y, width and height. It is empty for a row that is scrolled out of view, so
    // the rows asked for have to be visible.
    const std::vector<Obj> second = interp().call({kTree, "bbox", rows[1]}).elements();
    const int second_y = static_cast<int>(second.at(1).to_int()) + 5;
    const std::vector<Obj> last = interp().call({kTree, "bbox", rows.back()}).elements();
    // Three row heights below the top of the last row is empty space in the list. The assertion
    // that follows makes sure the point is still inside the widget.
    const int below = static_cast<int>(last.at(1).to_int() + 3 * last.at(3).to_int());
    ASSERT_LT(below, interp().call({"winfo", "height", kTree}).to_int());

    // Nothing is selected yet, so a double click on empty space has no row to open.
    double_click(kTree, 50, below);
    EXPECT_TRUE(dialogs_.calls.empty());
    double_click(kTree, 50, second_y);
    // The rows start with Monday 06:00 twice, Monday 07:00 and Tuesday 06:00 twice, so index 4 is
    // News on Tuesday. That differs from the row opened before, which shows that the selection
    // decided.
    interp().call({kTree, "selection", "set", rows[4]});
    double_click(kTree, 50, below);
    EXPECT_EQ(details_shown(),
              (std::vector<std::string>{"Event: News\nID: 2\nGroup: News\n\nStart: Monday, 06.01.2025 06:00:00",
                                        "Event: News\nID: 2\nGroup: News\n\nStart: Tuesday, 07.01.2025 06:00:00"}));
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(ListAndCalendarTest, DoubleClickOnACalendarEntryOpensItsDetails) {
    open();
    // Fetches the script bound to the entry's tag and runs its words as one command. Wednesday is
    // day 2 and Special starts at 10:00, which gives the tag.
    interp().call(interp().call({kCanvas, "bind", "event_2_10_0", "<Double-Button-1>"}).elements());
    EXPECT_EQ(details_shown(),
              (std::vector<std::string>{"Event: Special\nID: 3\nGroup: Specials\n\nStart: Wednesday, 08.01.2025 10:00:00"}));
}

TEST_F(ListAndCalendarTest, ConflictRowsTakeEachThemesColours) {
    open();
    // Runs through the whole theme table, so a theme added later is covered without a change here.
    for (int index = 0; index < static_cast<int>(THEMES.size()); ++index) {
        interp().call({".menubar.view.theme", "invoke", index});
        const Theme& theme = THEMES[static_cast<std::size_t>(index)].theme;
        EXPECT_EQ(text({kTree, "tag", "configure", "conflict", "-background"}), theme.conflict_row);
        EXPECT_EQ(text({kTree, "tag", "configure", "conflict", "-foreground"}), theme.text);
        EXPECT_EQ(text({kCanvas, "cget", "-background"}), theme.background);
    }
}

// A scheduler file section: an event on the masked weekdays (Sunday first) at the masked hours.
std::string sdl_event(int id, const std::string& name, const std::string& days, const std::string& hours) {
    // Builds the lines of one event section. Minutes=0 means one start in each masked hour, on the
    // hour, and sections can be joined by adding the strings, since each ends with a line end.
    return "[event" + std::to_string(id) + "]\nID=" + std::to_string(id) + "\nTaskName=" + name +
           "\nGroupName=Shows\nEnabledEvent=1\nUseDaysOfWeek=1\nDays=" + days + "\nTimeType=1\nHours=" + hours +
           "\nMinutes=0\n";
}

// The window on a scheduler file in the working folder, looked at every 40 ms.
class ReloadTest : public ListAndCalendarTest {
protected:
    // Short, so the tests finish quickly, and long enough for several looks to fall into one
    // let_looks_pass().
    static constexpr int kInterval = 40;
    using Names = std::vector<std::string>;

    // The window open on the file, its fills watched, and no look at the file yet.
    FillSpy& open_unwatched(const std::string& sdl, int interval = kInterval) {
        // The file is written before it is loaded and before the window opens, so the window and
        // the file agree at the start and the first change is the one the test makes.
        dir_.write("Admin.sdl", sdl);
        WindowOptions with_watch = options();
        // Sets the interval but starts nothing. The looks begin with watch_scheduler_file() or
        // with run(), which is why open_on() makes the extra call.
        with_watch.watch_interval = std::chrono::milliseconds(interval);
        open(Database(settings_.admin_sdl).load_events(), with_watch);
        return watch_fills();
    }
    FillSpy& open_on(const std::string& sdl, int interval = kInterval) {
        FillSpy& fills = open_unwatched(sdl, interval);
        window_->watch_scheduler_file();
        return fills;
    }
    // Replaces the file through a new file renamed over it, as many editors save.
    void save_by_rename(const std::string& sdl) {
        // The new content is complete before it takes the place of the old, so a look finds either
        // the one or the other and not a part.
        dir_.write("Admin.sdl.new", sdl);
        std::filesystem::rename(dir_.path() / "Admin.sdl.new", dir_.path() / "Admin.sdl");
    }
    Names names() {
        Names out;
        // The rows in the order they are displayed, so a comparison checks filter, sorting and
        // content together.
        for (const std::string& id : texts({kTree, "children", ""})) out.push_back(text({kTree, "set", id, "Event"}));
        return out;
    }
    std::string note() { return text({".status.reload", "cget", "-text"}); }
    ::testing::AssertionResult list_shows(const Names& expected) {
        // The result carries a message of its own, so a test can assert it and is told what it
        // waited for. Waiting ends as soon as the list matches.
        return wait_until(interp(), "the list to show the file's events", [&] { return names() == expected; });
    }
    ::testing::AssertionResult note_says(const std::string& expected) {
        return wait_until(interp(), "the note \"" + expected + "\"", [&] { return note() == expected; });
    }
    // Handles events for a number of looks at the file, for what must not happen.
    void let_looks_pass(int looks, int interval = kInterval) {
        // Only time shows that something does not happen. Four looks at 40 ms are 160 ms of
        // running loop.
        run_loop_for(interp(), std::chrono::milliseconds(looks * interval));
    }
};

// Two events on different days and hours, so they do not conflict, and the list shows which
// version of the file was read.
const std::string kMondaySix = sdl_event(1, "Morning Show", "0100000", "000000100000000000000000");
const std::string kTuesdaySeven = sdl_event(2, "Late Show", "0010000", "000000010000000000000000");

// The note at the status bar's end stands beside the counts when both fit
// and below them when not: it never covers the week.
TEST_F(ReloadTest, TheNoteNeverCoversTheWeek) {
    open_unwatched(kMondaySix);
    struct Box {
        std::int64_t x, y, width, height;
        bool meets(const Box& other) const {
            return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
                   other.y < y + height;
        }
    };
    const std::int64_t narrowest =
        std::max<std::int64_t>(640, interp().call({"wm", "minsize", "."}).elements()[0].to_int());
    // The widest a window can be on this screen with a frame (Windows keeps a
    // window within the screen).
    const std::int64_t widest =
        std::min<std::int64_t>(1800, interp().call({"winfo", "screenwidth", "."}).to_int() - 80);
    for (const std::int64_t width : {widest, narrowest}) {
        SCOPED_TRACE(width);
        interp().call({"wm", "geometry", ".", std::to_string(width) + "x700"});
        // In the narrow window a long note: the reason the file could not be read.
        if (width != widest) dir_.write("Admin.sdl", std::string("\xFF\xFE\0\0[\0\0\0", 8));
        window_->refresh_gui();
        ASSERT_TRUE(wait_until(interp(), "the window's new width",
                               [&] { return interp().call({"winfo", "width", "."}).to_int() == width; }));
        interp().update();
        Obj font = interp().call({"ttk::style", "lookup", "Status.TLabel", "-font"});
        if (font.text().empty()) font = Obj("TkDefaultFont");
        const std::int64_t line = interp().call({"font", "metrics", font, "-linespace"}).to_int();
        const Box counts{4, 4, interp().call({"font", "measure", font, status()}).to_int(), line};
        const auto number = [&](const char* what) {
            return interp().call({"winfo", what, ".status.reload"}).to_int();
        };
        const Box placed{number("x"), number("y"), number("width"), number("height")};
        EXPECT_NE(note(), "");
        EXPECT_FALSE(placed.meets(counts)) << placed.x << "," << placed.y << " counts " << counts.width;
        // Wholly inside the status bar, on a row of its own when the two do not fit side by side.
        EXPECT_LE(placed.y + placed.height, interp().call({"winfo", "height", ".status"}).to_int());
        EXPECT_GE(placed.x, 0);
        const std::int64_t bar = interp().call({"winfo", "width", ".status"}).to_int();
        EXPECT_EQ(placed.y >= line, counts.width + placed.width + 32 > bar);
        if (width == widest) {
            EXPECT_LT(placed.y, line);
        } else {
            EXPECT_GE(placed.y, line);  // the narrow window's counts leave no room beside them
        }
    }
}

// An upload's result stays in the status bar until the next thing done
// succeeds (here a step of the week).
TEST_F(ReloadTest, AnUploadsNoteGoesWithTheNextSuccessfulAction) {
    dir_.write("Admin.sdl", kMondaySix);
    settings_.upload_url = "sftp://radio@www.example.org/program/";
    WindowOptions with_uploads = options();
    with_uploads.uploads.test = [](const UploadOptions&) {};
    with_uploads.uploads.find_password = [](const std::string&) { return std::nullopt; };
    open(Database(settings_.admin_sdl).load_events(), with_uploads);
    window_->public_calendar().upload_actions().test_settings();
    ASSERT_TRUE(note_says("Upload settings work: sftp://radio@www.example.org/program/"));
    window_->next_week();
    EXPECT_EQ(note(), "");
    // Other notes stay.
    window_->refresh_gui();
    ASSERT_TRUE(note_says("Admin.sdl reloaded at 12:00:00"));
    window_->next_week();
    EXPECT_EQ(note(), "Admin.sdl reloaded at 12:00:00");
}

TEST_F(ReloadTest, AnAddedEventAppearsInListAndCalendar) {
    now_ = DateTime::of(2025, 1, 8, 9, 15, 30);
    FillSpy& fills = open_on(kMondaySix);
    EXPECT_EQ(names(), (Names{"Morning Show"}));
    EXPECT_EQ(note(), "");
    let_looks_pass(4);
    EXPECT_EQ(fills.count("list"), 0);  // nothing read while the file stays as it is

    report_.str("");
    save_by_rename(kMondaySix + kTuesdaySeven);
    ASSERT_TRUE(list_shows({"Morning Show", "Late Show"}));
    EXPECT_FALSE(texts({kCanvas, "find", "withtag", "event_1_7_0"}).empty());
    EXPECT_EQ(note(), "Admin.sdl reloaded at 09:15:30");
    EXPECT_EQ(status(), "OK: 2    |    Conflicts: 0    |    Events: 2    |    RunTimes: 2    |    Week: 06.01.2025 - 07.01.2025");
    // The public calendar tab lists the new event, and the event gone stays
    // listed, marked, with its unsaved tick.
    PublicCalendarTab& tab = window_->public_calendar();
    const auto rows = [&] {
        std::vector<std::string> out;
        for (const auto& row : tab.rows())
            out.push_back(row->internal_name + (row->in_scheduler_file ? "" : " (gone)") +
                          (row->selected_var.get() ? " [x]" : ""));
        return out;
    };
    EXPECT_EQ(rows(), (Names{"Late Show", "Morning Show"}));
    EXPECT_FALSE(tab.has_unsaved_edits());  // a new row is as the selection file has it
    tab.rows().back()->selected_var.set(true);
    save_by_rename(kTuesdaySeven);
    ASSERT_TRUE(list_shows({"Late Show"}));
    EXPECT_EQ(rows(), (Names{"Late Show", "Morning Show (gone) [x]"}));
    save_by_rename(kMondaySix);
    ASSERT_TRUE(list_shows({"Morning Show"}));
    EXPECT_EQ(rows(), (Names{"Late Show (gone)", "Morning Show [x]"}));
    const std::string programs = ".notebook.public.content.panes.programs";
    EXPECT_EQ(texts({"pack", "slaves", programs}).size(), 2u);  // no notice above the list
    EXPECT_NE(report_.str().find("Conflicts found: 0"), std::string::npos);  // the analyser's report again
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(ReloadTest, TheWatchStartsWithTheLoopNotWithTheWindow) {
    open_unwatched(kMondaySix);
    save_by_rename(kTuesdaySeven);
    let_looks_pass(4);
    EXPECT_EQ(note(), "");
    // The file was replaced and the loop has run for several intervals, yet nothing was read,
    // because an open window alone does not start the watch.
    EXPECT_EQ(names(), (Names{"Morning Show"}));

    // run() looks at the file; the window closes once it shows the new week,
    // or when the wait is over.
    Names shown;
    const auto give_up = std::chrono::steady_clock::now() + testing::kWaitDeadline;
    tk::Timer next;
    std::function<void()> check = [&] {
        // Copied out before the window is destroyed, since the list cannot be asked once the loop
        // has ended.
        shown = names();
        // The function sets its own next timer as long as the list is not there yet. It and the
        // timer are locals outside run(), so both live for the whole loop. The deadline keeps a
        // failure from hanging the test.
        if (shown == Names{"Late Show"} || std::chrono::steady_clock::now() > give_up) interp().call({"destroy", "."});
        else next = interp().start_timer(10, check);
    };
    next = interp().start_timer(10, check);
    window_->run();
    EXPECT_EQ(shown, (Names{"Late Show"}));
}

TEST_F(ReloadTest, AFileWrittenInTwoStepsIsReadOnlyWhenComplete) {
    const int interval = 300;  // the truncated file lasts well under one look, even under load
    FillSpy& fills = open_on(kMondaySix, interval);
    dir_.write("Admin.sdl", "");
    // A third of the interval, 100 ms, so the empty file is there for much less than the time
    // between two looks.
    let_looks_pass(1, interval / 3);  // the writer's pause between its two steps
    dir_.write("Admin.sdl", kMondaySix + kTuesdaySeven);
    ASSERT_TRUE(list_shows({"Morning Show", "Late Show"}));
    ASSERT_FALSE(fills.runs.empty());
    // The spy records the status from before each refill. Had the empty file been shown, the
    // refill that followed would have found a count of 0. The space after the 1 keeps numbers such
    // as 10 from matching.
    for (const FillSpy::Run& run : fills.runs) EXPECT_NE(run.status.find("RunTimes: 1 "), std::string::npos);
}

TEST_F(ReloadTest, AMissingFileKeepsTheWeekAndSaysWhyUntilItReturns) {
    FillSpy& fills = open_on(kMondaySix);
    std::filesystem::remove(dir_.path() / "Admin.sdl");
    ASSERT_TRUE(note_says("Admin.sdl could not be read: File not found: Admin.sdl"));
    EXPECT_EQ(names(), (Names{"Morning Show"}));
    // The failure touches only the note. The list is not even refilled with the same rows, so
    // selection and scrolling would stay as they are.
    EXPECT_EQ(fills.count("list"), 0);
    dir_.write("Admin.sdl", kTuesdaySeven);
    // The file comes back with other content than it had, so the list proves that it was read
    // again.
    ASSERT_TRUE(list_shows({"Late Show"}));
    EXPECT_EQ(note().rfind("Admin.sdl reloaded at ", 0), 0u);
    EXPECT_EQ(errors_.str(), "");
}

// An empty file, or one without a single event section, is what a scheduler
// file looks like while it is written: the week on show stays, and the note
// says why.  A file whose events are all disabled is a week like any other.
TEST_F(ReloadTest, AFileWithoutEventsKeepsTheWeekAndSaysWhy) {
    FillSpy& fills = open_on(kMondaySix);
    save_by_rename("");
    ASSERT_TRUE(note_says("Admin.sdl could not be read: Scheduler file error: Admin.sdl: the file holds no events"));
    EXPECT_EQ(names(), (Names{"Morning Show"}));
    EXPECT_EQ(fills.count("list"), 0);
    std::string disabled = kMondaySix;
    // Fourteen is the length of the text replaced, and the new one is just as long. The section
    // stays, so the file has an event but gives no start.
    disabled.replace(disabled.find("EnabledEvent=1"), 14, "EnabledEvent=0");
    save_by_rename(disabled);
    // The empty list is accepted here, and the note reports a reload, in contrast to the file
    // without sections above.
    ASSERT_TRUE(list_shows({}));
    EXPECT_EQ(note().rfind("Admin.sdl reloaded at ", 0), 0u);
    EXPECT_EQ(errors_.str(), "");
}

#ifndef _WIN32
TEST_F(ReloadTest, AFileThatIsNoLongerARegularFileIsRefusedWithoutWaiting) {
    FillSpy& fills = open_on(kMondaySix);
    std::filesystem::remove(dir_.path() / "Admin.sdl");
    // Opening a pipe for reading waits until someone opens it for writing, and nobody does here.
    // The kind of file has to be checked first, or the window would stand still and the test with
    // it.
    ASSERT_EQ(mkfifo((dir_.path() / "Admin.sdl").c_str(), 0600), 0);
    ASSERT_TRUE(note_says("Admin.sdl could not be read: File error: Admin.sdl: not a regular file"));
    EXPECT_EQ(names(), (Names{"Morning Show"}));
    EXPECT_EQ(fills.count("list"), 0);
}
#endif

TEST_F(ReloadTest, AReloadKeepsTheWeekTheFiltersAndTheCalendarView) {
    FillSpy& fills = open_on(kMondaySix + kTuesdaySeven);
    show_calendar();
    // The other week, the view, the search, the group and the sorting are all set away from their
    // defaults, so a reload that resets one of them is seen.
    interp().call({".toolbar.next", "invoke"});
    interp().call({kCanvas, "yview", "moveto", 0.4});
    const double top = view_top();
    interp().call({".filter.search", "insert", 0, "show"});
    // The groups are All and Shows, so index 1 is Shows.
    choose_group(1);
    interp().call(interp().call({kTree, "heading", "Event", "-command"}).elements());  // sorted ascending
    interp().update();
    const std::string next_week = status();
    // Cleared after all the user's changes have been handled, so the next refill recorded belongs
    // to the reload.
    fills.runs.clear();

    save_by_rename(kMondaySix + kTuesdaySeven + sdl_event(3, "Quiz Show", "0100000", "000000001000000000000000"));
    ASSERT_TRUE(wait_until(interp(), "the reload", [&] { return fills.count("list") > 0; }));
    ASSERT_EQ(fills.count("list"), 1);
    EXPECT_EQ(controller_->get_week_offset(), 1);
    EXPECT_EQ(status(), "OK: 3    |    Conflicts: 0    |    Events: 3    |    RunTimes: 3    |    Week: 13.01.2025 - 14.01.2025");
    // The status did change, which shows that the unchanged view and filters are not just the
    // result of nothing having happened.
    EXPECT_NE(next_week, status());
    EXPECT_EQ(text({".filter.search", "get"}), "show");
    EXPECT_EQ(text({".filter.group", "get"}), "Shows");
    // The rows keep the order of the heading click.
    EXPECT_EQ(names(), (Names{"Late Show", "Morning Show", "Quiz Show"}));
    EXPECT_EQ(view_top(), top);
    // The Event heading's next click still sorts descending.
    interp().call(interp().call({kTree, "heading", "Event", "-command"}).elements());
    EXPECT_EQ(names(), (Names{"Quiz Show", "Morning Show", "Late Show"}));
    // Only Conflicts survives too.
    interp().call({".filter.conflicts", "invoke"});
    interp().update();
    // One byte longer, so that systems whose look is time and size alone see it too.
    save_by_rename(kMondaySix + kTuesdaySeven + sdl_event(3, "Quiz Show", "0100000", "000000100000000000000000") + "\n");
    ASSERT_TRUE(list_shows({"Quiz Show", "Morning Show"}));
    EXPECT_EQ(text({"set", var_of(".filter.conflicts", "-variable")}), "1");
}

TEST_F(ReloadTest, ChoosingAnotherFileStoresItAndShowsItsWeek) {
    open_on(kMondaySix);
    dir_.write("other/Station.sdl", kTuesdaySeven);
    const std::string other = (dir_.path() / "other" / "Station.sdl").string();

    dialogs_.answers = {std::nullopt, other};
    interp().call({".menubar.file", "invoke", 0});  // cancelled
    EXPECT_EQ(names(), (Names{"Morning Show"}));
    interp().call({".menubar.file", "invoke", 0});
    ASSERT_EQ(dialogs_.calls.size(), 2u);
    EXPECT_EQ(dialogs_.calls[1], (tk::RecordingDialogs::Call{"file", "Choose the scheduler file (Admin.sdl)",
                                                             dir_.path().string()}));
    EXPECT_EQ(names(), (Names{"Late Show"}));
    EXPECT_EQ(held().admin_sdl, other);
    EXPECT_EQ(load_settings().admin_sdl, other);
    EXPECT_EQ(note().rfind("Admin.sdl reloaded at ", 0), 0u);

    // The new file is the one watched from now on; the old one no longer.
    dir_.write("other/Station.sdl", kMondaySix);
    ASSERT_TRUE(list_shows({"Morning Show"}));
    save_by_rename(kTuesdaySeven + kMondaySix);
    let_looks_pass(4);
    EXPECT_EQ(names(), (Names{"Morning Show"}));
}

TEST_F(ReloadTest, AChoiceThatCannotBeStoredChangesNothing) {
    open_on(kMondaySix);
    dir_.write("other.sdl", kTuesdaySeven);
    std::filesystem::remove(dir_.path() / "settings.json");
    std::filesystem::create_directory(dir_.path() / "settings.json");
    dialogs_.answers = {(dir_.path() / "other.sdl").string()};
    interp().call({".menubar.file", "invoke", 0});
    ASSERT_EQ(dialogs_.calls.size(), 2u);
    EXPECT_EQ(dialogs_.calls[1].kind, "error");
    EXPECT_EQ(dialogs_.calls[1].title, "Choose Admin.sdl");
    EXPECT_EQ(dialogs_.calls[1].text.rfind("The scheduler file could not be stored in settings.json.\n\nFile error: ", 0), 0u)
        << dialogs_.calls[1].text;
    EXPECT_EQ(held().admin_sdl, "Admin.sdl");
    EXPECT_EQ(names(), (std::vector<std::string>{"Morning Show"}));
}

// The calendar as a user looks at it on Wednesday 8 January 2025 at 14:40:
// ten starts at 14:00 that day, the first with a name far longer than its
// bar, beside the station's week.
class CalendarViewTest : public ListAndCalendarTest {
protected:
    static constexpr const char* kView = ".notebook.calendar.view";
    static inline const std::string kLongName = "Sponsor Spot: Garage Mueller and Sons, your car's best friend since 1962";

    CalendarViewTest() { now_ = DateTime::of(2025, 1, 8, 14, 40, 0); }
    void open_busy() {
        EventList events = station_events();
        for (int i = 0; i < 10; ++i)
            events.push_back(dated_event(std::to_string(10 + i), i == 0 ? kLongName : "Spot " + std::to_string(i),
                                         "Spots", "2025-01-08 14:" + testing_minute(i) + ":00"));
        open(std::move(events));
        show_calendar();
        ASSERT_TRUE(wait_until(interp(), "the calendar at 13:00", [&] { return view_top() == 13 * 220; }));
    }
    static std::string testing_minute(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }
    // The text items of the entries drawn, by their tags.
    std::map<std::string, std::string> entry_texts() {
        std::map<std::string, std::string> out;
        for (const std::string& id : texts({kCanvas, "find", "all"})) {
            if (text({kCanvas, "type", id}) != "text") continue;
            for (const std::string& tag : texts({kCanvas, "gettags", id}))
                if (tag.rfind("event_", 0) == 0) out[tag] = text({kCanvas, "itemcget", id, "-text"});
        }
        return out;
    }
    // Where a canvas item is in the canvas window (its bounding box's middle).
    std::pair<int, int> on_screen(const std::string& tag) {
        const std::vector<Obj> box = interp().call({kCanvas, "bbox", tag}).elements();
        const double x = (box.at(0).to_double() + box.at(2).to_double()) / 2 - interp().call({kCanvas, "canvasx", 0}).to_double();
        const double y = (box.at(1).to_double() + box.at(3).to_double()) / 2 - view_top();
        return {static_cast<int>(x), static_cast<int>(y)};
    }
    // The pointer moved to a canvas item, as the mouse does.
    void point_at(const std::string& tag) {
        const auto [x, y] = on_screen(tag);
        EXPECT_TRUE(send_pointer_when_viewable(interp(), kCanvas, {"<Motion>"}, {"-x", x, "-y", y, "-warp", 1}));
        interp().update();
    }
};

// Scrolled to 14:00, the day headings with their dates and the hour labels
// stay in view, and follow the drawing sideways and up and down.
TEST_F(CalendarViewTest, TheDayHeadingsAndHourLabelsStayInView) {
    open_busy();
    // A window narrower than the week, so that the grid scrolls sideways on
    // any display.
    interp().call({"wm", "geometry", ".", "1100x700"});
    ASSERT_TRUE(wait_until(interp(), "a calendar narrower than its week", [&] {
        return interp().call({"winfo", "width", kCanvas}).to_int() < CALENDAR_WIDTH - 200;
    }));
    const std::string header = std::string(kView) + ".header", hours = std::string(kView) + ".hours";
    // The two edges take their size from the canvas in a later pass of the layout. Comparing at
    // once after the resize could meet the old size.
    ASSERT_TRUE(wait_until(interp(), "the headings and hour labels laid out", [&] {
        return interp().call({"winfo", "width", header}).to_int() == interp().call({"winfo", "width", kCanvas}).to_int() &&
               interp().call({"winfo", "height", hours}).to_int() == interp().call({"winfo", "height", kCanvas}).to_int();
    }));
    for (const std::string& edge : {header, hours}) {
        EXPECT_EQ(text({"winfo", "ismapped", edge}), "1") << edge;
        EXPECT_GT(interp().call({"winfo", "width", edge}).to_int(), 60) << edge;
        EXPECT_GT(interp().call({"winfo", "height", edge}).to_int(), 30) << edge;
    }
    EXPECT_EQ(interp().call({"winfo", "width", header}).to_int(), interp().call({"winfo", "width", kCanvas}).to_int());
    EXPECT_EQ(interp().call({"winfo", "height", hours}).to_int(), interp().call({"winfo", "height", kCanvas}).to_int());
    // The headings begin at the same height as the canvas and so lie over its top. That is why
    // scrolling to an hour leaves the 35 pixels of the headings above the row.
    EXPECT_EQ(interp().call({"winfo", "rooty", header}).to_int(), interp().call({"winfo", "rooty", kCanvas}).to_int());
    std::vector<std::string> headings;
    for (const std::string& id : texts({header, "find", "all"}))
        if (text({header, "type", id}) == "text") headings.push_back(text({header, "itemcget", id, "-text"}));
    EXPECT_EQ(headings, (std::vector<std::string>{"Mon 06.01.", "Tue 07.01.", "Wed 08.01.", "Thu 09.01.", "Fri 10.01.",
                                                  "Sat 11.01.", "Sun 12.01."}));
    // Today's heading in the accent colour.
    const Theme& theme = window_->current_theme();
    std::vector<std::string> fills;
    for (const std::string& id : texts({header, "find", "all"}))
        if (text({header, "type", id}) == "rectangle") fills.push_back(text({header, "itemcget", id, "-fill"}));
    ASSERT_EQ(fills.size(), 7u);
    for (std::size_t day = 0; day < 7; ++day)
        EXPECT_EQ(fills[day], day == 2 ? theme.accent : theme.calendar_header) << day;
    // The hour labels show the hours of the rows in view, the headings the days.
    EXPECT_EQ(interp().call({hours, "canvasy", 0}).to_double(), view_top());
    interp().call({kCanvas, "xview", "moveto", 0.4});
    interp().update();
    // Makes sure that the drawing really moved sideways; otherwise two zeros would be compared in
    // the next line.
    EXPECT_GT(interp().call({kCanvas, "canvasx", 0}).to_double(), 0);
    EXPECT_EQ(interp().call({header, "canvasx", 0}).to_double(), interp().call({kCanvas, "canvasx", 0}).to_double());
    interp().call({kCanvas, "yview", "scroll", 3, "units"});
    interp().update();
    EXPECT_EQ(interp().call({hours, "canvasy", 0}).to_double(), view_top());
    EXPECT_EQ(errors_.str(), "");
}

// An entry's text ends inside its bar; the pointer over it shows the whole
// name, group and start.
TEST_F(CalendarViewTest, LongNamesAreClippedAndShownWholeInATooltip) {
    open_busy();
    const std::map<std::string, std::string> shown = entry_texts();
    const std::string clipped = shown.at("event_2_14_0");
    EXPECT_EQ(clipped.rfind("14:00  Sponsor Spot", 0), 0u) << clipped;
    EXPECT_TRUE(clipped.ends_with("\u2026")) << clipped;
    EXPECT_EQ(shown.at("event_2_14_1"), "14:01  Spot 1");
    for (const auto& [tag, label] : shown) {
        const std::vector<Obj> bar = interp().call({kCanvas, "coords", texts({kCanvas, "find", "withtag", tag}).front()}).elements();
        const std::vector<Obj> box = interp().call({kCanvas, "bbox", texts({kCanvas, "find", "withtag", tag}).back()}).elements();
        EXPECT_LE(box.at(2).to_double(), bar.at(2).to_double()) << tag << " " << label;
    }

    const std::string tooltip = std::string(kView) + ".tooltip";
    point_at("event_2_14_0");
    ASSERT_TRUE(wait_until(interp(), "the tooltip", [&] {
        return interp().call({"winfo", "exists", tooltip}).to_bool() && text({"wm", "state", tooltip}) == "normal";
    }));
    EXPECT_EQ(text({tooltip + ".text", "cget", "-text"}),
              kLongName + "\nGroup: Spots\nStart: Wednesday, 08.01.2025 14:00:00");
    EXPECT_EQ(text({kCanvas, "cget", "-cursor"}), "hand2");
    EXPECT_TRUE(send_pointer_when_viewable(interp(), kCanvas, {"<Motion>"}, {"-x", 2, "-y", 2, "-warp", 1}));
    interp().update();
    EXPECT_EQ(text({"wm", "state", tooltip}), "withdrawn");
    EXPECT_EQ(text({kCanvas, "cget", "-cursor"}), "");
}

// A line in the accent colour at the current time in today's column, moved
// as the minutes pass.
TEST_F(CalendarViewTest, TheNowLineMarksTheCurrentTimeInTodaysColumn) {
    open_busy();
    const auto now_line = [&] {
        std::vector<double> coords;
        for (const Obj& c : interp().call({kCanvas, "coords", "now"}).elements()) coords.push_back(c.to_double());
        return coords;
    };
    // The hour labels take 70 pixels and each day 210, so Wednesday, the third day, begins at 490.
    // The line runs from 491 to 699, within the column's borders.
    const double wednesday = 70 + 2 * 210;
    // The height is 35 for the headings, 14 full hours of 220 and 40 sixtieths of one more, about
    // 3261.7. Both ends have the same height, so the line is level.
    EXPECT_EQ(now_line(), (std::vector<double>{wednesday + 1, 35 + 14 * 220 + 220 * 40 / 60.0, wednesday + 209,
                                               35 + 14 * 220 + 220 * 40 / 60.0}));
    EXPECT_EQ(text({kCanvas, "itemcget", "now", "-fill"}), window_->current_theme().accent);
    now_ = DateTime::of(2025, 1, 8, 14, 43, 0);
    // Called directly, so the test need not wait for a minute to pass.
    window_->move_now_line();
    EXPECT_EQ(now_line().at(1), 35 + 14 * 220 + 220 * 43 / 60.0);
    // A redraw keeps it; another week has none.
    window_->redraw_calendar();
    EXPECT_EQ(now_line().at(1), 35 + 14 * 220 + 220 * 43 / 60.0);
    interp().call({".toolbar.next", "invoke"});
    EXPECT_TRUE(now_line().empty());
}

// "(+2)" of the full 14:00 box lists the two starts it does not show;
// choosing one opens its details.
TEST_F(CalendarViewTest, TheHiddenStartsOfAFullBoxCanBeOpened) {
    open_busy();
    const std::string marker = texts({kCanvas, "find", "withtag", "more_2_14"}).at(0);
    EXPECT_EQ(text({kCanvas, "itemcget", marker, "-text"}), "(+2)");
    const std::string more = std::string(kView) + ".more", list = more + ".list";
    const auto click_marker = [&] {
        const auto [x, y] = on_screen("more_2_14");
        EXPECT_TRUE(send_pointer_when_viewable(interp(), kCanvas, {"<ButtonPress-1>", "<ButtonRelease-1>"}, {"-x", x, "-y", y}));
        return wait_until(interp(), "the list of hidden starts", [&] {
            return interp().call({"winfo", "exists", more}).to_bool() && text({"winfo", "ismapped", more}) == "1";
        });
    };
    const auto closed = [&] { return text({"winfo", "ismapped", more}) == "0" && text({"grab", "current"}).empty(); };

    // Escape closes the list without opening anything.
    ASSERT_TRUE(click_marker());
    EXPECT_EQ(texts({list, "get", 0, "end"}), (std::vector<std::string>{"14:08  Spot 8", "14:09  Spot 9"}));
    // The list takes the focus itself; the key goes where the focus is.
    EXPECT_TRUE(send_key_when_focus_within(interp(), more, "<Escape>"));
    EXPECT_TRUE(wait_until(interp(), "the list closed by Escape", closed));
    EXPECT_EQ(details_shown(), std::vector<std::string>{});

    // So does a click outside it (under the grab, it reaches the list's window).
    ASSERT_TRUE(click_marker());
    EXPECT_TRUE(send_pointer_when_viewable(interp(), more, {"<ButtonPress-1>"}, {"-x", -40, "-y", -40}));
    EXPECT_TRUE(wait_until(interp(), "the list closed by a click outside", closed));
    EXPECT_EQ(details_shown(), std::vector<std::string>{});

    // A click on a row opens that start's details and closes the list.
    ASSERT_TRUE(click_marker());
    const std::vector<Obj> row = interp().call({list, "bbox", 1}).elements();
    const int row_y = static_cast<int>(row.at(1).to_int() + row.at(3).to_int() / 2);
    EXPECT_TRUE(send_pointer_when_viewable(interp(), list, {"<ButtonPress-1>", "<ButtonRelease-1>"}, {"-x", 5, "-y", row_y}));
    EXPECT_TRUE(wait_until(interp(), "the list closed by the choice", closed));
    EXPECT_EQ(details_shown(),
              (std::vector<std::string>{"Event: Spot 9\nID: 19\nGroup: Spots\n\nStart: Wednesday, 08.01.2025 14:09:00"}));
    EXPECT_EQ(errors_.str(), "");
}

// The filter bar hides in the calendar what it hides in the list; the
// status bar keeps the whole week's counts.
TEST_F(CalendarViewTest, TheFilterBarHidesCalendarEntries) {
    open_busy();
    const std::string counts = status();
    const std::string search_var = var_of(".filter.search", "-textvariable");
    const std::string conflict_var = var_of(".filter.conflicts", "-variable");
    const struct {
        const char* what;
        std::function<void()> set;
        // Without a filter the calendar shows the station's 18 starts and 8 of the 10 spots, which
        // is 26, while the list has 28 rows.
        std::size_t entries;  // as many as list rows, but 8 at most in the 14:00 box
    } cases[] = {
        {"search", [&] { interp().call({"set", search_var, "  SPOT 1"}); }, 1},
        {"no search", [&] { interp().call({"set", search_var, ""}); }, 18 + 8},
        {"group", [&] { interp().call({".filter.group", "set", "Specials"}); interp().call({"event", "generate", ".filter.group", "<<ComboboxSelected>>"}); }, 1},
        {"all groups", [&] { interp().call({".filter.group", "set", "All"}); interp().call({"event", "generate", ".filter.group", "<<ComboboxSelected>>"}); }, 26},
        {"only conflicts", [&] { interp().call({"set", conflict_var, 1}); }, 10},
    };
    for (const auto& c : cases) {
        c.set();
        // Filtering is deferred, so the count is waited for. Each case has another number than the
        // one before, so the old drawing cannot satisfy it.
        ASSERT_TRUE(wait_until(interp(), c.what, [&] { return entry_texts().size() == c.entries; }))
            << c.what << ": " << entry_texts().size();
        EXPECT_LE(entry_texts().size(), texts({kTree, "children", ""}).size()) << c.what;
        EXPECT_EQ(status(), counts) << c.what;
    }
    EXPECT_EQ(errors_.str(), "");
}

// The window's keys, pressed as a user presses them: the key event goes to
// the widget that has the keyboard focus, and from there to the window.
class KeysTest : public ReloadTest {
protected:
    void press(const std::string& path, const std::string& sequence) {
        EXPECT_TRUE(send_key_when_focused(interp(), path, sequence));
        interp().update();
    }
    std::string focus() { return text({"focus"}); }
    std::string public_widget(const std::string& name) { return ".notebook.public.content." + name; }
    // The tab on show and laid out: its toolbar's last button and the
    // editor's description box on the screen (on Windows the buttons of the
    // toolbar's group are placed an idle moment after the group itself).
    void show_public_tab() {
        interp().call({".notebook", "select", ".notebook.public"});
        ASSERT_TRUE(wait_until(interp(), "the public calendar tab on screen", [&] {
            for (const char* widget : {"toolbar.search", "toolbar.generate", "panes.right.editor.description"})
                if (!interp().call({"winfo", "viewable", public_widget(widget)}).to_bool()) return false;
            return true;
        }));
    }
};

// Ctrl with Left, Right and Home steps the week unless the cursor is in a
// field (where it moves by words); Alt with Left and Right always does.
TEST_F(KeysTest, WeekStepsByKeys) {
    open();
    const struct {
        const char* where;
        const char* keys;
        int offset;
    } cases[] = {
        {kTree, "<Control-Key-Right>", 1},        {kTree, "<Control-Key-Right>", 2},
        {kTree, "<Control-Key-Left>", 1},         {kTree, "<Control-Key-Home>", 0},
        {kTree, "<Alt-Key-Left>", -1},            {".filter.search", "<Alt-Key-Right>", 0},
        {".filter.search", "<Control-Key-Right>", 0}, {".filter.search", "<Control-Key-Left>", 0},
        {".filter.group", "<Control-Key-Left>", -1},  {".filter.search", "<Control-Key-Home>", -1},
        {".toolbar.today", "<Control-Key-Home>", 0},
    };
    for (const auto& c : cases) {
        press(c.where, c.keys);
        EXPECT_EQ(controller_->get_week_offset(), c.offset) << c.where << " " << c.keys;
    }
    EXPECT_EQ(status(), kThisWeek);
    EXPECT_EQ(errors_.str(), "");
}

// The week keys work on every tab, wherever the focus is (the notebook's
// tabs, the calendar, the list, a button), and never switch the tab on show.
TEST_F(KeysTest, WeekKeysWorkOnEveryTabAndNeverSwitchIt) {
    open();
    struct Place {
        const char* tab;
        std::string focus;
    };
    const std::vector<Place> places = {
        {".notebook.events", ".notebook"},       {".notebook.events", kTree},
        {".notebook.calendar", ".notebook"},     {".notebook.calendar", kCanvas},
        {".notebook.public", ".notebook"},       {".notebook.public", public_widget("toolbar.generate")},
    };
    const std::vector<std::pair<const char*, int>> keys = {
        {"<Control-Key-Right>", 1}, {"<Control-Key-Right>", 2}, {"<Alt-Key-Left>", 1}, {"<Alt-Key-Right>", 2},
        {"<Control-Key-Left>", 1},  {"<Control-Key-Home>", 0},
    };
    for (const Place& place : places) {
        interp().call({".notebook", "select", place.tab});
        interp().update();
        for (const auto& [key, offset] : keys) {
            press(place.focus, key);
            EXPECT_EQ(controller_->get_week_offset(), offset) << place.focus << " " << key;
            EXPECT_EQ(text({".notebook", "select"}), place.tab) << place.focus << " " << key;
        }
    }
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(KeysTest, CtrlFPutsTheCursorInTheSearchWithItsTextSelected) {
    open();
    interp().call({"set", var_of(".filter.search", "-textvariable"), "news"});
    // Each round moves the focus away first, so Ctrl+F has to bring it back from a list, a button
    // and a box.
    for (const char* from : {kTree, ".toolbar.next", ".filter.group"}) {
        press(from, "<Control-Key-f>");
        EXPECT_EQ(focus(), ".filter.search") << from;
        EXPECT_EQ(text({".filter.search", "selection", "present"}), "1") << from;
    }
    EXPECT_EQ(errors_.str(), "");
}

// F5 and the toolbar's Refresh read the scheduler file again.
TEST_F(KeysTest, F5AndRefreshReadTheSchedulerFileAgain) {
    // The watch is not running, so the new events can have been read only because of the key and
    // the button.
    open_unwatched(kMondaySix);
    save_by_rename(kMondaySix + kTuesdaySeven);
    press(kTree, "<Key-F5>");
    EXPECT_EQ(names(), (Names{"Morning Show", "Late Show"}));
    EXPECT_EQ(note().rfind("Admin.sdl reloaded at ", 0), 0u);
    save_by_rename(kTuesdaySeven);
    interp().call({".toolbar.refresh", "invoke"});
    EXPECT_EQ(names(), (Names{"Late Show"}));
    // A file that cannot be read: the week is computed again from the events
    // read before, and the status bar says why.
    std::filesystem::remove(dir_.path() / "Admin.sdl");
    press(kTree, "<Key-F5>");
    EXPECT_EQ(names(), (Names{"Late Show"}));
    // The note belongs to the last attempt, so it replaces the one about the reload before.
    EXPECT_EQ(note().rfind("Admin.sdl could not be read: ", 0), 0u) << note();
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(KeysTest, CtrlQClosesTheWindowThroughTheCloseBoxsPath) {
    open();
    // Pressed from inside the loop, so closing happens while run() is active, as it does for a
    // user.
    interp().after(10, [&] { press(kTree, "<Control-Key-q>"); });
    // Without the key the window would stay: it goes after a deadline then,
    // but not through the close path, which remembers its size.
    const tk::Timer deadline = interp().start_timer(5000, [&] { interp().call({"destroy", "."}); });
    window_->run();
    EXPECT_FALSE(interp().main_window_exists());
    // A new settings object has no geometry, so a stored one proves that the window went through
    // the close path and not through the deadline.
    EXPECT_TRUE(load_settings().window_geometry.has_value());
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(KeysTest, CtrlQWithUnsavedEditsAsksFirst) {
    open();
    // Turning the value round makes an edit whatever the row started with.
    window_->public_calendar().rows().front()->selected_var.set(
        !window_->public_calendar().rows().front()->selected_var.get());
    // Cancel keeps the window, so the test can still ask for it. One dialog in all means that the
    // key asked a single time.
    dialogs_.answers = {std::string("Cancel")};
    press(kTree, "<Control-Key-q>");
    EXPECT_TRUE(interp().main_window_exists());
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].text, CLOSE_QUESTION);
}

TEST_F(KeysTest, CtrlSSavesInThePublicCalendarTabOnly) {
    open();
    // In the Events tab the key must leave no trace: no dialog and no file. The same key in the
    // other tab then does save, so the key as such works.
    press(kTree, "<Control-Key-s>");
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "public_calendar.json"));
    show_public_tab();
    press(public_widget("toolbar.search"), "<Control-Key-s>");
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].title, "Public Calendar");
    EXPECT_EQ(dialogs_.calls[0].text.rfind("Configuration saved.", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "public_calendar.json"));
}

TEST_F(KeysTest, EnterOpensTheSelectedRow) {
    open();
    const std::vector<std::string> rows = texts({kTree, "children", ""});
    interp().call({kTree, "selection", "set", rows[1]});
    interp().call({kTree, "focus", rows[1]});
#ifdef _WIN32
    // Tk on Windows reports the keypad's Enter as Return.
    const std::vector<const char*> keys = {"<Key-Return>"};
#else
    const std::vector<const char*> keys = {"<Key-Return>", "<Key-KP_Enter>"};
#endif
    for (const char* key : keys) press(kTree, key);
    EXPECT_EQ(details_shown(),
              std::vector<std::string>(keys.size(), "Event: News\nID: 2\nGroup: News\n\nStart: Monday, 06.01.2025 06:00:00"));
}

TEST_F(KeysTest, TabLeavesTheDescriptionBox) {
    open();
    show_public_tab();
    const std::string description = window_->public_calendar().description_text().path();
    ASSERT_EQ(text({description, "cget", "-state"}), "normal");
    const std::string before = text({description, "get", "1.0", "end-1c"});
    press(description, "<Key-Tab>");
    EXPECT_NE(focus(), description);
    EXPECT_EQ(text({description, "get", "1.0", "end-1c"}), before);
    press(description, "<Shift-Key-Tab>");
    EXPECT_EQ(focus(), window_->public_calendar().editor_name_entry().path());
    EXPECT_EQ(text({description, "get", "1.0", "end-1c"}), before);
    // It writes in the theme's proportional font, as the other fields do.
    EXPECT_EQ(interp().call({description, "cget", "-font"}).text(), ui_font(10).text());
}

// The menus show the keys, and Alt with the underlined letter opens them.
TEST_F(KeysTest, MenusShowTheKeysAndHaveMnemonics) {
    open();
    const struct {
        const char* menu;
        const char* label;
        const char* accelerator;
    } entries[] = {
        {".menubar.file", "Refresh", "F5"},          {".menubar.file", "Save Public Calendar", "Ctrl+S"},
        {".menubar.file", "Exit", "Ctrl+Q"},         {".menubar.view", "Previous Week", "Ctrl+Left"},
        {".menubar.view", "Today", "Ctrl+Home"},     {".menubar.view", "Next Week", "Ctrl+Right"},
        {".menubar.view", "Search", "Ctrl+F"},
    };
    for (const auto& e : entries) {
        const std::string index = text({e.menu, "index", e.label});
        EXPECT_EQ(text({e.menu, "entrycget", index, "-label"}), e.label);
        EXPECT_EQ(text({e.menu, "entrycget", index, "-accelerator"}), e.accelerator) << e.label;
    }
    for (const auto& [menu, label] : std::vector<std::pair<std::string, std::string>>{
             {".menubar", "File"}, {".menubar", "View"}, {".menubar.view", "Theme"}})
        EXPECT_EQ(text({menu, "entrycget", label, "-underline"}), "0") << label;
    interp().call({".menubar.view", "invoke", "Next Week"});
    EXPECT_EQ(status(), kNextWeek);
#ifndef _WIN32
    // Alt and the letter open the menu (on Windows the system's menu bar
    // does this itself).
    for (const std::string menu : {"file", "view"}) {
        const std::string shown = ".#menubar.#menubar#" + menu;
        press(".filter.search", "<Alt-Key-" + menu.substr(0, 1) + ">");
        EXPECT_TRUE(wait_until(interp(), menu, [&] {
            return interp().call({"winfo", "exists", shown}).to_bool() && text({"winfo", "ismapped", shown}) == "1";
        }));
        interp().call({"tk::MenuUnpost", ""});
        interp().call({"grab", "release", ".#menubar"});
        interp().update();
    }
#endif
}

// The toolbars' buttons take the focus with Tab in the order they stand in.
TEST_F(KeysTest, TabVisitsTheToolbarButtonsInTheirVisualOrder) {
    open();
    show_public_tab();
    const auto tab_order = [&](const std::string& from, std::size_t count) {
        std::vector<std::string> order{from};
        interp().call({"focus", "-force", from});
        for (std::size_t i = 1; i < count; ++i) order.push_back(text({"tk_focusNext", order.back()}));
        return order;
    };
    const auto by_x = [&](std::vector<std::string> paths) {
        std::stable_sort(paths.begin(), paths.end(), [&](const std::string& a, const std::string& b) {
            return interp().call({"winfo", "rootx", a}).to_int() < interp().call({"winfo", "rootx", b}).to_int();
        });
        return paths;
    };
    const std::vector<std::string> main = tab_order(".toolbar.refresh", 4);
    EXPECT_EQ(main, by_x(main));
    const std::vector<std::string> publish = tab_order(public_widget("toolbar.station"), 5);
    EXPECT_EQ(publish, (std::vector<std::string>{public_widget("toolbar.station"), public_widget("toolbar.save"),
                                                 public_widget("toolbar.choose_folder"), public_widget("toolbar.open_folder"),
                                                 public_widget("toolbar.generate")}));
    EXPECT_EQ(publish, by_x(publish));
}
}  // namespace
}  // namespace tallomar
