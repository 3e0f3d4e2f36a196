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

}  // namespace
}  // namespace tallomar
