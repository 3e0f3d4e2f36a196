// A scheduler file that is not UTF-8 in the main window: the line above the
// status bar names the code page it was read in, and "Choose encoding…"
// lists the code pages with the file's first names read in each; the choice
// is saved as admin_sdl_encoding and the week is read again in it.
#include "gui/code_page_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "gui/gui.h"
#include "source/database.h"
#include "support/recording_dialogs.h"
#include "source/file_encoding.h"
#include "support/temp_dir.h"
#include "util/file_io.h"

namespace tallomar {
namespace {

using testing::ScopedWorkingDirectory;
using testing::TempDir;

// Нощен джаз and Утринен блок, Monday 22:00 and Tuesday 06:00, in windows-1251.
const std::string kWindows1251 =
    "[event1]\r\nID=1\r\nTaskName=\xCD\xEE\xF9\xE5\xED \xE4\xE6\xE0\xE7\r\nEnabledEvent=1\r\nUseDaysOfWeek=1\r\n"
    "Days=0100000\r\nHours=000000000000000000000010\r\nTimeType=1\r\n"
    "[event2]\r\nID=2\r\nTaskName=\xD3\xF2\xF0\xE8\xED\xE5\xED \xE1\xEB\xEE\xEA\r\nEnabledEvent=1\r\n"
    "UseDaysOfWeek=1\r\nDays=0010000\r\nHours=000000100000000000000000\r\nTimeType=1\r\n";

class CodePageBarTest : public ::testing::Test {
protected:
    CodePageBarTest() {
        dir_.write("Admin.sdl", kWindows1251);
        dir_.write("settings.json", R"({"admin_sdl": "Admin.sdl", "theme": "midnight_studio"})");
    }
    // The window as the program opens it on the file read in the default code page.
    MainWindow& open() {
        store_ = std::make_unique<SettingsStore>();
        std::string code_page;
        EventList events = Database(store_->settings(), warnings_, &code_page).load_events();
        const auto clock = [] { return DateTime::of(2025, 1, 8, 12, 0, 0); };
        controller_ = std::make_unique<SchedulerController>(std::move(events), clock, report_, warnings_);
        RunTimeList runtimes = controller_->refresh();
        WindowOptions options{.dialogs = &dialogs_, .error_stream = &errors_, .clock = clock};
        options.warnings = &warnings_;
        options.report = &report_;
        options.scheduler_file_code_page = code_page;
        window_ = std::make_unique<MainWindow>(*controller_, std::move(runtimes), *store_, options);
        window_->interpreter().update();
        return *window_;
    }
    CodePageBar& bar() { return window_->code_page_bar(); }
    EncodingDialog& chooser() { return bar().chooser(); }
    std::string names() {
        std::string out;
        for (const EventPtr& event : controller_->events) out += event->name + ";";
        return out;
    }
    std::string preview(const std::string& code_page) {
        for (const auto& [name, shown] : chooser().rows())
            if (name == code_page) return shown;
        return "(no row)";
    }

    TempDir dir_;
    ScopedWorkingDirectory cwd_{dir_.path()};
    std::ostringstream warnings_, report_, errors_;
    tk::RecordingDialogs dialogs_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<SchedulerController> controller_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(CodePageBarTest, TheLineNamesTheCodePageAndTheChoiceReadsTheWeekAgain) {
    // Read as the system's code page on Windows (windows-1252 under Wine), else as the default one.
    const std::string first = system_code_page_name().value_or("windows-1252");
    if (first != "windows-1252") GTEST_SKIP() << "the names below are those of windows-1252, not of " << first;
    open();
    ASSERT_TRUE(bar().shown());
    EXPECT_EQ(bar().text(), "Admin.sdl is not UTF-8 text: it was read as windows-1252, " +
                                std::string(system_code_page_name() ? "this system's" : "the default") + " code page.");
    EXPECT_EQ(window_->interpreter().call({".code_page.choose", "cget", "-text"}).text(), "Choose encoding\u2026");
    // Above the status bar.
    const tk::Obj order = window_->interpreter().call({"pack", "slaves", "."});
    const std::vector<tk::Obj> slaves = order.elements();
    const auto at = [&](const char* path) {
        return std::find_if(slaves.begin(), slaves.end(), [&](const tk::Obj& o) { return o.text() == path; }) -
               slaves.begin();
    };
    EXPECT_EQ(at(".code_page"), at(".status") + 1);
    EXPECT_EQ(names(), "\xC3\x8D\xC3\xAE\xC3\xB9\xC3\xA5\xC3\xAD \xC3\xA4\xC3\xA6\xC3\xA0\xC3\xA7;"
                       "\xC3\x93\xC3\xB2\xC3\xB0\xC3\xA8\xC3\xAD\xC3\xA5\xC3\xAD \xC3\xA1\xC3\xAB\xC3\xAE\xC3\xAA;");

    window_->interpreter().call({".code_page.choose", "invoke"});
    ASSERT_TRUE(chooser().is_open());
    EXPECT_EQ(window_->interpreter().call({"wm", "title", ".encoding"}).text(), "Choose Encoding");
    EXPECT_EQ(chooser().rows().size(), offered_code_pages().size());
    EXPECT_EQ(chooser().selected(), "windows-1252");
    EXPECT_EQ(preview("windows-1251"), "Нощен джаз \u00b7 Утринен блок");
    EXPECT_EQ(preview("KOI8-R"), "мНЫЕМ ДФЮГ \u00b7 сРПХМЕМ АКНЙ");
    EXPECT_EQ(preview("windows-1252"), "\xC3\x8D\xC3\xAE\xC3\xB9\xC3\xA5\xC3\xAD \xC3\xA4\xC3\xA6\xC3\xA0\xC3\xA7 \u00b7 "
                                       "\xC3\x93\xC3\xB2\xC3\xB0\xC3\xA8\xC3\xAD\xC3\xA5\xC3\xAD \xC3\xA1\xC3\xAB\xC3\xAE\xC3\xAA");

    // Cancel changes nothing.
    window_->interpreter().call({".encoding.body.buttons.cancel", "invoke"});
    EXPECT_FALSE(chooser().is_open());
    EXPECT_FALSE(store_->settings().admin_sdl_encoding);

    warnings_.str("");
    window_->interpreter().call({".code_page.choose", "invoke"});
    chooser().select("windows-1251");
    window_->interpreter().call({".encoding.body.buttons.use", "invoke"});
    EXPECT_FALSE(chooser().is_open());
    EXPECT_EQ(read_file("settings.json"),
              platform_line_ends("{\n    \"admin_sdl\": \"Admin.sdl\",\n    \"theme\": \"midnight_studio\",\n"
                                 "    \"admin_sdl_encoding\": \"windows-1251\"\n}"));
    EXPECT_EQ(names(), "Нощен джаз;Утринен блок;");
    EXPECT_EQ(bar().text(), "Admin.sdl is not UTF-8 text: it was read as windows-1251, the code page chosen for it.");
    EXPECT_EQ(warnings_.str(), "");  // a chosen code page is no surprise
    EXPECT_TRUE(dialogs_.calls.empty());

    // Saved as UTF-8, the file needs no code page: the line goes.
    dir_.write("Admin.sdl", "[event1]\nID=1\nTaskName=Нощен джаз\nEnabledEvent=1\n");
    window_->refresh_gui();
    EXPECT_FALSE(bar().shown());
    EXPECT_EQ(bar().text(), "");
}

TEST_F(CodePageBarTest, AUtf8FileShowsNoLineAndAFileGoneIsSaidInABox) {
    dir_.write("Admin.sdl", "[event1]\nID=1\nTaskName=Нощен джаз\nEnabledEvent=1\n");
    open();
    EXPECT_FALSE(bar().shown());
    // The chooser reads the file as it opens: one gone by then is said.
    chooser().open("gone.sdl", "windows-1251");
    EXPECT_FALSE(chooser().is_open());
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].kind, "error");
    EXPECT_TRUE(dialogs_.calls[0].text.starts_with("The scheduler file could not be read.\n\n")) << dialogs_.calls[0].text;
}

}  // namespace
}  // namespace tallomar
