// The start-up sequence in this process, with recorded dialogs: the scheduler
// file chooser of a first start, then the window on the chosen file.
#include "app/scheduler.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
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
namespace fs = std::filesystem;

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
            code_page_line_ = window.code_page_bar().text();
            window.interpreter().call({"destroy", "."});
        };
        return start(options, program);
    }

    TempDir dir_;
    ScopedWorkingDirectory cwd_{dir_.path()};
    tk::RecordingDialogs dialogs_;
    std::string status_;
    std::string note_;
    std::string code_page_line_;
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
    // What is needed is said first; the chooser starts in the home folder
    // (RadioBOSS's data folder is one on Windows only).
    EXPECT_EQ(dialogs_.calls, (std::vector<tk::RecordingDialogs::Call>{
                                  {"info", "Tallomar", FIRST_START_MESSAGE},
                                  {"file", "Choose the scheduler file (Admin.sdl)", expand_user("~")}}));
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
    EXPECT_EQ(dialogs_.calls.size(), 4u);  // the message and the chooser, twice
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

// A scheduler file in a code page: the window opens naming the one it was
// read in, and one the settings name raises no warning.
TEST_F(FirstStart, AFileInACodePageOpensTheWindowNamingItsCodePage) {
    dir_.write("Admin.sdl", "[event1]\nID=1\nTaskName=\xD3\xF2\xF0\xEE\nEnabledEvent=1\n");
    dir_.write("settings.json", R"({"admin_sdl": "Admin.sdl", "admin_sdl_encoding": "windows-1251"})");
    const CapturedStreams streams;
    EXPECT_EQ(start_program(), 0);
    EXPECT_EQ(code_page_line_, "Admin.sdl is not UTF-8 text: it was read as windows-1251, the code page chosen for it.");
    EXPECT_EQ(streams.err(), "");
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

// A configured scheduler file that cannot be read is said in a box offering
// another file: one chosen is stored and read as at a first start; Quit, or
// closing the box, ends on the one-line error with the settings unchanged.
TEST_F(FirstStart, AnUnreadableFileIsSaidInABoxThatOffersAnother) {
    using Call = tk::RecordingDialogs::Call;
    const std::string home = expand_user("~");
    const std::string station = path_text(dir_.path() / "station");
    const std::string good = dir_.write("station/Admin.sdl", kSdl);
    const std::string utf32 = dir_.write("station/Utf32.sdl", std::string("\xFF\xFE\0\0[\0\0\0", 8));
    const Call chooser_at_home{"file", SCHEDULER_FILE_TITLE, home};
    const Call chooser_at_station{"file", SCHEDULER_FILE_TITLE, station};
    const std::string read_error = std::string("Admin.sdl could not be read: ");
    const Call missing_box{"ask", "Tallomar", read_error + "File not found: moved/Admin.sdl"};
    const Call utf32_box{"ask", "Tallomar",
                         read_error + "Scheduler file error: " + utf32 +
                             ": the file is UTF-32 text, which is not read; save it as UTF-8 or as UTF-16 with a byte-order mark"};
    struct Case {
        const char* name;
        std::deque<std::optional<std::string>> answers;
        int status;
        std::string stored;  // admin_sdl afterwards
        std::vector<Call> calls;
    };
    const std::vector<Case> cases = {
        {"another file", {CHOOSE_ANOTHER_FILE, good}, 0, good, {missing_box, chooser_at_home}},
        {"quit", {QUIT}, 1, "moved/Admin.sdl", {missing_box}},
        {"box closed", {std::nullopt}, 1, "moved/Admin.sdl", {missing_box}},
        {"chooser cancelled, then quit", {CHOOSE_ANOTHER_FILE, std::nullopt, QUIT}, 1, "moved/Admin.sdl",
         {missing_box, chooser_at_home, missing_box}},
        // The file chosen cannot be read either: the box says so, and the
        // chooser starts in that file's folder.
        {"another unreadable file, then a good one",
         {CHOOSE_ANOTHER_FILE, utf32, CHOOSE_ANOTHER_FILE, good}, 0, good,
         {missing_box, chooser_at_home, utf32_box, chooser_at_station}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.write("settings.json", R"({"admin_sdl": "moved/Admin.sdl", "theme": "coastal_light"})");
        dialogs_.calls.clear();
        dialogs_.asked_buttons.clear();
        dialogs_.answers = c.answers;
        status_.clear();
        const CapturedStreams streams;
        EXPECT_EQ(start_program(), c.status);
        EXPECT_EQ(dialogs_.calls, c.calls);
        for (const auto& buttons : dialogs_.asked_buttons)
            EXPECT_EQ(buttons, (std::vector<std::string>{"Choose Another File\u2026", "Quit"}));
        const Settings settings = load_settings();
        EXPECT_EQ(settings.admin_sdl, c.stored);
        EXPECT_EQ(settings.theme, "coastal_light");
        if (c.status == 0) {
            EXPECT_EQ(status_.substr(0, 25), "OK: 5    |    Conflicts: ");
            EXPECT_EQ(streams.err(), "");
        } else {
            EXPECT_TRUE(status_.empty());
            EXPECT_EQ(streams.err(), "File not found: moved/Admin.sdl\n");
        }
    }

    // A report asks nothing: it ends on the error.
    dir_.write("settings.json", R"({"admin_sdl": "moved/Admin.sdl"})");
    dialogs_.calls.clear();
    dialogs_.answers = {CHOOSE_ANOTHER_FILE, good};
    const CapturedStreams streams;
    EXPECT_EQ(start_program({.report_only = true}), 1);
    EXPECT_EQ(streams.err(), "File not found: moved/Admin.sdl\n");
    EXPECT_TRUE(dialogs_.calls.empty());
}

// A settings.json that cannot be read is said in a box that opens its folder
// and reads it again at each answer; Quit (or closing the box) ends the start
// on the one-line error, and a report asks nothing.
TEST_F(FirstStart, AnUnreadableSettingsFileIsSaidInABoxThatOpensItsFolder) {
    // The user corrects the file once its folder is open.
    class CorrectingOpener : public DesktopOpener {
    public:
        explicit CorrectingOpener(TempDir& dir) : dir_(dir) {}
        void open(const std::string& target) override {
            targets.push_back(target);
            dir_.write("settings.json", R"({"admin_sdl": "Admin.sdl"})");
        }
        std::vector<std::string> targets;

    private:
        TempDir& dir_;
    };
    dir_.write("Admin.sdl", kSdl);
    const std::string broken = "{\"admin_sdl\": \"Admin.sdl\",";
    const std::string box = std::string("settings.json could not be read: Configuration error: settings.json: "
                                        "invalid JSON at line 1, column 27: ");
    struct Case {
        const char* name;
        std::deque<std::optional<std::string>> answers;
        int status;
        std::size_t boxes;
        std::size_t folders_opened;
    };
    const std::vector<Case> cases = {
        {"quit", {QUIT}, 1, 1, 0},
        {"box closed", {std::nullopt}, 1, 1, 0},
        {"open folder, corrected, read again", {OPEN_FOLDER, OPEN_FOLDER}, 0, 2, 1},
        {"open folder, then quit", {OPEN_FOLDER, QUIT}, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.write("settings.json", broken);
        dialogs_.calls.clear();
        dialogs_.asked_buttons.clear();
        dialogs_.answers = c.answers;
        CorrectingOpener opener(dir_);
        WindowOptions options;
        options.dialogs = &dialogs_;
        options.opener = &opener;
        options.clock = [] { return DateTime::of(2025, 1, 8, 12, 0, 0); };
        options.opened = [](MainWindow& window) { window.interpreter().call({"destroy", "."}); };
        const CapturedStreams streams;
        const int status = start(options);
        ASSERT_EQ(dialogs_.calls.size(), c.boxes);
        EXPECT_EQ(dialogs_.calls[0].kind, "ask");
        EXPECT_EQ(dialogs_.calls[0].title, "Tallomar");
        EXPECT_TRUE(dialogs_.calls[0].text.starts_with(box)) << dialogs_.calls[0].text;
        EXPECT_TRUE(dialogs_.calls[0].text.ends_with(SETTINGS_READ_AGAIN));
        for (const auto& buttons : dialogs_.asked_buttons)
            EXPECT_EQ(buttons, (std::vector<std::string>{"Open Folder", "Quit"}));
        EXPECT_EQ(opener.targets.size(), c.folders_opened);
        if (!opener.targets.empty()) {
            EXPECT_EQ(fs::path(opener.targets[0]), fs::canonical(dir_.path()));
        }
        EXPECT_EQ(status, c.status);
        if (c.status != 0) {
            EXPECT_TRUE(streams.err().starts_with("Configuration error: settings.json: invalid JSON"));
        }
    }
    dir_.write("settings.json", broken);
    dialogs_.calls.clear();
    const CapturedStreams streams;
    EXPECT_EQ(start_program({.report_only = true}), 1);
    EXPECT_TRUE(dialogs_.calls.empty());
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
        // The conflicting seconds after the counts: weekdays at 06:00.
        std::string listed;
        if (status == CONFLICTS_STATUS) {
            listed = "Conflicting seconds: 5\n";
            for (int day = 6; day <= 10; ++day)
                listed += "2025-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) +
                          " 06:00:00  Morning Show (no group, id: 1); Jingle (no group, id: 2)\n";
        }
        EXPECT_TRUE(streams.out().ends_with("Schedule analysis completed.\n" + listed)) << streams.out();
        EXPECT_EQ(streams.err(), "");
    }
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_TRUE(status_.empty());
}

}  // namespace
}  // namespace tallomar
