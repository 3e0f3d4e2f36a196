// The publish bar of the Public Calendar tab: saving the ticked rows, the
// export folder (chosen, stored, opened) and generating the website.
#include "gui/public_calendar/publish_bar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "gui/public_calendar/public_tab_fixture.h"
#include "schedule/scheduler_controller.h"
#include "source/database.h"
#include "support/platform_text.h"
#include "util/file_io.h"

namespace tallomar::testing {
namespace {

namespace fs = std::filesystem;

// The suite adds nothing of its own: the members used below without a declaration, such as dir_,
// dialogs_, opener_ and settings_, are inherited from PublicTabFixture.
class PublishBarTest : public PublicTabFixture {};

// One program of the file as written: the keys in their order.
std::string program(const char* id, const char* name, const char* description, const char* color, bool enabled) {
    // Values are pasted in without JSON escaping, so callers must pass text without quotes or
    // backslashes. The leading std::string makes each + a string concatenation. No comma or
    // newline follows the closing brace, because programs_file() adds the separator.
    return std::string("    {\n      \"event_id\": \"") + id + "\",\n      \"public_name\": \"" + name +
           "\",\n      \"description\": \"" + description + "\",\n      \"color\": \"" + color +
           "\",\n      \"enabled\": " + (enabled ? "true" : "false") + "\n    }";
}
// Builds the whole expected file from entries made by program(), in the order given. It does not
// suit an empty list: that is saved as "[]" on one line, while this would put the closing bracket
// on a line of its own.
std::string programs_file(const std::vector<std::string>& programs) {
    std::string text = "{\n  \"version\": 1,\n  \"programs\": [\n";
    // Every entry but the last gets a comma: with two programs, i = 0 appends ",\n" and i = 1
    // appends "\n".
    for (std::size_t i = 0; i < programs.size(); ++i) text += programs[i] + (i + 1 < programs.size() ? ",\n" : "\n");
    // Line ends are converted once, over the finished text, because the tests compare it whole
    // with what was saved. No newline follows the last brace.
    return platform_line_ends(text + "  ]\n}");
}

TEST_F(PublishBarTest, SavingWritesTheTickedRowsAndKeepsEveryOtherEntry) {
    // The three entries cover the cases a save has to merge: "e" has no "enabled" key and comes
    // back as enabled, "t" is switched off, and "gone" matches no scheduled event. "t" and "gone"
    // lack details, so the expected file shows the defaults filled in for them.
    dir_.write("public_calendar.json", selection_file(R"(
        {"event_id": "e", "public_name": "Evening Live", "description": "Saved", "color": "#224466"},
        {"event_id": "t", "public_name": "Talk", "enabled": false},
        {"event_id": "gone", "public_name": "No longer scheduled"})"));
    PublicCalendarTab& tab = open_station();
    choose_view("All Events");
    click("Morning");
    tick("Morning");
    interp_.call({tab.editor_name_entry().path(), "delete", 0, "end"});  // saved under its internal name
    // The spaces around the text are deliberate: the file must hold "Wake up" without them.
    // Neither this edit nor the emptied name is applied by the test, so the save itself has to
    // take them from the editor.
    interp_.call({tab.description_text().path(), "insert", "1.0", " Wake up "});
    press("save");
    // The count covers the ticked rows, Evening and Morning. "gone" is written as enabled too but
    // has no row to tick, so the message says 2 although three enabled entries are in the file.
    // The disabled "t" comes last in the saved order, though it stood second before.
    EXPECT_EQ(dialogs_.calls.back(), (tk::RecordingDialogs::Call{"info", "Public Calendar",
                                                                 "Configuration saved.\n\nSelected programs: 2\n"
                                                                 "File: public_calendar.json"}));
    // The ticked rows enabled, the disabled entry as it was, the entry of an
    // event the scheduler file no longer has kept.
    EXPECT_EQ(dir_.read("public_calendar.json"),
              programs_file({program("e", "Evening Live", "Saved", "#224466", true),
                             program("m", "Morning", "Wake up", "#4EA3FF", true),
                             program("gone", "No longer scheduled", "", "#4EA3FF", true),
                             program("t", "Talk", "", "#4EA3FF", false)}));
}

TEST_F(PublishBarTest, UntickingAndSavingKeepsTheDetailsOfTheProgram) {
    // Both buttons save alike.
    for (const char* button : {"save", "generate"}) {
        SCOPED_TRACE(button);
        // The file is written anew for each button, so the "generate" round does not start from
        // what the "save" round left behind.
        dir_.write("public_calendar.json", selection_file(R"(
            {"event_id": "e", "public_name": "Evening Live", "description": "Two hours of talk", "color": "#224466"},
            {"event_id": "m", "public_name": "Wake Up", "description": "Mornings", "color": "#8C8C8C"})"));
        open_station();
        choose_view("Selected Programs");
        // tick() toggles: the file has this program enabled, so the row starts ticked and this
        // call clears it.
        tick("Evening");  // unticked for the season
        press(button);
        // Only "enabled" may differ from the entry as it was written above. Name, description and
        // colour stay, which is what allows the program to be ticked again later without retyping.
        EXPECT_EQ(dir_.read("public_calendar.json"),
                  programs_file({program("e", "Evening Live", "Two hours of talk", "#224466", false),
                                 program("m", "Wake Up", "Mornings", "#8C8C8C", true)}));
        // Ticked again at the next start, it comes back with its details.
        close_tab();
        open_station();
        choose_view("All Events");
        // The tab was closed and opened again, so these values can only have come from the file:
        // the row is unticked, yet has its public name rather than "Evening".
        EXPECT_FALSE(row("Evening").selected_var.get());
        EXPECT_EQ(row("Evening").public_name, "Evening Live");
        tick("Evening");
        press("save");
        EXPECT_EQ(dir_.read("public_calendar.json"),
                  programs_file({program("e", "Evening Live", "Two hours of talk", "#224466", true),
                                 program("m", "Wake Up", "Mornings", "#8C8C8C", true)}));
        // Closed here so that the next round's open_station() does not meet a tab that is still
        // open.
        close_tab();
    }
}

TEST_F(PublishBarTest, AWindowOnASchedulerFileLackingEventsKeepsTheirEntries) {
    // One entry has its own colour, one an empty description and one is disabled, so a save that
    // drops or resets any of these shows up in the comparison.
    const std::string saved =
        programs_file({program("e", "Evening Live", "Saved", "#224466", true), program("m", "Morning", "", "#4EA3FF", true),
                       program("t", "Talk", "Off", "#4EA3FF", false)});
    // An empty scheduler file, one without the selected events, one with one of them.
    const std::vector<EventList> schedules = {
        {}, {named_event("x", "Other")}, {named_event("m", "Morning")}};
    for (const EventList& events : schedules) {
        SCOPED_TRACE(events.size());
        // Restored before each schedule, so damage done under one of them cannot carry over into
        // the next.
        dir_.write("public_calendar.json", saved);
        open(events, {});
        // Both buttons are pressed in the same window before the file is compared, so the second
        // save has to reproduce the first one's result exactly. No row is touched: the entries
        // must survive on the strength of the file alone.
        press("save");
        press("generate");
        EXPECT_EQ(dir_.read("public_calendar.json"), saved);
        close_tab();
    }
}

TEST_F(PublishBarTest, UnsavedEditsAreTheChangesASaveWouldWrite) {
    // Appends through the widget's own insert command, which the name entry and the description
    // text both accept in this form. The text then sits in the field alone until something applies
    // it.
    const auto type = [this](const tk::Widget& field, const char* text) { interp_.call({field.path(), "insert", "end", text}); };
    struct Case {
        const char* label;
        std::function<void(PublicCalendarTab&)> edit;
        bool unsaved;
    };
    // The lambdas capture the fixture and type by reference. That holds because the loop below
    // runs them while both are still alive.
    const std::vector<Case> cases = {
        {"nothing done", [](PublicCalendarTab&) {}, false},
        {"another row shown in the editor", [&](PublicCalendarTab&) { click("Evening"); }, false},
        {"a tick", [&](PublicCalendarTab&) { tick("Evening"); }, true},
        {"a tick taken back", [&](PublicCalendarTab&) { tick("Evening"), tick("Evening"); }, false},
        {"a name typed, not yet applied",
         [&](PublicCalendarTab& tab) {
             type(tab.editor_name_entry(), " Live");
             // Makes sure the case tests what its label says: the name is still waiting to be
             // applied when the unsaved state is asked for.
             EXPECT_TRUE(tab.preview_pending());
         },
         true},
        {"a name typed and deleted again",
         [&](PublicCalendarTab& tab) {
             type(tab.editor_name_entry(), "!");
             // An entry's "end" index is the position after its last character, so end - 1 is the
             // character just typed. With "Evening!" in the field, end is 8 and index 7 is the
             // "!".
             const std::int64_t end = interp_.call({tab.editor_name_entry().path(), "index", "end"}).to_int();
             interp_.call({tab.editor_name_entry().path(), "delete", end - 1});
         },
         false},
        {"a description typed, not yet applied", [&](PublicCalendarTab& tab) { type(tab.description_text(), "New"); },
         true},
        {"a description applied on an unticked row",
         [&](PublicCalendarTab& tab) {
             type(tab.description_text(), "New");
             // Applied directly instead of waiting for the delay. The row stays unticked, which
             // shows that changed details count as unsaved even for a program that is not
             // selected.
             tab.editor().apply_editor();
         },
         true},
        {"a colour chosen",
         [&](PublicCalendarTab& tab) {
             // The answer has to be queued before the button is invoked, because the colour dialog
             // takes it during that call.
             dialogs_.answers = {std::string("#123456")};
             interp_.call({tab.editor_color_button().path(), "invoke"});
         },
         true},
        {"a tick saved",
         [&](PublicCalendarTab&) {
             tick("Evening");
             press("save");
         },
         false},
        {"a tick whose save failed",
         [&](PublicCalendarTab&) {
             tick("Evening");
             // A folder in the file's place makes the save fail. It is removed again before the
             // state is checked, so the result reflects the failed save and not an obstacle still
             // present.
             fs::create_directory(dir_.path() / "public_calendar.json");
             press("save");
             fs::remove(dir_.path() / "public_calendar.json");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PublicCalendarTab& tab = open_station();
        // Every case starts clean, so a true result after the edit is due to the edit itself.
        EXPECT_FALSE(tab.has_unsaved_edits());
        c.edit(tab);
        EXPECT_EQ(tab.has_unsaved_edits(), c.unsaved);
        // The delayed apply changes nothing of it.
        ASSERT_TRUE(outlast_delay(interp_));
        EXPECT_EQ(tab.has_unsaved_edits(), c.unsaved);
        close_tab();
        // The case that saves leaves a file behind. Without this the next tab would open with
        // Evening already ticked, and ticking it would mean the opposite. Removing a file that
        // does not exist is no error.
        fs::remove(dir_.path() / "public_calendar.json");
    }
}

TEST_F(PublishBarTest, SavingWithNothingTicked) {
    open_station();
    press("save");
    EXPECT_EQ(dialogs_.calls.back().text, "Configuration saved.\n\nSelected programs: 0\nFile: public_calendar.json");
    // Spelled out instead of using programs_file(), since the empty list stands on one line.
    EXPECT_EQ(dir_.read("public_calendar.json"), platform_line_ends("{\n  \"version\": 1,\n  \"programs\": []\n}"));
}

TEST_F(PublishBarTest, FailedSaveShowsTheErrorAndChangesNothingElse) {
    PublicCalendarTab& tab = open_station();
    tick("Evening");
    fs::create_directory(dir_.path() / "public_calendar.json");
    // Taken after the tick, so the later comparison expects the preview with Evening in it to
    // survive the failed save.
    const auto before = preview();
    press("save");
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].kind, "error");
    EXPECT_EQ(dialogs_.calls[0].title, "Public Calendar");
    // rfind with position 0 can only match at the very start, so this is a "starts with" check.
    // The rest of the message is the system's error text, which differs between platforms.
    EXPECT_EQ(dialogs_.calls[0].text.rfind("Could not save configuration:\n\npublic_calendar.json: ", 0), 0u)
        << dialogs_.calls[0].text;
    EXPECT_TRUE(row("Evening").selected_var.get());
    // Compares addresses: the editor must still show the same row object, not an equal one from a
    // rebuilt list.
    EXPECT_EQ(tab.current_row(), &row("Evening"));
    EXPECT_EQ(preview(), before);

    press("generate");  // saving fails first: no generation
    EXPECT_EQ(dialogs_.calls.size(), 2u);
    // The title tells which step failed: an error from generating would be headed "Generate
    // Website".
    EXPECT_EQ(dialogs_.calls[1].title, "Public Calendar");
    EXPECT_TRUE(opener_.targets.empty());
    EXPECT_FALSE(fs::exists(dir_.path() / "export"));
}

TEST_F(PublishBarTest, ExportFolderFromTheSettings) {
    // Pairs of the stored setting and the folder in use: a relative path stays as it is, "~"
    // becomes the home folder, and an empty setting falls back to the default folder.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"export", "export"},
        {"~/Radio/Web", path_text(home_directory() / "Radio" / "Web")},
        {"", get_default_export_directory()},
    };
    for (const auto& [setting, expected] : cases) {
        settings_.export_directory = setting;
        PublicCalendarTab& tab = open_station();
        EXPECT_EQ(tab.publish_bar()._export_directory(), expected) << setting;
        // No answer is queued, so the dialog returns as cancelled. Its recorded call still shows
        // the folder it started in, which must be the resolved one, while the held setting keeps
        // its original spelling, such as "~/Radio/Web".
        press("choose_folder");  // cancelled
        EXPECT_EQ(dialogs_.calls.back(), (tk::RecordingDialogs::Call{"folder", "Choose Export Folder", expected}));
        EXPECT_EQ(held().export_directory, setting);
        close_tab();
    }
    // Three cancelled choices must not have written any settings.
    EXPECT_FALSE(fs::exists(dir_.path() / "settings.json"));
}

TEST_F(PublishBarTest, ChooseExportFolderStoresTheChoice) {
    open_station();
    dialogs_.answers = {std::string("/srv/radio web")};
    press("choose_folder");
    EXPECT_EQ(held().export_directory, "/srv/radio web");
    // The whole file is compared, so the other settings have to be written along with the folder.
    // The path is stored with the slashes it was chosen with, while the message below shows it in
    // native form.
    EXPECT_EQ(dir_.read("settings.json"), platform_line_ends("{\n    \"admin_sdl\": \"Admin.sdl\",\n    \"theme\": \"radio_zelmora\",\n"
                                                             "    \"export_directory\": \"/srv/radio web\",\n"
                                                             "    \"station_name\": \"Radio Zelmora\"\n}"));
    EXPECT_EQ(dialogs_.calls.back(),
              (tk::RecordingDialogs::Call{"info", "Export Folder",
                                          "The export folder was saved.\n\nFolder:\n" + native_path("/srv/radio web")}));
}

// The folder is used for this run only, and no later save of another
// setting writes it.
TEST_F(PublishBarTest, ChooseExportFolderThatCannotBeStoredSaysSoAndKeepsTheChoiceForThisRun) {
    PublicCalendarTab& tab = open_station();
    fs::create_directory(dir_.path() / "settings.json");
    dialogs_.answers = {dir_.file("web")};
    press("choose_folder");
    // Two calls are expected: the folder dialog itself, then the error box read through calls[1].
    ASSERT_EQ(dialogs_.calls.size(), 2u);
    const auto& box = dialogs_.calls[1];
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.title, "Export Folder");
    const std::string start = "The export folder could not be saved: it is used for this run only.\n\nFolder:\n" +
                              dir_.file("web") + "\n\nsettings.json could not be saved: ";
    EXPECT_EQ(box.text.rfind(start, 0), 0u) << box.text;
    // The choice is kept in the bar and not in the held settings. This separation is what keeps a
    // later save of another setting from writing it.
    EXPECT_EQ(held().export_directory, "export");
    EXPECT_EQ(tab.publish_bar().unsaved_export_directory(), dir_.file("web"));
    press("open_folder");  // used at once
    EXPECT_EQ(opener_.targets, std::vector<std::string>{dir_.file("web")});
    EXPECT_EQ(tab.publish_bar()._export_directory(), dir_.file("web"));

    // Writable again: the station's save leaves the folder out, and this run
    // goes on using it.
    fs::remove(dir_.path() / "settings.json");
    // The file has no "theme" key, and the expected text below has none either: saving the station
    // adds its name and leaves the other keys as they stand on disk.
    dir_.write("settings.json", R"({"admin_sdl": "Admin.sdl", "export_directory": "export"})");
    StationDialog& station = tab.station_dialog();
    station.open();
    station.name_var().set("WKRP");
    ASSERT_TRUE(station.save());
    EXPECT_EQ(dir_.read("settings.json"), platform_line_ends("{\n    \"admin_sdl\": \"Admin.sdl\",\n"
                                                             "    \"export_directory\": \"export\",\n"
                                                             "    \"station_name\": \"WKRP\"\n}"));
    EXPECT_EQ(tab.publish_bar()._export_directory(), dir_.file("web"));
}

TEST_F(PublishBarTest, OpenExportFolderCreatesItAndHandsItToTheDesktop) {
    // Three levels deep with none of them present, so the missing parents have to be created as
    // well.
    settings_.export_directory = "site/public/web";
    open_station();
    press("open_folder");
    EXPECT_TRUE(fs::is_directory(dir_.path() / "site/public/web"));
    EXPECT_EQ(opener_.targets, std::vector<std::string>{native_path("site/public/web")});
    press("open_folder");  // it exists now: fine
    EXPECT_EQ(opener_.targets.size(), 2u);
    // Success is silent: neither press may bring up a message.
    EXPECT_TRUE(dialogs_.calls.empty());
}

TEST_F(PublishBarTest, OpenExportFolderFailures) {
    settings_.export_directory = "file.txt/web";
    open_station();
    // A regular file stands where the parent folder would be, so "file.txt/web" cannot be created
    // and the opener is never reached.
    dir_.write("file.txt", "not a folder");
    press("open_folder");
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].kind, "error");
    EXPECT_EQ(dialogs_.calls[0].title, "Open Export Folder");
    EXPECT_EQ(dialogs_.calls[0].text.rfind("The export folder could not be opened.\n\nFolder:\n" + native_path("file.txt/web") +
                                               "\n\n" + native_path("file.txt/web") + ": ", 0),
              0u)
        << dialogs_.calls[0].text;
    EXPECT_TRUE(opener_.targets.empty());

    // Changed while the tab is open: the next press must use "made", so the bar has to look the
    // folder up at each press instead of keeping the one it opened with.
    store_->save([](Settings& settings) { settings.export_directory = "made"; });
    opener_.failure = "xdg-open: No such file or directory";
    press("open_folder");
    EXPECT_EQ(dialogs_.calls.back(),
              (tk::RecordingDialogs::Call{"error", "Open Export Folder",
                                          "The export folder could not be opened.\n\nFolder:\nmade\n\n"
                                          "xdg-open: No such file or directory"}));
    EXPECT_TRUE(fs::is_directory(dir_.path() / "made"));  // created before the opener failed
}

TEST_F(PublishBarTest, GenerateWebsiteSavesThenWritesAndOpensThePage) {
    // The scheduler file must exist before load_events() reads it below.
    dir_.write("Admin.sdl", kEveningSchedule);
    save_settings(settings_);
    EventList events = Database(settings_.admin_sdl).load_events();
    // The fixed clock makes the generated dates repeatable; the start time checked further down
    // depends on it.
    SchedulerController controller(events, testing::fixed_clock(kNow), report_, warnings_);
    PublicCalendarTab& tab = open(events, controller.refresh());
    tick("Evening");
    interp_.call({tab.editor_name_entry().path(), "delete", 0, "end"});
    interp_.call({tab.editor_name_entry().path(), "insert", 0, "Evening Sounds"});
    press("generate");  // stores the editor first

    const fs::path page = dir_.path() / "export" / "index.html";
    ASSERT_TRUE(fs::exists(page));
    const std::string html = testing::read_bytes(page);
    // Only fragments of the page are checked, so its layout can change without breaking this test
    // as long as the station, time zone and program data remain.
    EXPECT_NE(html.find("<h1>Radio Zelmora</h1><p>Your Station Around the Clock</p>"), std::string::npos);
    EXPECT_NE(html.find("All times shown in Europe/Sofia"), std::string::npos);
    EXPECT_NE(html.find("\"title\": \"Evening Sounds\""), std::string::npos);
    EXPECT_NE(html.find("\"start\": \"2025-01-06T20:00:00\""), std::string::npos);
    // The name typed into the editor has to reach the saved selection as well as the page and both
    // feeds.
    EXPECT_NE(dir_.read("public_calendar.json").find("\"public_name\": \"Evening Sounds\""), std::string::npos);
    // The feeds beside the page.
    EXPECT_NE(dir_.read("export/schedule.ics").find("\r\nSUMMARY:Evening Sounds\r\n"), std::string::npos);
    EXPECT_NE(dir_.read("export/programs.json").find("\"title\": \"Evening Sounds\""), std::string::npos);
    // canonical() resolves symbolic links, so the comparison also holds when the temporary folder
    // lies behind one. It throws for a missing path, which the ASSERT_TRUE on the page rules out.
    EXPECT_EQ(opener_.targets, std::vector<std::string>{file_url(fs::canonical(page))});
    EXPECT_EQ(dialogs_.calls.back(),
              (tk::RecordingDialogs::Call{"info", "Generate Website",
                                          "The public calendar website was generated.\n\nFile:\n" + native_path("export/index.html") +
                                              "\n\nUse 'Open Export Folder' to open its location."}));
}

// While the settings do not name the station, Generate Website opens
// Station… first: closed without saving, nothing is published; saved (the
// default's name kept), the station is named and the website follows.
TEST_F(PublishBarTest, AFirstPublicationNamesTheStationFirst) {
    dir_.write("Admin.sdl", kEveningSchedule);
    // The name is an optional: reset means the settings do not name the station at all, even
    // though the dialog still offers a default name.
    settings_.station_name.reset();
    save_settings(settings_);
    EventList events = Database(settings_.admin_sdl).load_events();
    SchedulerController controller(events, testing::fixed_clock(kNow), report_, warnings_);
    PublicCalendarTab& tab = open(events, controller.refresh());
    tick("Evening");
    const fs::path page = dir_.path() / "export" / "index.html";
    StationDialog& station = tab.station_dialog();
    for (const char* how : {"cancel", "close box"}) {
        press("generate");
        ASSERT_TRUE(station.is_open()) << how;
        EXPECT_TRUE(dialogs_.calls.empty()) << how;
        // Two ways out of the dialog: its Cancel button, and the window manager's close box. For
        // the latter, "wm protocol" returns the script registered for WM_DELETE_WINDOW, and
        // "uplevel #0" runs it at global level.
        if (std::string(how) == "cancel")
            interp_.call({".station.body.buttons.cancel", "invoke"});
        else
            interp_.call({"uplevel", "#0", interp_.call({"wm", "protocol", ".station", "WM_DELETE_WINDOW"})});
        EXPECT_FALSE(station.is_open()) << how;
        EXPECT_FALSE(fs::exists(page)) << how;
        EXPECT_FALSE(held().station_name) << how;
    }
    // The station's window opened from its own button publishes nothing either.
    press("station");
    interp_.call({".station.body.buttons.save", "invoke"});
    EXPECT_FALSE(fs::exists(page));
    // Saving the untouched default from the station's own button does not count as naming it. The
    // same save below does, because there Generate Website opened the dialog.
    EXPECT_FALSE(held().station_name);

    press("generate");
    ASSERT_TRUE(station.is_open());
    interp_.call({".station.body.buttons.save", "invoke"});
    EXPECT_FALSE(station.is_open());
    EXPECT_EQ(held().station_name, std::optional<std::string>("Radio Zelmora"));
    // Read from disk again, so the name is known to be stored and not just held in memory.
    EXPECT_NE(load_settings().station_name, std::nullopt);
    ASSERT_TRUE(fs::exists(page));
    // Exactly one box over the whole test so far: cancelling, closing and the separate station
    // save all stayed silent.
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls.back().title, "Generate Website");
    // Named from now on: the next publication goes straight on.
    fs::remove(page);
    press("generate");
    EXPECT_FALSE(station.is_open());
    EXPECT_TRUE(fs::exists(page));
}

TEST_F(PublishBarTest, GenerateWebsiteThatCannotWriteAFeedWritesNothingAndSaysWhy) {
    dir_.write("Admin.sdl", kEveningSchedule);
    save_settings(settings_);
    // A folder in the place of the second feed makes that one file impossible to write, while the
    // page and the calendar feed beside it could be written.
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
    // Neither of the other two files may be left behind, so a failure never leaves a page without
    // its feeds.
    EXPECT_FALSE(fs::exists(dir_.path() / "export" / "index.html"));
    EXPECT_FALSE(fs::exists(dir_.path() / "export" / "schedule.ics"));
    EXPECT_TRUE(opener_.targets.empty());
}

TEST_F(PublishBarTest, GenerateWebsiteWithoutASchedulerFileSavesTheSelectionThenSaysWhy) {
    // An empty path stands for no scheduler file configured. The tab still opens with its rows, so
    // there is a selection to save.
    settings_.admin_sdl = "";
    save_settings(settings_);
    open_station();
    tick("Morning");
    press("generate");
    // The selection is on disk although generating failed, which shows that saving comes first and
    // is not undone.
    EXPECT_NE(dir_.read("public_calendar.json").find("\"event_id\": \"m\""), std::string::npos);
    EXPECT_EQ(dialogs_.calls.back(), (tk::RecordingDialogs::Call{"error", "Generate Website",
                                                                 "The website could not be generated.\n\n"
                                                                 "No Admin.sdl path configured."}));
    EXPECT_TRUE(opener_.targets.empty());
}

}  // namespace
}  // namespace tallomar::testing
