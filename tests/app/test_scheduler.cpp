// The start-up sequence in this process, with recorded dialogs: the scheduler
// file chooser of a first start, then the window on the chosen file.
#include "app/scheduler.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "source/config.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"
#include "util/file_io.h"

namespace tallomar {
namespace {

using testing::ScopedWorkingDirectory;
using testing::TempDir;

// Standard output and error, captured while the object lives.
class CapturedStreams {
public:
    CapturedStreams() : out_(std::cout.rdbuf(out_text_.rdbuf())), err_(std::cerr.rdbuf(err_text_.rdbuf())) {}
    ~CapturedStreams() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    std::string out() const { return out_text_.str(); }
    std::string err() const { return err_text_.str(); }

private:
    std::ostringstream out_text_, err_text_;
    std::streambuf* out_;
    std::streambuf* err_;
};

class FirstStart : public ::testing::Test {
protected:
    // Starts with recorded dialogs; the window, once open, notes its status bar and closes.
    int start_program(const ProgramOptions& program = {}) {
        WindowOptions options;
        options.dialogs = &dialogs_;
        options.clock = [] { return DateTime::of(2025, 1, 8, 12, 0, 0); };
        options.opened = [this](MainWindow& window) {
            status_ = window.interpreter().call({".status", "cget", "-text"}).text();
            note_ = window.interpreter().call({".status.reload", "cget", "-text"}).text();
            window.interpreter().call({"destroy", "."});
        };
        return start(options, program);
    }

    TempDir dir_;
    ScopedWorkingDirectory cwd_{dir_.path()};
    tk::RecordingDialogs dialogs_;
    std::string status_;
    std::string note_;
};

const std::string kSdl =
    "[event1]\nID=1\nTaskName=Morning Show\nEnabledEvent=1\nUseDaysOfWeek=1\nDays=0111110\nTimeType=1\n"
    "Hours=000000100000000000000000\nMinutes=0\n";

TEST_F(FirstStart, AChosenFileIsStoredAndTheWindowOpensOnIt) {
    dir_.write("settings.json", R"({"theme": "coastal_light", "admin_sdl": "", "extra": 1})");
    const std::string chosen = dir_.write("station/Admin.sdl", kSdl);
    dialogs_.answers = {chosen};
    const CapturedStreams streams;
    EXPECT_EQ(start_program(), 0);
    ASSERT_FALSE(dialogs_.calls.empty());
    EXPECT_EQ(dialogs_.calls[0], (tk::RecordingDialogs::Call{"file", "Choose the scheduler file (Admin.sdl)",
                                                             expand_user("~")}));
    const Settings settings = load_settings();
    EXPECT_EQ(settings.admin_sdl, chosen);
    EXPECT_EQ(settings.theme, "coastal_light");
    EXPECT_EQ(settings.document.at("extra"), 1);
    EXPECT_EQ(status_.substr(0, 25), "OK: 5    |    Conflicts: ");
    EXPECT_NE(streams.out().find("Events loaded: 1\n"), std::string::npos);
    EXPECT_EQ(streams.err(), "");
}

TEST_F(FirstStart, CancellingEndsAsWithoutAChooser) {
    for (const bool with_settings : {false, true}) {
        const std::string settings = R"({"admin_sdl": ""})";
        if (with_settings) dir_.write("settings.json", settings);
        const CapturedStreams streams;
        EXPECT_EQ(start_program(), 1);
        EXPECT_EQ(streams.err(), "Configuration error: No Admin.sdl path configured.\n");
        EXPECT_EQ(std::filesystem::exists(dir_.path() / "settings.json"), with_settings);
        if (with_settings) {
            EXPECT_EQ(dir_.read("settings.json"), settings);
        }
    }
    EXPECT_EQ(dialogs_.calls.size(), 2u);
    EXPECT_TRUE(status_.empty());
}

TEST_F(FirstStart, AConfiguredFileIsNotAskedFor) {
    dir_.write("Admin.sdl", kSdl);
    dir_.write("settings.json", R"({"admin_sdl": "Admin.sdl"})");
    const CapturedStreams streams;
    EXPECT_EQ(start_program(), 0);
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_FALSE(status_.empty());
}

// A scheduler file without events (RadioBOSS may be writing it) opens the
// window on the empty week, which says why; a report ends on it.
TEST_F(FirstStart, AFileWithoutEventsOpensTheWindowOnTheEmptyWeekAndSaysWhy) {
    dir_.write("Admin.sdl", "");
    dir_.write("settings.json", R"({"admin_sdl": "Admin.sdl"})");
    {
        const CapturedStreams streams;
        EXPECT_EQ(start_program(), 0);
        EXPECT_NE(streams.out().find("Events loaded: 0\n"), std::string::npos);
        EXPECT_EQ(streams.err(), "");
    }
    EXPECT_EQ(note_, "Scheduler file error: Admin.sdl: the file holds no events");
    EXPECT_EQ(status_.substr(0, 25), "OK: 0    |    Conflicts: ");

    note_.clear();
    const CapturedStreams streams;
    EXPECT_EQ(start_program({.report_only = true}), 1);
    EXPECT_EQ(streams.err(), "Scheduler file error: Admin.sdl: the file holds no events\n");
    EXPECT_EQ(note_, "");
}

// A report (--report) asks for nothing and opens no window; its status tells
// whether the week has conflicts.
TEST_F(FirstStart, AReportAsksForNothingAndOpensNoWindow) {
    const std::string chosen = dir_.write("station/Admin.sdl", kSdl);
    dialogs_.answers = {chosen};
    {
        const CapturedStreams streams;
        EXPECT_EQ(start_program({.report_only = true}), 1);
        EXPECT_EQ(streams.err(), "Configuration error: No Admin.sdl path configured.\n");
    }
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "settings.json"));

    const std::string twice = kSdl + "[event2]\nID=2\nTaskName=Jingle\nEnabledEvent=1\nUseDaysOfWeek=1\n"
                                     "Days=0111110\nTimeType=1\nHours=000000100000000000000000\nMinutes=0\n";
    for (const auto& [sdl, status] : {std::pair{kSdl, 0}, std::pair{twice, CONFLICTS_STATUS}}) {
        dir_.write("station/Admin.sdl", sdl);
        dir_.write("settings.json", "{\"admin_sdl\": \"station/Admin.sdl\"}");
        const CapturedStreams streams;
        EXPECT_EQ(start_program({.report_only = true}), status);
        EXPECT_TRUE(streams.out().ends_with("Schedule analysis completed.\n")) << streams.out();
        EXPECT_EQ(streams.err(), "");
    }
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_TRUE(status_.empty());
}

}  // namespace
}  // namespace tallomar
