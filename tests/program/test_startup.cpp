// Start-up failures of build/tallomar: the lines printed so far, one line on
// stderr naming the kind of error, exit status 1, no window and nothing written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/process.h"
#include "support/temp_dir.h"

namespace tallomar {
namespace {

const std::string kBanner =
    "=============================================\n"
    " Tallomar v4.5.0\n"
    "=============================================\n";

struct FailureCase {
    const char* name;
    std::string settings;  // empty: no settings.json
    std::string expected_error;
};

TEST(Startup, FailuresEndWithOneLineOnStderr) {
    testing::TempDir dir;
    dir.write("folder.sdl/placeholder", "");
    const std::string folder = dir.file("folder.sdl");
    const std::string fifo = dir.file("fifo.sdl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const FailureCase cases[] = {
        {"no settings file", "", "Configuration error: No Admin.sdl path configured."},
        {"no admin_sdl", R"({"theme": "coastal_light", "export_directory": ""})",
         "Configuration error: No Admin.sdl path configured."},
        {"empty admin_sdl", R"({"admin_sdl": ""})", "Configuration error: No Admin.sdl path configured."},
        {"missing file", R"({"admin_sdl": "/srv/radio/Admin.sdl"})", "File not found: /srv/radio/Admin.sdl"},
        {"a folder", "{\"admin_sdl\": \"" + folder + "\"}", "File error: " + folder + ": Is a directory"},
        {"not JSON", "{\"admin_sdl\": 'x'}",
         "Configuration error: settings.json: invalid JSON at line 1, column 15: syntax error while parsing value "
         "- invalid literal; last read: '\"admin_sdl\": ''"},
        {"not an object", "\"Admin.sdl\"", "Configuration error: settings.json: the top level is not a JSON object"},
        {"theme not a string", R"({"admin_sdl": "Admin.sdl", "theme": 3})",
         "Configuration error: settings.json: the value of \"theme\" is not a string"},
        {"nested too deeply", R"({"admin_sdl": "x", "extra": )" + deep + "}",
         "Configuration error: settings.json: invalid JSON at line 1, column 540: nested too deeply"},
        {"number out of range", R"({"admin_sdl": 1e999})",
         "Configuration error: settings.json: invalid JSON at line 1, column 19: number overflow parsing '1e999'"},
        {"unknown time zone", R"({"admin_sdl": "Admin.sdl", "time_zone": "Europe/Sofiya"})",
         "Configuration error: settings.json: time_zone: unknown time zone: Europe/Sofiya"},
        {"a FIFO", "{\"admin_sdl\": \"" + fifo + "\"}", "File error: " + fifo + ": not a regular file"},
        {"a NUL in the path", R"({"admin_sdl": "/srv/radio\u0000/../Admin.sdl"})",
         "File error: /srv/radio\\x00/../Admin.sdl: the path holds a NUL character"},
    };
    for (const auto& c : cases) {
        testing::TempDir work;
        const std::string& settings = c.settings;
        if (!settings.empty()) work.write("settings.json", settings);

        // Without a display no chooser is offered for a missing scheduler file.
        const auto result = testing::run_process({TALLOMAR_BINARY_DIR "/tallomar"}, {work.path(), {{"DISPLAY", ""}}});
        EXPECT_EQ(result.exit_status, 1) << c.name;
        EXPECT_EQ(result.out, kBanner) << c.name;
        EXPECT_EQ(result.err, c.expected_error + "\n") << c.name;
        // Nothing written: a missing settings file is not created, an existing one is untouched.
        if (settings.empty()) EXPECT_FALSE(std::filesystem::exists(work.path() / "settings.json")) << c.name;
        else EXPECT_EQ(work.read("settings.json"), settings) << c.name;
    }
}

TEST(Startup, WithoutADisplayTheStartEndsAfterTheReport) {
    // An empty scheduler file is read and counted; then the window cannot open.
    testing::TempDir work;
    work.write("Admin.sdl", "");
    work.write("settings.json", R"({"admin_sdl": "Admin.sdl"})");
    // Without a display the window cannot open: the start fails after the report.
    const auto result = testing::run_process({TALLOMAR_BINARY_DIR "/tallomar"}, {work.path(), {{"DISPLAY", ""}}});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_TRUE(result.out.starts_with(kBanner + "Events loaded: 0\n\n")) << result.out;
    EXPECT_NE(result.out.find("Conflicts found: 0\n"), std::string::npos);
    EXPECT_TRUE(result.out.ends_with("RunTimes generated: 0\nSchedule analysis completed.\n")) << result.out;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// A report on a scheduler file without a single event section fails: it
// would otherwise say that an empty week has no conflicts.
TEST(Startup, AReportOnASchedulerFileWithoutEventsIsAnError) {
    for (const char* text : {"", "ID=1\nTaskName=News\n"}) {
        SCOPED_TRACE(text);
        testing::TempDir work;
        work.write("Admin.sdl", text);
        work.write("settings.json", R"({"admin_sdl": "Admin.sdl"})");
        const auto result =
            testing::run_process({TALLOMAR_BINARY_DIR "/tallomar", "--report"}, {work.path(), {{"DISPLAY", ""}}});
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, kBanner);
        EXPECT_EQ(result.err, "Scheduler file error: Admin.sdl: the file holds no events\n");
        EXPECT_EQ(work.read("settings.json"), R"({"admin_sdl": "Admin.sdl"})");
    }
}

// The analyser's report and the counts after it, as a start prints them.
std::string start_report(int events, int runtimes, int conflicts) {
    const std::string rule = "=============================================\n";
    return kBanner + "Events loaded: " + std::to_string(events) + "\n\n" + rule + "Schedule Analyzer\n" + rule +
           "Checking for conflicts...\n\nConflicts found: " + std::to_string(conflicts) + "\n" + rule +
           "Analysis finished\n" + rule + "\nRunTimes generated: " + std::to_string(runtimes) +
           "\nSchedule analysis completed.\n";
}

// --report prints the start-up report and ends, 3 when the week has conflicts,
// without a display and without asking for a scheduler file; --help, --version
// and bad options end before the banner.
TEST(Startup, OptionsReportHelpVersionAndUsageErrors) {
    // Two events daily at 06:00 (14 starts, each sharing its second), one on
    // weekdays at 07:00 (5 starts alone).
    const std::string daily =
        "EnabledEvent=1\nUseDaysOfWeek=1\nDays=1111111\nTimeType=1\nHours=000000100000000000000000\n";
    const std::string clashing =
        "[event1]\nID=1\nTaskName=News\n" + daily + "[event2]\nID=2\nTaskName=Jingle\n" + daily;
    const std::string quiet = "[event1]\nID=1\nTaskName=Morning\nEnabledEvent=1\nUseDaysOfWeek=1\nDays=0111110\n"
                              "TimeType=1\nHours=000000010000000000000000\n";
    const std::string hint = "Run \"tallomar --help\" for the options.\n";
    std::string conflicting_seconds = "Conflicting seconds: 7\n";
    for (int day = 6; day <= 12; ++day)
        conflicting_seconds += "2025-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) +
                               " 06:00:00  News (no group, id: 1); Jingle (no group, id: 2)\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string sdl;  // empty: no settings.json
        bool display;     // the display of the tests, where a chooser could open
        int status;
        std::string out;  // its start when it ends in "…"
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--report"}, clashing, false, 3, start_report(2, 14, 14) + conflicting_seconds, ""},
        {{"--report"}, quiet, false, 0, start_report(1, 5, 0), ""},
        {{"--report", "--report"}, quiet, false, 0, start_report(1, 5, 0), ""},
        {{"--report"}, "", true, 1, kBanner, "Configuration error: No Admin.sdl path configured.\n"},
        {{"--help"}, quiet, false, 0, "Shows the week of the RadioBOSS scheduler file…", ""},
        {{"--report", "--help"}, quiet, false, 0, "Shows the week of the RadioBOSS scheduler file…", ""},
        {{"--version"}, quiet, false, 0, "tallomar 4.5.0\n", ""},
        {{"--reprot"}, quiet, false, 2, "", "Usage error: unknown option --reprot\n" + hint},
        {{"--report", "Admin.sdl"}, quiet, false, 2, "", "Usage error: unexpected argument Admin.sdl\n" + hint},
        {{"--report=no"}, quiet, false, 2, "", "Usage error: report was given a disallowed flag override\n" + hint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + (c.sdl == clashing ? "clashing" : "quiet"));
        testing::TempDir work;
        if (!c.sdl.empty()) {
            work.write("Admin.sdl", c.sdl);
            work.write("settings.json", R"({"admin_sdl": "Admin.sdl"})");
        }
        std::vector<std::string> argv = {"faketime", "2025-01-08 12:00:00", TALLOMAR_BINARY_DIR "/tallomar"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        testing::ProcessOptions options{work.path(), {}};
        if (!c.display) options.environment.emplace_back("DISPLAY", "");
        const auto result = testing::run_process(argv, options);
        EXPECT_EQ(result.exit_status, c.status);
        EXPECT_TRUE(testing::output_matches(result.out, c.out)) << result.out;
        EXPECT_EQ(result.err, c.err);
        // A report writes nothing: settings.json is neither created nor rewritten.
        if (c.sdl.empty()) EXPECT_FALSE(std::filesystem::exists(work.path() / "settings.json"));
        else EXPECT_EQ(work.read("settings.json"), R"({"admin_sdl": "Admin.sdl"})");
    }
}

}  // namespace
}  // namespace tallomar
