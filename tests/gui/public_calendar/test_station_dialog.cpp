// The station's window of the Public Calendar tab: its fields from the
// settings, what it refuses, the saved file, the preview following at once,
// and the time-zone list narrowed by typing.
#include "gui/public_calendar/station_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gui/public_calendar/public_tab_fixture.h"
#include "support/user_input.h"

namespace tallomar::testing {
namespace {

// Drives the station window through its real widgets and variables, then compares up to three
// views of the result: the text of settings.json, the settings the open tab holds, and the tab's
// preview. A test usually writes settings.json, loads it into settings_, opens the tab with
// open_station() and presses the toolbar button before it touches a field. Fields are set through
// the dialog's variables, and saving goes either through the Save button or through save(), whose
// result tells whether it was accepted. Tests that loop over cases close the tab at the end of
// each turn, so the next one starts from a new file and window.
class StationDialogTest : public PublicTabFixture {
protected:
    static constexpr const char* kWindow = ".station";
    // Written on one line on purpose of the checks: a save that changes something lays the file
    // out again with four-space indents, so text still equal to kFile shows that nothing was
    // rewritten. "extra" is a key the window has no field for and must survive a save.
    static constexpr const char* kFile =
        R"({"theme": "coastal_light", "admin_sdl": "Admin.sdl", "extra": [1], "time_zone": "America/Chicago"})";

    // Sets only the variables and saves nothing. The values go in untrimmed, and the fields not
    // named here (heading, clock, language, RadioDNS) keep what the window opened with.
    void fill(const std::string& name, const std::string& tagline, const std::string& zone) {
        StationDialog& dialog = tab_->station_dialog();
        dialog.name_var().set(name);
        dialog.tagline_var().set(tagline);
        dialog.zone_var().set(zone);
    }
    // Reads the label in the tab's preview, not the window's fields, so it shows what has been
    // applied rather than what has been typed.
    std::string station_line() { return cget(".tab.content.panes.right.preview.station", "-text"); }
};

TEST_F(StationDialogTest, OpensFromTheToolbarFilledFromTheSettings) {
    // The name is absent and the tagline is present but empty. The first must fall back to the
    // default name, while the second must stay empty instead of turning into the default tagline.
    dir_.write("settings.json", R"({"admin_sdl": "Admin.sdl", "station_tagline": ""})");
    settings_ = load_settings();
    open_station();
    EXPECT_EQ(cget(toolbar("station"), "-text"), "Station\u2026");
    press("station");
    StationDialog& dialog = tab_->station_dialog();
    ASSERT_TRUE(dialog.is_open());
    EXPECT_EQ(text({"wm", "title", kWindow}), "Station");
    EXPECT_EQ(dialog.name_var().get(), "Radio Zelmora");
    EXPECT_EQ(dialog.tagline_var().get(), "");
    EXPECT_EQ(dialog.zone_var().get(), "");
    EXPECT_EQ(cget(".station.body.zone_hint", "-text"),
              "Leave the time zone empty for this computer's own (Europe/Sofia).");
    // Cancel and Escape close it without a change; the toolbar opens it again.
    for (const char* how : {"cancel", "escape"}) {
        // Makes the fields differ from the settings, so that the old name after reopening proves
        // the edits were dropped.
        fill("Other", "x", "Europe/London");
        if (std::string(how) == "cancel") interp_.call({".station.body.buttons.cancel", "invoke"});
        else
            EXPECT_TRUE(send_key_when_focused(interp_, ".station.body.name", "<Escape>"));
        EXPECT_FALSE(dialog.is_open()) << how;
        EXPECT_EQ(dir_.read("settings.json"), R"({"admin_sdl": "Admin.sdl", "station_tagline": ""})");
        // Also sets up the next turn of the loop, which needs an open window. The same dialog
        // reference is used throughout, so the object has to outlive each closing of its window.
        press("station");
        EXPECT_EQ(dialog.name_var().get(), "Radio Zelmora") << how;
    }
}

// Each case starts from kFile and the window as it opens on it.
TEST_F(StationDialogTest, SavesWhatChangedKeepingTheOtherKeysAndThePreviewFollows) {
    struct Case {
        const char* what;
        std::string name, tagline, zone;
        std::string file;  // settings.json afterwards
        std::string line;  // the preview's station line afterwards
    };
    // The start shared by all the expected files. Keys already in the file keep their order, so
    // time_zone stays in its place even when its value changes, and new keys are appended after
    // it.
    const std::string kept = "{\n    \"theme\": \"coastal_light\",\n    \"admin_sdl\": \"Admin.sdl\",\n"
                             "    \"extra\": [\n        1\n    ],\n";
    // The brackets and braces are special characters in Tcl and must reach the file and the
    // preview unchanged. A zone typed in the wrong case is put right (america/new_york becomes
    // America/New_York), but the alias US/Eastern is not replaced by its canonical name. An
    // emptied tagline differs from the default, so it is written as "" and the preview drops the
    // dash before it.
    const Case cases[] = {
        {"everything", "WKRP [Cincinnati]", "Turkeys {away}", "america/new_york",
         kept + "    \"time_zone\": \"America/New_York\",\n"
                "    \"station_name\": \"WKRP [Cincinnati]\",\n    \"station_tagline\": \"Turkeys {away}\"\n}",
         "WKRP [Cincinnati] \u2013 Turkeys {away} \u00b7 All times shown in America/New_York"},
        // Fields left as the settings give them keep their keys absent.
        {"the name only", "  CKLN  ", "Your Station Around the Clock", "America/Chicago",
         kept + "    \"time_zone\": \"America/Chicago\",\n    \"station_name\": \"CKLN\"\n}",
         "CKLN \u2013 Your Station Around the Clock \u00b7 All times shown in America/Chicago"},
        // An empty zone is the computer's; another name of a zone is kept as typed.
        {"the computer's zone", "Radio Zelmora", "", "",
         kept + "    \"time_zone\": \"\",\n    \"station_tagline\": \"\"\n}",
         "Radio Zelmora \u00b7 All times shown in Europe/Sofia"},
        {"an alias", "Radio Zelmora", "Your Station Around the Clock", "US/Eastern",
         kept + "    \"time_zone\": \"US/Eastern\"\n}",
         "Radio Zelmora \u2013 Your Station Around the Clock \u00b7 All times shown in US/Eastern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case saved over the file, so it has to be put back before loading.
        dir_.write("settings.json", kFile);
        settings_ = load_settings();
        open_station();
        press("station");
        fill(c.name, c.tagline, c.zone);
        interp_.call({".station.body.buttons.save", "invoke"});
        EXPECT_FALSE(tab_->station_dialog().is_open());
        // The expected texts are spelled with \n, so they are converted to the line ends the
        // platform's file has.
        EXPECT_EQ(dir_.read("settings.json"), platform_line_ends(c.file));
        // What the tab holds must equal a fresh reading of the file; otherwise the program would
        // behave differently after a restart.
        EXPECT_EQ(held(), load_settings());
        EXPECT_EQ(station_line(), c.line);
        EXPECT_TRUE(dialogs_.calls.empty());
        close_tab();
    }
}

// The page's own heading and the clock of its times: shown as the settings
// give them (the list's example and the hint in the page's language), saved
// only where changed, and the preview reads the clock at once.
TEST_F(StationDialogTest, SavesThePagesHeadingAndClockAndThePreviewReadsTheClock) {
    // In clocks, index 0 is the 24-hour label and index 1 the 12-hour one; the steps below rely on
    // that order. The page's language changes only the example inside the 12-hour label, not the
    // words around it.
    const struct {
        const char* language;
        std::vector<std::string> clocks;
        std::string hint;
        std::string twelve_hour_card;
    } cases[] = {
        {"en", {"24-hour clock (18:05)", "12-hour clock (6:05 PM)"},
         "Leave the heading empty for the page's own (Weekly Music Program).", "card 6:00 AM – 9:00 AM|Morning|-"},
        {"bg", {"24-hour clock (18:05)", "12-hour clock (6:05 ч. сл.об.)"},
         "Leave the heading empty for the page's own (Седмична музикална програма).",
         "card 6:00 ч. пр.об. – 9:00 ч. пр.об.|Morning|-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        dir_.write("public_calendar.json", selection_file(R"({"event_id": "m", "public_name": "Morning"})"));
        dir_.write("settings.json", std::string(R"({"admin_sdl": "Admin.sdl", "page_language": ")") + c.language + "\"}");
        settings_ = load_settings();
        open_station();
        // The card is the second row of the preview. This is an ASSERT because the later
        // comparisons mean something only if the page starts on the 24-hour clock.
        ASSERT_EQ(preview().at(1), "card 06:00 – 09:00|Morning|-");
        press("station");
        StationDialog& dialog = tab_->station_dialog();
        EXPECT_EQ(dialog.heading_var().get(), "");
        EXPECT_EQ(dialog.clock_var().get(), c.clocks[0]);
        EXPECT_EQ(texts({".station.body.clock", "cget", "-values"}), c.clocks);
        EXPECT_EQ(cget(".station.body.clock", "-state"), "readonly");
        EXPECT_EQ(cget(".station.body.heading_hint", "-text"), c.hint);
        // Saved untouched, the new keys stay absent.
        interp_.call({".station.body.buttons.save", "invoke"});
        // Equal to the last character, the one-line layout included, whereas a save with a change
        // would have indented the file.
        EXPECT_EQ(dir_.read("settings.json"), std::string(R"({"admin_sdl": "Admin.sdl", "page_language": ")") + c.language + "\"}");

        press("station");
        // The outer spaces are trimmed on saving, and the ampersand is kept as typed.
        dialog.heading_var().set("  News & Talk  ");
        // The variable holds the label shown in the list; the settings get the short code, here
        // "12h".
        dialog.clock_var().set(c.clocks[1]);
        interp_.call({".station.body.buttons.save", "invoke"});
        EXPECT_FALSE(dialog.is_open());
        EXPECT_EQ(held().page_heading, "News & Talk");
        EXPECT_EQ(held().time_format, "12h");
        EXPECT_EQ(held(), load_settings());
        EXPECT_EQ(preview().at(1), c.twelve_hour_card);

        press("station");
        EXPECT_EQ(dialog.heading_var().get(), "News & Talk");
        EXPECT_EQ(dialog.clock_var().get(), c.clocks[1]);
        // Going back to the defaults must work once the keys have been saved. Only the loaded
        // values are checked, so the test leaves open how the file expresses them.
        dialog.heading_var().set("");
        dialog.clock_var().set(c.clocks[0]);
        interp_.call({".station.body.buttons.save", "invoke"});
        EXPECT_EQ(load_settings().page_heading, "");
        EXPECT_EQ(load_settings().time_format, "24h");
        EXPECT_EQ(preview().at(1), "card 06:00 – 09:00|Morning|-");
        EXPECT_TRUE(dialogs_.calls.empty());
        close_tab();
    }
}

// What the window refuses stays in it, said there or in an error box, and
// nothing is written or changed.
TEST_F(StationDialogTest, RefusesAMissingNameAnUnknownZoneAndAFailedWrite) {
    struct Case {
        const char* what;
        std::string name, zone;
        std::string problem;
        bool unwritable;
    };
    // A name of spaces counts as missing. GMT+05:00 is refused like an invented zone, although it
    // reads as an offset. The failed write has an empty problem because its message goes to an
    // error box and not into the window.
    const Case cases[] = {
        {"no name", "   ", "Europe/Sofia", "Enter the station's name.", false},
        {"unknown zone", "WKRP", "Mars/Olympus_Mons", "Unknown time zone: Mars/Olympus_Mons. Choose one from the list.",
         false},
        {"an offset", "WKRP", "GMT+05:00", "Unknown time zone: GMT+05:00. Choose one from the list.", false},
        {"settings.json cannot be written", "WKRP", "Europe/Sofia", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir_.write("settings.json", kFile);
        settings_ = load_settings();
        // A copy taken before the window opens, to compare with what the tab holds after the
        // refusal.
        const Settings before = settings_;
        dialogs_.calls.clear();
        open_station();
        const std::string line = station_line();
        press("station");
        // The empty tagline differs from the default one, so every case has a change pending that
        // would show in the preview if a refused save let it through.
        fill(c.name, "", c.zone);
        // A folder in the place of settings.json cannot be replaced.
        if (c.unwritable) {
            // The file has to go first, since a directory cannot be created under a name that a
            // file already has.
            std::filesystem::remove(dir_.path() / "settings.json");
            std::filesystem::create_directory(dir_.path() / "settings.json");
        }
        EXPECT_FALSE(tab_->station_dialog().save());
        if (c.unwritable) {
            // The folder still standing is this case's proof that the save put nothing in its
            // place. It is then swapped for the file again, because the checks shared by all cases
            // read settings.json as a file.
            EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "settings.json"));
            std::filesystem::remove(dir_.path() / "settings.json");
            dir_.write("settings.json", kFile);
        }
        EXPECT_TRUE(tab_->station_dialog().is_open());
        EXPECT_EQ(tab_->station_dialog().problem(), c.problem);
        EXPECT_EQ(dir_.read("settings.json"), kFile);
        EXPECT_EQ(held(), before);
        EXPECT_EQ(station_line(), line);
        if (c.unwritable) {
            ASSERT_EQ(dialogs_.calls.size(), 1u);
            EXPECT_EQ(dialogs_.calls[0].kind, "error");
            // Only the opening is compared; the reason after the blank line is left open.
            EXPECT_TRUE(dialogs_.calls[0].text.starts_with("The station could not be saved in settings.json.\n\n"))
                << dialogs_.calls[0].text;
        }
        close_tab();
    }
}

// The page's language: a list of the languages there are, saved as its code;
// the preview's station line and day headings follow at once.
TEST_F(StationDialogTest, ThePageLanguageIsChosenFromItsListAndThePreviewFollows) {
    dir_.write("settings.json", kFile);
    settings_ = load_settings();
    open_station();
    // Gives the preview a day with a programme, and so a day heading whose language can be
    // checked.
    tick("Evening");
    // Stops the test here if there are no rows, because front() on an empty vector is undefined.
    ASSERT_FALSE(preview().empty());
    EXPECT_EQ(preview().front(), "heading Monday");
    press("station");
    StationDialog& dialog = tab_->station_dialog();
    EXPECT_EQ(dialog.language_var().get(), "English (en)");
    EXPECT_EQ(texts({dialog.language_combo().path(), "cget", "-values"}),
              (std::vector<std::string>{"English (en)", "Bulgarian (bg)"}));
    EXPECT_EQ(cget(dialog.language_combo().path(), "-state"), "readonly");
    EXPECT_EQ(cget(".station.body.language_label", "-text"), "Page language:");
    // As with the clock, the variable takes the list's label, and the code in its parentheses is
    // what gets saved.
    dialog.language_var().set("Bulgarian (bg)");
    ASSERT_TRUE(dialog.save());
    const std::string kept = "{\n    \"theme\": \"coastal_light\",\n    \"admin_sdl\": \"Admin.sdl\",\n"
                             "    \"extra\": [\n        1\n    ],\n    \"time_zone\": \"America/Chicago\"";
    EXPECT_EQ(dir_.read("settings.json"), platform_line_ends(kept + ",\n    \"page_language\": \"bg\"\n}"));
    EXPECT_EQ(held().page_language, "bg");
    // The station's name and tagline stay as the settings give them; only the sentence about the
    // times changes language.
    EXPECT_EQ(station_line(), "Radio Zelmora \u2013 Your Station Around the Clock \u00b7 "
                              "\u0412\u0441\u0438\u0447\u043a\u0438 \u0447\u0430\u0441\u043e\u0432\u0435 "
                              "\u0441\u0430 \u0432 \u0447\u0430\u0441\u043e\u0432\u0430\u0442\u0430 "
                              "\u0437\u043e\u043d\u0430 America/Chicago");
    EXPECT_EQ(preview().front(), "heading \u041f\u043e\u043d\u0435\u0434\u0435\u043b\u043d\u0438\u043a");
    // Opened again it shows the language saved; English back is written as "en".
    press("station");
    EXPECT_EQ(dialog.language_var().get(), "Bulgarian (bg)");
    dialog.language_var().set("English (en)");
    ASSERT_TRUE(dialog.save());
    // The key is already in the file, so the default language is written out in its place rather
    // than the key being removed.
    EXPECT_EQ(dir_.read("settings.json"), platform_line_ends(kept + ",\n    \"page_language\": \"en\"\n}"));
    EXPECT_EQ(station_line(), "Radio Zelmora \u2013 Your Station Around the Clock \u00b7 All times shown in "
                              "America/Chicago");
    EXPECT_EQ(preview().front(), "heading Monday");
}

// The RadioDNS domain and service id: saved together, or refused in the window.
TEST_F(StationDialogTest, SavesTheRadioDnsDomainAndServiceIdTogetherOrSaysWhatIsWrong) {
    struct Case {
        const char* what;
        std::string fqdn, service_id;
        std::string problem;  // "" when saved
    };
    // Each refused case breaks one rule: a lone half of the pair, a full address where a bare host
    // name is wanted, or a capital in the id. The spaces around the first domain are trimmed, not
    // refused.
    const Case cases[] = {
        {"both", " radio.example.org ", "zelmora", ""},
        {"the domain alone", "radio.example.org", "", "Enter both the RadioDNS domain and the service id, or neither."},
        {"the id alone", "", "zelmora", "Enter both the RadioDNS domain and the service id, or neither."},
        {"an address for a domain", "https://radio.example.org/", "zelmora",
         "The RadioDNS domain must be a host name such as radio.example.org."},
        {"capitals in the id", "radio.example.org", "Zelmora",
         "The RadioDNS service id must be 1 to 16 characters a-z or 0-9."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir_.write("settings.json", kFile);
        settings_ = load_settings();
        open_station();
        press("station");
        StationDialog& dialog = tab_->station_dialog();
        EXPECT_EQ(dialog.fqdn_var().get(), "");
        dialog.fqdn_var().set(c.fqdn);
        dialog.service_id_var().set(c.service_id);
        interp_.call({".station.body.buttons.save", "invoke"});
        // The window stays open exactly when there is a problem to show.
        EXPECT_EQ(dialog.is_open(), !c.problem.empty());
        EXPECT_EQ(dialog.problem(), c.problem);
        if (c.problem.empty()) {
            // Literal values are enough here, because the first case is the only one that is
            // saved.
            EXPECT_EQ(held().radiodns_fqdn, "radio.example.org");
            EXPECT_EQ(held().radiodns_service_id, "zelmora");
            EXPECT_EQ(load_settings(), held());
            // Opened again, it shows them.
            press("station");
            EXPECT_EQ(dialog.fqdn_var().get(), "radio.example.org");
            EXPECT_EQ(dialog.service_id_var().get(), "zelmora");
        } else {
            EXPECT_EQ(dir_.read("settings.json"), kFile);
        }
        close_tab();
    }
}

// Asks matching_zones() directly while the window is still closed, then checks that the combobox's
// list uses it. The match ignores case and accepts any part of a name, so "new_york" finds
// America/New_York; empty text matches every canonical zone.
TEST_F(StationDialogTest, TypingNarrowsTheZoneList) {
    open_station();
    StationDialog& dialog = tab_->station_dialog();
    EXPECT_EQ(dialog.matching_zones("new_york"), (std::vector<std::string>{"America/New_York"}));
    EXPECT_EQ(dialog.matching_zones("SOFIA"), (std::vector<std::string>{"Europe/Sofia"}));
    EXPECT_TRUE(dialog.matching_zones("Olympus").empty());
    EXPECT_EQ(dialog.matching_zones("").size(), canonical_time_zones().size());

    // The list is narrowed as it drops down.
    press("station");
    const std::string combo = dialog.zone_combo().path();
    EXPECT_EQ(texts({combo, "cget", "-values"}).size(), canonical_time_zones().size());
    dialog.zone_var().set("lisbon");
    // A ttk combobox runs its -postcommand just before the list drops down. The test fetches that
    // script and runs it at global level, which narrows the values without having to post a real
    // list.
    interp_.call({"uplevel", "#0", interp_.call({combo, "cget", "-postcommand"})});
    EXPECT_EQ(texts({combo, "cget", "-values"}), (std::vector<std::string>{"Europe/Lisbon"}));
}

// The guide's address and the stream must be web addresses; the logo is
// chosen as a program's picture is, and all three reach settings.json.
TEST_F(StationDialogTest, TheGuidesAddressTheStreamAndTheLogo) {
    dir_.write("settings.json", R"({"admin_sdl": "Admin.sdl"})");
    settings_ = load_settings();
    open_station();
    press("station");
    StationDialog& dialog = tab_->station_dialog();
    EXPECT_EQ(dialog.logo_var().get(), "No logo");
    // A refused save leaves the window and its values in place, so the steps below mend one field
    // at a time. Once the guide address is right, the next refusal is about the stream.
    dialog.site_url_var().set("ftp://radio.example/guide/");
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(dialog.problem(), "The guide address must be an http:// or https:// address.");
    dialog.site_url_var().set("https://radio.example/guide/");
    dialog.stream_url_var().set("javascript:play()");
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(dialog.problem(), "The live stream must be an http:// or https:// address.");
    dialog.stream_url_var().set(" https://stream.radio.example/live ");

    // The content begins like a GIF, which is neither of the two accepted picture formats.
    const std::string fake = dir_.write("logo.txt", "GIF89a");
    // Tk itself draws the accepted logo: a 40 by 40 photo filled with one colour and written as a
    // real PNG file.
    const tk::Obj drawn = interp_.call({"image", "create", "photo", "-width", 40, "-height", 40});
    interp_.call({drawn.text(), "put", "#aa3300", "-to", 0, 0, 40, 40});
    const std::string logo = (dir_.path() / "logo.png").string();
    interp_.call({drawn.text(), "write", logo, "-format", "png"});
    // The answers are used up in order: the first press of the choose button gets the fake file,
    // the second the PNG.
    dialogs_.answers = {fake, logo};
    interp_.call({".station.body.logo.choose", "invoke"});
    EXPECT_EQ(dialogs_.calls.back(), (tk::RecordingDialogs::Call{"error", "Logo", fake + ": not a PNG or JPEG picture"}));
    // A refused file leaves the field as it was.
    EXPECT_EQ(dialog.logo_var().get(), "No logo");
    interp_.call({".station.body.logo.choose", "invoke"});
    EXPECT_EQ(dialog.logo_var().get(), logo);
    EXPECT_TRUE(dialog.save());
    const Settings saved = load_settings();
    EXPECT_EQ(saved.site_url, "https://radio.example/guide/");
    EXPECT_EQ(saved.stream_url, "https://stream.radio.example/live");
    // Must hold before the optional is dereferenced below.
    ASSERT_TRUE(saved.logo);
    EXPECT_EQ(saved.logo->source, logo);
    // A SHA-256 is 256 bits, which makes 64 hexadecimal digits at 4 bits each.
    EXPECT_EQ(saved.logo->sha256.size(), 64u);

    press("station");
    EXPECT_EQ(dialog.logo_var().get(), logo);
    // Removing changes the window only; the logo leaves settings.json with the save that follows.
    interp_.call({".station.body.logo.remove", "invoke"});
    EXPECT_TRUE(dialog.save());
    EXPECT_FALSE(load_settings().logo);
    EXPECT_EQ(errors_.str(), "");
}

}  // namespace
}  // namespace tallomar::testing

