// The program as a user starts it: console report, the window, closed with
// the window manager's close button, settings written back.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/x11_window.h"

namespace tallomar::testing {
namespace {

using namespace std::chrono_literals;

// Monday to Friday at 06:00 and 07:00, daily at 06:00, and once on Wednesday
// 8 January 2025: in that week, 18 starts of which 10 share their second.
constexpr const char* kAdminSdl =
    "[event1]\r\nID=1\r\nTaskName=Morning Show \xF0\x9F\x8E\x99\r\nGroupName=Shows\r\nEnabledEvent=1\r\n"
    "UseDaysOfWeek=1\r\nDays=0111110\r\nTimeType=1\r\nHours=000000110000000000000000\r\nMinutes=0\r\n"
    "[event2]\r\nID=2\r\nTaskName=[exec touch pwned]\r\nGroupName=$x {\r\nEnabledEvent=1\r\n"
    "UseDaysOfWeek=1\r\nDays=1111111\r\nTimeType=1\r\nHours=000000100000000000000000\r\nMinutes=0\r\n"
    "[event3]\r\nID=3\r\nTaskName=Special\r\nEnabledEvent=1\r\nUseDate=1\r\nDateTime=2025-01-08 10:00:00\r\n";

constexpr const char* kRule = "=============================================";

std::string expected_report() {
    const std::string rule = kRule;
    return rule + "\n Tallomar v4.5.0\n" + rule + "\nEvents loaded: 3\n\n" + rule + "\nSchedule Analyzer\n" + rule +
           "\nChecking for conflicts...\n\nConflicts found: 10\n" + rule + "\nAnalysis finished\n" + rule +
           "\n\nRunTimes generated: 18\nSchedule analysis completed.\n";
}

struct SettingsCase {
    const char* before;
    const char* after;
};

const SettingsCase kSettingsCases[] = {
    // Only what the window changed is written: its size and place.
    {"{\n    \"admin_sdl\": \"Admin.sdl\"\n}", "{\n    \"admin_sdl\": \"Admin.sdl\"\n}"},
    // A theme id that names no theme opens the default, which is saved back;
    // other keys keep their place.
    {R"({"theme": "Coastal Light", "admin_sdl": "Admin.sdl", "extra": [1], "export_directory": "Web"})",
     "{\n    \"theme\": \"radio_zelmora\",\n    \"admin_sdl\": \"Admin.sdl\",\n    \"extra\": [\n        1\n    ],\n"
     "    \"export_directory\": \"Web\"\n}"},
};

TEST(ProgramWindow, OpensTheWindowAndEndsCleanlyWhenTheUserClosesIt) {
    X11Display display;
    for (const SettingsCase& settings : kSettingsCases) {
        SCOPED_TRACE(settings.before);
        TempDir dir;
        dir.write("Admin.sdl", kAdminSdl);
        dir.write("settings.json", settings.before);
        ASSERT_FALSE(display.find_mapped_window("Tallomar 4.5.0"));

        ChildProcess program({"faketime", "2025-01-08 12:00:00", TALLOMAR_BINARY_DIR "/tallomar"},
                             {dir.path(), {}});
        const auto window = display.wait_for_mapped_window("Tallomar 4.5.0", 30s);
        ASSERT_TRUE(window) << "no window appeared";
        display.close_window(*window);
        const ProcessResult result = program.wait(30s);

        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out, expected_report());
        EXPECT_EQ(result.err, "");
        // The settings as they were, and the window's size and place at the end.
        const std::string written = dir.read("settings.json");
        const std::smatch geometry = [&] {
            std::smatch match;
            std::regex_search(written, match, std::regex(",\n    \"window_geometry\": \"(\\d+x\\d+\\+-?\\d+\\+-?\\d+)\"\n}$"));
            return match;
        }();
        ASSERT_FALSE(geometry.empty()) << written;
        EXPECT_EQ(written.substr(0, static_cast<std::size_t>(geometry.position(0))) + "\n}", settings.after);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
    }
}

// Keys added to settings.json by hand while the window is open stay when it
// closes and saves its size and place.
TEST(ProgramWindow, AHandEditWhileTheWindowIsOpenSurvivesItsClosing) {
    X11Display display;
    TempDir dir;
    dir.write("Admin.sdl", kAdminSdl);
    dir.write("settings.json", R"({"admin_sdl": "Admin.sdl", "theme": "coastal_light"})");
    ChildProcess program({"faketime", "2025-01-08 12:00:00", TALLOMAR_BINARY_DIR "/tallomar"}, {dir.path(), {}});
    const auto window = display.wait_for_mapped_window("Tallomar 4.5.0", 30s);
    ASSERT_TRUE(window) << "no window appeared";
    dir.write("settings.json", R"({"upload_url": "sftp://radio@example.org/www/", "admin_sdl": "Admin.sdl",
                                  "theme": "coastal_light", "extra": [1]})");
    display.close_window(*window);
    const ProcessResult result = program.wait(30s);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    const std::string written = dir.read("settings.json");
    EXPECT_TRUE(std::regex_match(written, std::regex("\\{\n    \"upload_url\": \"sftp://radio@example.org/www/\",\n"
                                                     "    \"admin_sdl\": \"Admin.sdl\",\n"
                                                     "    \"theme\": \"coastal_light\",\n"
                                                     "    \"extra\": \\[\n        1\n    \\],\n"
                                                     "    \"window_geometry\": \"\\d+x\\d+\\+-?\\d+\\+-?\\d+\"\n\\}")))
        << written;
}

// The program ended before its window, on the one-line `error` after its
// banner, with settings.json as it was (`settings`).
void expect_ended_before_the_window(const ProcessResult& result, const std::string& error, const TempDir& dir,
                                    const std::string& settings) {
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, std::string(kRule) + "\n Tallomar v4.5.0\n" + kRule + "\n");
    EXPECT_EQ(result.err, error);
    EXPECT_EQ(dir.read("settings.json"), settings);
}

TEST(ProgramWindow, WithoutASchedulerFileTheChooserOpensAndClosingItEndsAsBefore) {
    X11Display display;
    TempDir dir;
    const std::string settings = R"({"admin_sdl": "", "theme": "coastal_light"})";
    dir.write("settings.json", settings);
    ChildProcess program({TALLOMAR_BINARY_DIR "/tallomar"}, {dir.path(), {}});
    // What is needed is said first.
    const auto message = display.wait_for_mapped_window("Tallomar", 30s);
    ASSERT_TRUE(message) << "no message appeared";
    display.close_window(*message);
    const auto chooser = display.wait_for_mapped_window("Choose the scheduler file (Admin.sdl)", 30s);
    ASSERT_TRUE(chooser) << "no chooser appeared";
    EXPECT_FALSE(display.find_mapped_window("Tallomar 4.5.0"));
    display.close_window(*chooser);
    expect_ended_before_the_window(program.wait(30s), "Configuration error: No Admin.sdl path configured.\n", dir,
                                   settings);
}

// A configured scheduler file that has gone is said in a box; closing it ends
// as Quit does, on the one-line error, with nothing changed.
TEST(ProgramWindow, AMissingSchedulerFileIsSaidInABoxAndClosingItEndsOnTheError) {
    X11Display display;
    TempDir dir;
    const std::string settings = R"({"admin_sdl": "moved/Admin.sdl"})";
    dir.write("settings.json", settings);
    ChildProcess program({TALLOMAR_BINARY_DIR "/tallomar"}, {dir.path(), {}});
    const auto box = display.wait_for_mapped_window("Tallomar", 30s);
    ASSERT_TRUE(box) << "no box appeared";
    EXPECT_FALSE(display.find_mapped_window("Tallomar 4.5.0"));
    display.close_window(*box);
    expect_ended_before_the_window(program.wait(30s), "File not found: moved/Admin.sdl\n", dir, settings);
}

}  // namespace
}  // namespace tallomar::testing
