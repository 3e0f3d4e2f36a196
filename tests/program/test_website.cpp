// build/tallomar-website as a user runs it: in a working folder with its
// settings, scheduler file and selection, at a fixed time (faketime), with a
// recording xdg-open first on PATH.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "public/site_upload.h"
#include "public/website_generator.h"
#include "support/poll_until.h"
#include "support/process.h"
#include "support/upload_servers.h"
#include "support/temp_dir.h"
#include "util/credential_store.h"
#include "util/desktop_open.h"

namespace tallomar {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::TempDir;

const std::string kProgram = std::string(TALLOMAR_BINARY_DIR) + "/tallomar-website";

// Evening: Monday 20:00-22:00 hourly.  Night: Monday 22:00 and 23:00, Tuesday
// 00:00-04:00 (one block across midnight; its Monday 22:00 start shares the
// second with Evening's).  Late: Sunday 23:30 alone, into the next Monday.
// Rotation: every hour of every day, never shown.
constexpr const char* kSchedule = R"([event1]
ID=evening
TaskName=Evening
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000000000000001110
TimeType=1
[event2]
ID=night
TaskName=Night
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000000000000000011
TimeType=1
[event3]
ID=night
TaskName=Night
EnabledEvent=1
UseDaysOfWeek=1
Days=0010000
Hours=111110000000000000000000
TimeType=1
[event4]
ID=late
TaskName=Late
EnabledEvent=1
UseDaysOfWeek=1
Days=1000000
Hours=000000000000000000000001
Minutes=30
TimeType=1
[event5]
ID=rotation
TaskName=Rotation
EnabledEvent=0
UseDaysOfWeek=1
Days=1111111
Hours=111111111111111111111111
TimeType=1
)";

constexpr const char* kSelection = R"({"version": 1, "programs": [
  {"event_id": "evening", "public_name": "Evening & Friends", "description": "", "color": "#8C8C8C"},
  {"event_id": "night", "public_name": "Нощен джаз", "description": "Smooth\nand \"slow\"", "color": "#224466"},
  {"event_id": "late", "public_name": "</script><script>alert(1)</script>", "description": "<!--<script>"},
  {"event_id": "rotation", "public_name": "Rotation"}
]})";

std::string report(int conflicts) {
    const std::string rule = "=============================================\n";
    return "\n" + rule + "Schedule Analyzer\n" + rule + "Checking for conflicts...\n\nConflicts found: " +
           std::to_string(conflicts) + "\n" + rule + "Analysis finished\n" + rule + "\n";
}

ProgramEntry card(const char* id, const char* title, const char* description, const char* color, const char* start,
                  const char* end, const char* day, const char* start_time, const char* end_time) {
    return ProgramEntry{id, title, description, color, start, end, day, start_time, end_time};
}

// The page of the week of Monday 6 January 2025.
std::string expected_page() {
    const char* night = "Нощен джаз";
    const char* night_text = "Smooth\nand \"slow\"";
    const char* hostile = "</script><script>alert(1)</script>";
    const std::vector<ProgramEntry> entries = {
        card("evening", "Evening & Friends", "", "#8C8C8C", "2025-01-06T20:00:00", "2025-01-06T23:00:00", "Monday",
             "20:00", "23:00"),
        card("night", night, night_text, "#224466", "2025-01-06T22:00:00", "2025-01-07T00:00:00", "Monday", "22:00",
             "24:00"),
        card("night", night, night_text, "#224466", "2025-01-07T00:00:00", "2025-01-07T05:00:00", "Tuesday",
             "00:00", "05:00"),
        // The week ends at Sunday midnight: the late program keeps its real end.
        card("late", hostile, "<!--<script>", "#4EA3FF", "2025-01-12T23:30:00", "2025-01-13T00:30:00", "Sunday",
             "23:30", "00:30"),
    };
    return PublicCalendarWebsiteGenerator::_document(station_texts(Settings{}, std::nullopt), entries,
                                                     "Jan 6 \u2013 Jan 12, 2025",
                                                     {DateTime::of(2025, 1, 6), "Jan 6 \u2013 Jan 12, 2025"});
}

class WebsiteProgram : public ::testing::Test {
protected:
    WebsiteProgram() {
        dir.write("work/Admin.sdl", kSchedule);
        dir.write("work/public_calendar.json", kSelection);
        dir.write("home/.keep", "");
        dir.write("bin/xdg-open",
                  "#!/bin/sh\n"
                  "log=\"$(dirname \"$0\")/xdg-open.log\"\n"
                  "printf '%s\\n' \"$#\" \"$@\" > \"$log.part\"\n"
                  "mv \"$log.part\" \"$log\"\n");
        fs::permissions(dir.path() / "bin" / "xdg-open", fs::perms::owner_all);
    }

    // settings.json as given, naming the station (with the default's name)
    // unless it does; station_settings() writes it exactly as given.
    void settings(const std::string& json) {
        if (json.starts_with("{\"") && json.size() < 1000 && json.find("\"station_name\"") == std::string::npos)
            station_settings(R"({"station_name": "Radio Zelmora", )" + json.substr(1));
        else
            station_settings(json);
    }
    void station_settings(const std::string& json) { dir.write("work/settings.json", json); }

    ProcessResult run(const std::string& when = "2025-01-08 12:00:00") { return run_with({}, when); }

    ProcessResult run_with(const std::vector<std::string>& arguments,
                           const std::string& when = "2025-01-08 12:00:00") {
        const char* path = std::getenv("PATH");
        std::vector<std::string> argv = {"faketime", when, kProgram};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::pair<std::string, std::string>> environment = {
            {"TZ", tz},
            {"HOME", home()},
            {"PATH", (dir.path() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")}};
        environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
        return testing::run_process(argv, {dir.path() / "work", environment});
    }

    std::string home() const { return (dir.path() / "home").string(); }

    // The program started in the background, as run_with would start it.
    std::unique_ptr<testing::ChildProcess> start_with(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {"faketime", "2025-01-08 12:00:00", kProgram};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return std::make_unique<testing::ChildProcess>(
            argv, testing::ProcessOptions{dir.path() / "work",
                                          {{"TZ", tz}, {"HOME", home()}, {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}}});
    }

    // The arguments xdg-open was started with (count first), once it has run.
    std::optional<std::string> opened(bool wait = true) const {
        const fs::path log = dir.path() / "bin" / "xdg-open.log";
        if (wait) testing::poll_until([&] { return fs::exists(log); });
        if (fs::exists(log)) return testing::read_bytes(log);
        return std::nullopt;
    }

    std::string url_of(const fs::path& file) const { return file_url(fs::canonical(file)); }

    TempDir dir;
    // The computer's time zone: a station's in Sofia unless a test says otherwise.
    std::string tz = "Europe/Sofia";
    // More variables for run_with().
    std::vector<std::pair<std::string, std::string>> extra_environment;
};

TEST_F(WebsiteProgram, WritesThePagePrintsItsPathAndOpensItsUrl) {
    const std::string folder = "pages/it's \"on\" #1 100%";
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "pages/it's \"on\" #1 100%"})");
    const ProcessResult result = run();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, report(2) + "Generated: " + folder + "/index.html\n");
    const fs::path file = dir.path() / "work" / folder / "index.html";
    EXPECT_EQ(testing::read_bytes(file), expected_page());
    // The feeds beside it (their content: tests/feeds).
    EXPECT_TRUE(testing::read_bytes(dir.path() / "work" / folder / "schedule.ics").starts_with("BEGIN:VCALENDAR\r\n"));
    EXPECT_TRUE(testing::read_bytes(dir.path() / "work" / folder / "programs.json").starts_with("{\n  \"station\": "));
    const std::string url = url_of(file);
    EXPECT_NE(url.find("/pages/it%27s%20%22on%22%20%231%20100%25/index.html"), std::string::npos) << url;
    EXPECT_EQ(opened(), "1\n" + url + "\n");
}

TEST_F(WebsiteProgram, AlwaysCoversTheWeekOfTodayAndReplacesTheEarlierPage) {
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site"})");
    ASSERT_EQ(run().exit_status, 0);
    ASSERT_EQ(run("2025-01-16 23:59:00").exit_status, 0);
    const std::string page = dir.read("work/site/index.html");
    EXPECT_NE(page.find("<div class=\"week-label\">Jan 13 \u2013 Jan 19, 2025</div>"), std::string::npos);
    EXPECT_NE(page.find("\"start\": \"2025-01-19T23:30:00\""), std::string::npos);
    EXPECT_EQ(page.find("2025-01-06"), std::string::npos);
}

TEST_F(WebsiteProgram, FolderComesFromTheSettingOrDefaultsBelowHome) {
    struct Case {
        std::string settings;
        std::string path;  // as printed; relative ones below the working folder
    };
    const std::vector<Case> cases = {
        {R"({"admin_sdl": "Admin.sdl"})", home() + "/Documents/Tallomar/Export/index.html"},
        {R"({"admin_sdl": "Admin.sdl", "export_directory": ""})", home() + "/Documents/Tallomar/Export/index.html"},
        {R"({"admin_sdl": "Admin.sdl", "export_directory": "~/public site"})", home() + "/public site/index.html"},
        {R"({"admin_sdl": "Admin.sdl", "export_directory": "a/b/c"})", "a/b/c/index.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        fs::remove(dir.path() / "bin" / "xdg-open.log");
        settings(c.settings);
        const ProcessResult result = run();
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.out, report(2) + "Generated: " + c.path + "\n");
        const fs::path file = c.path[0] == '/' ? fs::path(c.path) : dir.path() / "work" / c.path;
        EXPECT_EQ(testing::read_bytes(file), expected_page());
        EXPECT_EQ(opened(), "1\n" + url_of(file) + "\n");
    }
}

// Each option and their combinations: where the page goes, which week it
// shows, whether it is opened; --help, --version and bad options write
// nothing and open nothing; other failures keep their one line and status 1.
TEST_F(WebsiteProgram, OptionsChooseFolderWeekAndBrowser) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;      // its start when it ends in "…"
        std::string err;
        std::string written;  // the page's folder below the working folder ("~/" below home), or ""
        std::string label;    // the page's week label
        bool opened;
    };
    const std::string week_of_6th = "Jan 6 \u2013 Jan 12, 2025";
    const std::string week_of_13th = "Jan 13 \u2013 Jan 19, 2025";
    const std::string hint = "Run \"tallomar-website --help\" for the options.\n";
    const std::vector<Case> cases = {
        {{}, 0, report(2) + "Generated: site/index.html\n", "", "site", week_of_6th, true},
        {{"--no-open"}, 0, report(2) + "Generated: site/index.html\n", "", "site", week_of_6th, false},
        {{"--output", "other place"}, 0, report(2) + "Generated: other place/index.html\n", "", "other place",
         week_of_6th, true},
        {{"--output=~/public"}, 0, report(2) + "Generated: " + home() + "/public/index.html\n", "", "~/public",
         week_of_6th, true},
        {{"--week", "current"}, 0, report(2) + "Generated: site/index.html\n", "", "site", week_of_6th, true},
        {{"--week", "next"}, 0, report(2) + "Generated: site/index.html\n", "", "site", week_of_13th, true},
        {{"--week=next", "--no-open", "--output", "next"}, 0, report(2) + "Generated: next/index.html\n", "", "next",
         week_of_13th, false},
        {{"--help"}, 0, "Writes the public program page (index.html) of the week into the export folder,…", "", "", "", false},
        {{"--no-open", "--help", "--week", "never"}, 0, "Writes the public program page (index.html) of the week into the export folder,…",
         "", "", "", false},
        {{"--version"}, 0, "tallomar-website 4.5.0\n", "", "", "", false},
        {{"--open"}, 2, "", "Usage error: unknown option --open\n" + hint, "", "", false},
        {{"site"}, 2, "", "Usage error: unexpected argument site\n" + hint, "", "", false},
        {{"--no-open", "--week", "tomorrow"}, 2, "",
         "Usage error: --week: \"tomorrow\" is neither current nor next\n" + hint, "", "", false},
        {{"--output"}, 2, "", "Usage error: --output: 1 required DIR missing\n" + hint, "", "", false},
        {{"--output", ""}, 2, "", "Usage error: --output: the folder name is empty\n" + hint, "", "", false},
        {{"--no-open", "--output", "taken/site"}, 1, report(2), "File error: taken/site: Not a directory\n", "", "",
         false},
    };
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site"})");
    dir.write("work/taken", "a file");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        for (const char* folder : {"work/site", "work/other place", "work/next", "home/public"})
            fs::remove_all(dir.path() / folder);
        fs::remove(dir.path() / "bin" / "xdg-open.log");
        const ProcessResult result = run_with(c.arguments);
        EXPECT_EQ(result.exit_status, c.status);
        EXPECT_TRUE(testing::output_matches(result.out, c.out)) << result.out;
        EXPECT_EQ(result.err, c.err);
        std::vector<std::string> pages;
        for (const char* folder : {"work/site", "work/other place", "work/next", "home/public"})
            if (fs::exists(dir.path() / folder / "index.html")) pages.push_back(folder);
        if (c.written.empty()) {
            EXPECT_EQ(pages, std::vector<std::string>{});
            EXPECT_EQ(opened(false), std::nullopt);
            continue;
        }
        const fs::path file = c.written.starts_with("~/") ? fs::path(home()) / c.written.substr(2) / "index.html"
                                                          : dir.path() / "work" / c.written / "index.html";
        EXPECT_EQ(pages.size(), 1u);
        const std::string page = testing::read_bytes(file);
        EXPECT_NE(page.find("<div class=\"week-label\">" + c.label + "</div>"), std::string::npos);
        if (c.opened) EXPECT_EQ(opened(), "1\n" + url_of(file) + "\n");
        else EXPECT_EQ(opened(false), std::nullopt);
    }
}

TEST_F(WebsiteProgram, FailuresPrintOneLineWriteNothingAndOpenNothing) {
    struct Case {
        const char* name;
        std::string settings;  // empty: no settings file
        std::string out;
        std::string err;  // the whole line, or its start when it ends in "…"
    };
    const std::string ok_settings = R"({"admin_sdl": "Admin.sdl", "export_directory": "site"})";
    const std::vector<Case> cases = {
        {"no settings file", "", "", "Configuration error: No Admin.sdl path configured."},
        {"empty admin_sdl", R"({"admin_sdl": "", "export_directory": "site"})", "",
         "Configuration error: No Admin.sdl path configured."},
        {"missing scheduler file", R"({"admin_sdl": "gone.sdl", "export_directory": "site"})", "",
         "File not found: gone.sdl"},
        {"settings not JSON", "{\"admin_sdl\": ", "", "Configuration error: settings.json: invalid JSON at …"},
        {"settings nested too deeply", R"({"admin_sdl": "Admin.sdl", "x": )" + std::string(100000, '[') + "}", "",
         "Configuration error: settings.json: invalid JSON at line 1, column 544: nested too deeply"},
        {"selection not JSON", ok_settings, report(2), "Selection file error: …"},
        {"file in the way of the folder", R"({"admin_sdl": "Admin.sdl", "export_directory": "taken/site"})",
         report(2), "File error: taken/site: Not a directory"},
        {"folder in the way of the file", R"({"admin_sdl": "Admin.sdl", "export_directory": "blocked"})", report(2),
         "File error: blocked/index.html: Is a directory"},
        {"folder in the way of the calendar feed", R"({"admin_sdl": "Admin.sdl", "export_directory": "no-feed"})",
         report(2), "File error: no-feed/schedule.ics: Is a directory"},
    };
    dir.write("work/taken", "a file");
    fs::create_directories(dir.path() / "work" / "blocked" / "index.html");
    fs::create_directories(dir.path() / "work" / "no-feed" / "schedule.ics");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir.path() / "work" / "settings.json");
        if (!c.settings.empty()) settings(c.settings);
        dir.write("work/public_calendar.json", std::string(c.name) == "selection not JSON" ? "{\"programs\": [" : kSelection);
        const ProcessResult result = run();
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, c.out);
        const std::string err = c.err.ends_with("…") ? c.err : c.err + "\n";
        EXPECT_TRUE(testing::output_matches(result.err, err)) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(fs::exists(dir.path() / "work" / "site"));
        EXPECT_EQ(opened(false), std::nullopt);
    }
    EXPECT_EQ(dir.read("work/taken"), "a file");
    EXPECT_TRUE(fs::is_empty(dir.path() / "work" / "blocked" / "index.html"));
    // No temporary file is left beside the folder that stood in the way.
    std::vector<std::string> blocked;
    for (const auto& item : fs::directory_iterator(dir.path() / "work" / "blocked"))
        if (item.path().filename() != FOLDER_LOCK_FILE) blocked.push_back(item.path().filename().string());
    EXPECT_EQ(blocked, std::vector<std::string>{"index.html"});
    // Neither the page nor the other feed is written without the calendar.
    std::vector<std::string> no_feed;
    for (const auto& item : fs::directory_iterator(dir.path() / "work" / "no-feed"))
        if (item.path().filename() != FOLDER_LOCK_FILE) no_feed.push_back(item.path().filename().string());
    EXPECT_EQ(no_feed, std::vector<std::string>{"schedule.ics"});
}

// A Minutes list of thousands of values on every hour would build millions of
// starts (gigabytes); the run refuses the week before building it, writes
// nothing and keeps the earlier page.
TEST_F(WebsiteProgram, AWeekOfTooManyStartsIsAnErrorAndKeepsTheEarlierPage) {
    std::string minutes;
    for (int i = 0; i < 30'000; ++i) minutes += std::to_string(i % 60) + ",";
    dir.write("work/Admin.sdl", "[event1]\nID=flood\nTaskName=Flood\nEnabledEvent=1\nUseDaysOfWeek=1\nDays=1111111\n"
                                "Hours=111111111111111111111111\nMinutes=" + minutes + "\nTimeType=1\n");
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site"})");
    dir.write("work/site/index.html", "earlier page");
    const ProcessResult result = run();
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Scheduler file error: Admin.sdl: the week has more than 5000000 starts (event flood alone has 5040000)\n");
    EXPECT_EQ(dir.read("work/site/index.html"), "earlier page");
    EXPECT_EQ(opened(false), std::nullopt);
}

// One event whose Minutes list repeats one value thousands of times: its
// starts at one second are one start for the page, so the run publishes a
// few blocks (or, around the clock, none) instead of one per repeat; at the
// limit of starts it still ends normally.
TEST_F(WebsiteProgram, RepeatedMinutesOfAnEventAreOneStartOnThePage) {
    const struct {
        int repeats;
        const char* hours;
        std::size_t entries;
    } cases[] = {
        {2'976, "000000000000000000001110", 7},  // every day 20:00 to 23:00
        {2'976, "111111111111111111111111", 0},  // around the clock: not shown
        {29'761, "111111111111111111111111", 0},  // 4,999,848 starts
    };
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site"})");
    dir.write("work/public_calendar.json", R"({"programs": [{"event_id": "zeros", "public_name": "Zeros"}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.repeats) + " " + c.hours);
        std::string minutes = "0";
        for (int i = 1; i < c.repeats; ++i) minutes += ",0";
        dir.write("work/Admin.sdl", std::string("[event1]\nID=zeros\nTaskName=Zeros\nEnabledEvent=1\nUseDaysOfWeek=1\n"
                                                "Days=1111111\nHours=") + c.hours + "\nMinutes=" + minutes +
                                        "\nTimeType=1\n");
        const ProcessResult result = run_with({"--no-open"});
        ASSERT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const nlohmann::json entries = nlohmann::json::parse(dir.read("work/site/programs.json"))["programs"];
        ASSERT_EQ(entries.size(), c.entries);
        for (const auto& entry : entries) {
            EXPECT_EQ(entry["start_time"], "20:00");
            EXPECT_EQ(entry["end_time"], "23:00");
        }
    }
}

// A week of more program blocks than a page can hold (an event at every
// minute of every hour: 10,080 blocks) is refused in one line naming the
// event, and the earlier page stays.
TEST_F(WebsiteProgram, AWeekOfTooManyBlocksIsAnErrorAndKeepsTheEarlierPage) {
    std::string minutes = "0";
    for (int i = 1; i < 60; ++i) minutes += "," + std::to_string(i);
    dir.write("work/Admin.sdl", "[event1]\nID=flood\nTaskName=Flood\nEnabledEvent=1\nUseDaysOfWeek=1\nDays=1111111\n"
                                "Hours=111111111111111111111111\nMinutes=" + minutes + "\nTimeType=1\n");
    dir.write("work/public_calendar.json", R"({"programs": [{"event_id": "flood", "public_name": "Flood"}]})");
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site"})");
    dir.write("work/site/index.html", "earlier page");
    const ProcessResult result = run();
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "Scheduler file error: the week has more than 10000 program blocks to publish (event ID "
                          "\"flood\", TaskName \"Flood\" alone forms 10080); check that event's timing in the "
                          "scheduler file\n");
    EXPECT_EQ(dir.read("work/site/index.html"), "earlier page");
    EXPECT_EQ(opened(false), std::nullopt);
}

// A scheduler file without a single event section (empty, or caught while it
// is written) would publish an empty week over a good page: the run fails,
// writes nothing and keeps the earlier page and feeds.
TEST_F(WebsiteProgram, ASchedulerFileWithoutEventsIsAnErrorAndKeepsTheEarlierPage) {
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site"})");
    ASSERT_EQ(run_with({"--no-open"}).exit_status, 0);
    const auto published = [&] {
        std::vector<std::string> files;
        for (const char* name : {"index.html", "schedule.ics", "programs.json"})
            files.push_back(dir.read(std::string("work/site/") + name));
        return files;
    };
    const std::vector<std::string> before = published();
    for (const char* text : {"", "ID=evening\nTaskName=Evening\nEnabledEvent=1\n"}) {
        SCOPED_TRACE(text);
        dir.write("work/Admin.sdl", text);
        const ProcessResult result = run();
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Scheduler file error: Admin.sdl: the file holds no events\n");
        EXPECT_EQ(published(), before);
        EXPECT_EQ(opened(false), std::nullopt);
    }
    // Events that are all disabled are a week like any other.
    dir.write("work/Admin.sdl", "[event1]\nID=evening\nEnabledEvent=0\n");
    const ProcessResult result = run_with({"--no-open"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, report(0) + "Generated: site/index.html\n");
    EXPECT_NE(dir.read("work/site/index.html").find(NO_PROGRAMS_LABEL), std::string::npos);
}

// A scheduler file saved in Windows-1251, as RadioBOSS may on a Bulgarian
// system: its Cyrillic ids match the selection, so the program is published;
// the code page the settings name raises no warning.
TEST_F(WebsiteProgram, ASchedulerFileInACodePageIsReadInTheOneTheSettingsName) {
    // ID=нощ, TaskName=Нощен джаз, on Monday 22:00 and 23:00.
    dir.write("work/Admin.sdl", "[event1]\r\nID=\xED\xEE\xF9\r\nTaskName=\xCD\xEE\xF9\xE5\xED \xE4\xE6\xE0\xE7\r\n"
                                "EnabledEvent=1\r\nUseDaysOfWeek=1\r\nDays=0100000\r\n"
                                "Hours=000000000000000000000011\r\nTimeType=1\r\n");
    dir.write("work/public_calendar.json",
              R"({"version": 1, "programs": [{"event_id": "нощ", "public_name": "Jazz at night"}]})");
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site", "admin_sdl_encoding": "windows-1251"})");
    const ProcessResult result = run_with({"--no-open"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    const std::string page = dir.read("work/site/index.html");
    EXPECT_NE(page.find("{\"event_id\": \"нощ\", \"title\": \"Jazz at night\""), std::string::npos);

    // A name the converters do not know is a settings error, before anything is read.
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site", "admin_sdl_encoding": "windows-1215"})");
    const ProcessResult wrong = run_with({"--no-open"});
    EXPECT_EQ(wrong.exit_status, 1);
    EXPECT_EQ(wrong.err, "Configuration error: settings.json: the value of \"admin_sdl_encoding\", "
                         "\"windows-1215\", is not the name of a code page\n");
}

// Two runs publishing into one folder at once, one of them the next week,
// leave the three files of one of them: never a page beside the feeds of the
// other run.
TEST_F(WebsiteProgram, PublicationsAtOnceIntoOneFolderLeaveTheFilesOfOneRun) {
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site"})");
    const auto files_in = [&](const std::string& folder) {
        std::string all;
        for (const char* name : {"index.html", "schedule.ics", "programs.json"})
            all += dir.read("work/" + folder + "/" + name) + "\n----\n";
        // Without the calendar's DTSTAMP lines: the moment of the run, which
        // faketime lets tick.
        return std::regex_replace(all, std::regex("\r\nDTSTAMP:[0-9TZ]+"), "");
    };
    ASSERT_EQ(start_with({"--no-open", "--output", "this"})->wait().exit_status, 0);
    ASSERT_EQ(start_with({"--no-open", "--week", "next", "--output", "next"})->wait().exit_status, 0);
    const std::string this_week = files_in("this");
    const std::string next_week = files_in("next");
    ASSERT_NE(this_week, next_week);
    int mixed = 0;
    for (int pair = 0; pair < 50; ++pair) {
        const auto first = start_with({"--no-open", "--output", "shared"});
        const auto second = start_with({"--no-open", "--week", "next", "--output", "shared"});
        const ProcessResult first_result = first->wait();
        const ProcessResult second_result = second->wait();
        EXPECT_EQ(first_result.exit_status, 0) << first_result.err;
        EXPECT_EQ(second_result.exit_status, 0) << second_result.err;
        const std::string left = files_in("shared");
        if (left != this_week && left != next_week) ++mixed;
    }
    EXPECT_EQ(mixed, 0) << "pairs that left the files of two runs";
}

// A run whose output was lost has not succeeded: a full disk or a closed
// descriptor for standard output is a failure, said on the error stream.
TEST_F(WebsiteProgram, AFailedWriteOnStandardOutputIsAFailure) {
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site"})");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--no-open"}, std::vector<std::string>{"--version"}}) {
        SCOPED_TRACE(arguments.front());
        const char* path = std::getenv("PATH");
        std::vector<std::string> argv = {"faketime", "2025-01-08 12:00:00", kProgram};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const ProcessResult result = testing::run_process(
            argv, {dir.path() / "work", {{"TZ", tz}, {"HOME", home()}, {"PATH", path ? path : "/usr/bin:/bin"}},
                   "/dev/full"});
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.err, "Output error: standard output: No space left on device\n");
    }
}

// The station's zone is the computer's unless the settings name one; the page's
// clock and the calendar feed say the same zone.  A zone that differs from the
// computer's in the week is warned of; one ICU does not know stops the run.
TEST_F(WebsiteProgram, TheStationsTimeZoneIsTheComputersUnlessSet) {
    struct Case {
        std::string tz;
        std::string station_keys;
        int status;
        std::string zone;  // on the page and in the feeds; "" when nothing is written
        std::string err;
    };
    const std::string unknown = "Configuration error: settings.json: time_zone: unknown time zone: America/Nowhere\n";
    const std::vector<Case> cases = {
        {"America/New_York", "", 0, "America/New_York", ""},
        {"Europe/London", "", 0, "Europe/London", ""},
        {"Europe/London", R"(, "time_zone": "")", 0, "Europe/London", ""},
        {"America/New_York", R"(, "time_zone": "America/New_York")", 0, "America/New_York", ""},
        // The same clock under another name.
        {"America/New_York", R"(, "time_zone": "US/Eastern")", 0, "US/Eastern", ""},
        {"Europe/London", R"(, "time_zone": "Europe/Sofia")", 0, "Europe/Sofia",
         "Warning: time_zone Europe/Sofia differs from this computer's time zone Europe/London; the page labels the "
         "computer's times as Europe/Sofia\n"},
        {"Europe/London", R"(, "time_zone": "America/Nowhere")", 1, "", unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz + c.station_keys);
        fs::remove_all(dir.path() / "work" / "site");
        tz = c.tz;
        settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site")" + c.station_keys + "}");
        const ProcessResult result = run_with({"--no-open"});
        EXPECT_EQ(result.exit_status, c.status);
        EXPECT_EQ(result.err, c.err);
        if (c.zone.empty()) {
            EXPECT_FALSE(fs::exists(dir.path() / "work" / "site"));
            continue;
        }
        const std::string page = dir.read("work/site/index.html");
        EXPECT_NE(page.find("const STATION_TIMEZONE = \"" + c.zone + "\";"), std::string::npos);
        EXPECT_NE(page.find("<div id=\"zone-note\">All times shown in " + c.zone + "</div>"), std::string::npos);
        const std::string calendar = dir.read("work/site/schedule.ics");
        EXPECT_NE(calendar.find("\r\nBEGIN:VTIMEZONE\r\nTZID:" + c.zone + "\r\n"), std::string::npos);
        EXPECT_NE(calendar.find("\r\nDTSTART;TZID=" + c.zone + ":20250106T200000\r\n"), std::string::npos);
        EXPECT_EQ(nlohmann::json::parse(dir.read("work/site/programs.json"))["timezone"], c.zone);
    }
}

// A folder name with a terminal control sequence is printed escaped, so the
// console it is printed on is not steered by it.
TEST_F(WebsiteProgram, TheGeneratedLineWritesControlCharactersEscaped) {
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site\u001b[2J"})");
    const ProcessResult result = run_with({"--no-open"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(result.out.ends_with("Generated: site\\x1b[2J/index.html\n")) << result.out;
    EXPECT_TRUE(fs::exists(dir.path() / "work" / "site\x1b[2J" / "index.html"));
}

}  // namespace
}  // namespace tallomar

namespace tallomar {
namespace {

// Every file below `folder` whose bytes hold `text`.
std::vector<std::string> files_holding(const fs::path& folder, const std::string& text) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && testing::read_bytes(entry.path()).find(text) != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

// With upload_url set, the written files go to the station's server (SFTP
// with a key, FTPS with the password from the environment); a failed upload
// says why on one line with exit status 4 and keeps the local files; the
// password is in no output and no file.
TEST_F(WebsiteProgram, UploadsToTheStationsServerOrSaysWhyWithStatus4) {
    constexpr const char* kPassword = "Pa55-of-the-Station";
    testing::SshServer ssh;
    testing::FtpServer ftps(true, kPassword);
    const std::string sftp_settings = nlohmann::json{{"admin_sdl", "Admin.sdl"},
                                                     {"export_directory", "site"},
                                                     {"upload_url", ssh.url()},
                                                     {"upload_key_file", ssh.client_key()},
                                                     {"upload_known_hosts", ssh.known_hosts()}}
                                          .dump();
    const std::string ftps_settings = nlohmann::json{{"admin_sdl", "Admin.sdl"},
                                                     {"export_directory", "site"},
                                                     {"upload_url", ftps.url()},
                                                     {"upload_ca_file", ftps.ca_file()}}
                                          .dump();
    const auto site_files = [](const fs::path& folder) {
        std::vector<std::pair<std::string, std::string>> files;
        // The published files, the programs' calendars in programs/ too (not
        // the publication's lock file).
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && !entry.path().filename().string().starts_with("."))
                files.emplace_back(entry.path().lexically_relative(folder).generic_string(),
                                   testing::read_bytes(entry.path()));
        std::sort(files.begin(), files.end());
        return files;
    };
    struct Case {
        const char* name;
        std::string settings;
        std::vector<std::string> arguments;
        std::string password;
        int status;
        std::string out_end;    // the end of standard output
        std::string err_start;  // the start of standard error
    };
    const std::string generated = "Generated: site/index.html\n";
    const std::vector<Case> cases = {
        {"sftp", sftp_settings, {"--no-open"}, "", 0, generated + "Uploaded: " + ssh.url() + " (7 files)\n", ""},
        {"ftps", ftps_settings, {"--no-open", "--upload"}, kPassword, 0,
         generated + "Uploaded: " + ftps.url() + " (7 files)\n", ""},
        {"not asked to", sftp_settings, {"--no-open", "--no-upload"}, "", 0, generated, ""},
        {"wrong password", ftps_settings, {"--no-open"}, "not-the-password", 4, generated,
         "Upload error: " + ftps.url() + ": the server refused the login of radio (user name or password)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.path() / "work" / "site");
        settings(c.settings);
        extra_environment = {{"TALLOMAR_UPLOAD_PASSWORD", c.password}};
        const ProcessResult result = run_with(c.arguments);
        EXPECT_EQ(result.exit_status, c.status) << result.err;
        EXPECT_TRUE(result.out.ends_with(c.out_end)) << result.out;
        EXPECT_TRUE(result.err.starts_with(c.err_start)) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.err_start.empty() ? 0 : 1) << result.err;
        // The local files are there either way: the four, and the calendars of the three programs of the week.
        EXPECT_EQ(site_files(dir.path() / "work" / "site").size(), 7u);
        if (c.status == 0 && c.out_end != generated) {
            const fs::path server_site = std::string(c.name) == "sftp" ? ssh.site() : ftps.site();
            EXPECT_EQ(site_files(server_site), site_files(dir.path() / "work" / "site"));
        }
        EXPECT_EQ(result.out.find(kPassword), std::string::npos);
        EXPECT_EQ(result.err.find(kPassword), std::string::npos);
    }
    EXPECT_EQ(files_holding(dir.path(), kPassword), std::vector<std::string>{});
    EXPECT_EQ(files_holding(ftps.site(), kPassword), std::vector<std::string>{});

    // Asked to upload without an address: nothing is written.
    fs::remove_all(dir.path() / "work" / "site");
    settings(R"({"admin_sdl": "Admin.sdl", "export_directory": "site"})");
    const ProcessResult asked = run_with({"--no-open", "--upload"});
    EXPECT_EQ(asked.exit_status, 1);
    EXPECT_EQ(asked.err, "Configuration error: settings.json: --upload needs \"upload_url\", which is not set\n");
    EXPECT_FALSE(fs::exists(dir.path() / "work" / "site"));

    // A server that no longer answers: status 4, the local files kept.
    ssh.stop();
    settings(sftp_settings);
    const ProcessResult stopped = run_with({"--no-open"});
    EXPECT_EQ(stopped.exit_status, 4);
    EXPECT_TRUE(stopped.err.starts_with("Upload error: " + ssh.url() + ": could not connect to 127.0.0.1:" +
                                        std::to_string(ssh.port()) + " (the connection was refused"))
        << stopped.err;
    EXPECT_EQ(site_files(dir.path() / "work" / "site").size(), 7u);
}

// A first run, with no more than a scheduler file and an upload address:
// the station's settings are named in one warning, and a guide without a
// program is written at home but never replaces the server's site, unless
// --allow-empty says so.
TEST_F(WebsiteProgram, AFirstRunWarnsOfTheStationAndUploadsNoEmptyGuide) {
    testing::SshServer ssh;
    const std::string first_run = nlohmann::json{{"admin_sdl", "Admin.sdl"},
                                                 {"upload_url", ssh.url()},
                                                 {"upload_key_file", ssh.client_key()},
                                                 {"upload_known_hosts", ssh.known_hosts()}}
                                      .dump();
    const std::string warning = std::string(STATION_NOT_SET_WARNING) + "\n";
    const std::string refusal =
        "Upload refused: the guide holds no programs; publish with --allow-empty to upload it anyway\n";
    std::ofstream(ssh.site() / "index.html", std::ios::binary) << "the station's guide";
    struct Case {
        const char* name;
        std::string settings;
        bool selection;
        std::vector<std::string> arguments;
        int status;
        std::string err;
        bool uploaded;
    };
    const std::vector<Case> cases = {
        {"no station, no programs", first_run, false, {"--no-open"}, 4, warning + refusal, false},
        {"asked to upload", first_run, false, {"--no-open", "--upload"}, 4, warning + refusal, false},
        {"not asked to upload", first_run, false, {"--no-open", "--no-upload"}, 0, warning, false},
        {"an empty guide allowed", first_run, false, {"--no-open", "--allow-empty"}, 0, warning, true},
        {"a named station with programs", R"({"station_name": "Radio Plovdiv", )" + first_run.substr(1), true,
         {"--no-open"}, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir.path() / "work" / "public_calendar.json");
        if (c.selection) dir.write("work/public_calendar.json", kSelection);
        const fs::path exported = fs::path(home()) / "Documents" / "Tallomar" / "Export";
        fs::remove_all(exported);
        station_settings(c.settings);
        const ProcessResult result = run_with(c.arguments);
        EXPECT_EQ(result.exit_status, c.status);
        EXPECT_EQ(result.err, c.err);
        // Written at home either way (in the export folder's default).
        EXPECT_TRUE(fs::exists(exported / "index.html"));
        const std::string served = testing::read_bytes(ssh.site() / "index.html");
        EXPECT_EQ(served == "the station's guide", !c.uploaded) << served.substr(0, 80);
        if (c.uploaded) std::ofstream(ssh.site() / "index.html", std::ios::binary) << "the station's guide";
    }
}

// Without TALLOMAR_UPLOAD_PASSWORD the password comes from the system's
// password store, under "Tallomar upload {url}" (run by ctest under a Secret
// Service of its own: upload_password_from_the_store).
TEST_F(WebsiteProgram, TheUploadPasswordComesFromThePasswordStore) {
    if (!std::getenv("TALLOMAR_TEST_SECRET_SERVICE")) GTEST_SKIP() << "runs under tests/support/with_secret_service";
    constexpr const char* kPassword = "Stored-Pa55";
    testing::FtpServer ftps(true, kPassword);
    settings(nlohmann::json{{"admin_sdl", "Admin.sdl"},
                            {"export_directory", "site"},
                            {"upload_url", ftps.url()},
                            {"upload_ca_file", ftps.ca_file()}}
                 .dump());
    store_secret(upload_password_target(ftps.url()), kPassword);
    extra_environment = {{"TALLOMAR_UPLOAD_PASSWORD", ""}};
    const ProcessResult stored = run_with({"--no-open"});
    EXPECT_EQ(stored.exit_status, 0) << stored.err;
    EXPECT_TRUE(stored.out.ends_with("Uploaded: " + ftps.url() + " (7 files)\n")) << stored.out;
    // The environment's password wins over the stored one.
    extra_environment = {{"TALLOMAR_UPLOAD_PASSWORD", "wrong"}};
    EXPECT_EQ(run_with({"--no-open"}).exit_status, 4);
    forget_secret(upload_password_target(ftps.url()));
    extra_environment = {{"TALLOMAR_UPLOAD_PASSWORD", ""}};
    EXPECT_EQ(run_with({"--no-open"}).exit_status, 4);
}

}  // namespace
}  // namespace tallomar
