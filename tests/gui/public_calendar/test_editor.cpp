// The editor of the Public Calendar tab: enabled with a selected row, the
// rules of Apply, the delayed apply after typing, the colour button and the
// colour chooser.
#include "gui/public_calendar/editor.h"

#include <gtest/gtest.h>

#include "gui/public_calendar/public_tab_fixture.h"
#include "public/public_colors.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tallomar::testing {
namespace {

// Drives the editor pane through Tk commands and, after the steps, compares the row's stored
// fields, the editor's own widgets and variables, and the preview text. An edit reaches the row by
// four ways seen here: the Apply button, a delay after typing in the name, a change of row, and
// the colour chooser. Delayed work needs the event loop, so tests run it through settle or
// outlast_delay before they look at the result. What Tk reports as an error gathers in errors_,
// which must stay empty.
class EditorTest : public PublicTabFixture {};

TEST_F(EditorTest, NothingToShowLeavesTheEditorDisabled) {
    // Both lists must end alike. The second does give a row, but its event has neither run times
    // nor a saved entry, so the opening view does not show it and nothing is selected.
    for (const EventList& events : {EventList{}, EventList{named_event("1", "Not suggested")}}) {
        PublicCalendarTab& tab = open(events, {});
        EXPECT_EQ(visible(), std::vector<std::string>{});
        EXPECT_EQ(tab.current_row(), nullptr);
        for (const tk::Widget* w : {&tab.editor_name_entry(), &tab.description_text(), &tab.editor_color_button()})
            EXPECT_EQ(cget(w->path(), "-state"), "disabled") << w->path();
        EXPECT_EQ(preview(), std::vector<std::string>{kEmptyPreview});
        interp_.call({".tab.content.panes.right.editor.color_frame.apply", "invoke"});  // nothing to apply
        EXPECT_FALSE(tab.preview_pending());
        // The tab object goes before its widgets. The frame .tab stays, and the next pass can
        // build .tab.content again only because the old one is destroyed; Tk refuses a path name
        // already in use.
        tab_.reset();
        interp_.call({"destroy", ".tab.content"});
    }
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(EditorTest, ApplyRulesOfTheEditor) {
    PublicCalendarTab& tab = open_station();
    ASSERT_EQ(tab.current_row(), &row("Evening"));
    // Only ticked rows have cards, so without this the preview checks below would find no card at
    // index 1; index 0 is the day heading.
    tick("Evening");
    const std::string entry = tab.editor_name_entry().path();
    const std::string box = tab.description_text().path();

    interp_.call({entry, "delete", 0, "end"});
    interp_.call({box, "delete", "1.0", "end"});
    // White space goes from both ends, including the tab after "two", while the empty line in the
    // middle is part of the text and stays.
    interp_.call({box, "insert", "1.0", "\n  Line one\n\nLine two \t\n\n"});
    // Written straight into the variable, since the chooser cannot produce blanks. A colour of
    // spaces counts as none and becomes the default.
    interp_.call({"set", tab.editor_color_var().name(), "   "});
    interp_.call({".tab.content.panes.right.editor.color_frame.apply", "invoke"});
    EXPECT_EQ(row("Evening").public_name, "Evening");  // the internal name
    EXPECT_EQ(tab.editor_name_var().get(), "");      // while the field stays empty
    EXPECT_EQ(row("Evening").description, "Line one\n\nLine two");
    EXPECT_EQ(row("Evening").color, "#4EA3FF");
    EXPECT_EQ(preview()[1], "card 20:00 – 22:00|Evening|Line one\n\nLine two");

    // Inserting at 0 gives the right name only because the field was left empty: had Apply written
    // "Evening" into it, the result would be "Evening Live  Evening".
    interp_.call({entry, "insert", 0, "  Evening Live  "});
    interp_.call({".tab.content.panes.right.editor.color_frame.apply", "invoke"});
    EXPECT_EQ(row("Evening").public_name, "Evening Live");
    EXPECT_EQ(preview()[1], "card 20:00 – 22:00|Evening Live|Line one\n\nLine two");

    // Selecting another row stores the editor into the row it leaves.
    interp_.call({box, "delete", "1.0", "end"});
    // Typing in the description starts no delayed apply, and Apply is not pressed, so only the
    // change of row can store "Changed".
    interp_.call({box, "insert", "1.0", "Changed"});
    click("Morning");
    EXPECT_EQ(row("Evening").description, "Changed");
    EXPECT_EQ(tab.current_row(), &row("Morning"));
    EXPECT_EQ(tab.editor_name_var().get(), "Morning");
    EXPECT_EQ(description_box(), "");
    EXPECT_EQ(errors_.str(), "");
}

// Renaming, ticking and saving never move the rows: they keep the order of
// the events' own names, and the row in the editor keeps its highlight.
TEST_F(EditorTest, RowsKeepTheirPlacesWhileEditing) {
    PublicCalendarTab& tab = open_station();
    choose_view("All Events");
    const std::vector<std::string> before = visible();
    const std::string entry = tab.editor_name_entry().path();
    for (const char* name : {"AAA first by name", "zzz last by name"}) {
        interp_.call({entry, "delete", 0, "end"});
        interp_.call({entry, "insert", 0, name});
        interp_.call({".tab.content.panes.right.editor.color_frame.apply", "invoke"});
        tick("Evening");
        press("save");
        EXPECT_EQ(visible(), before) << name;
        EXPECT_EQ(interp_.call({row("Evening").button.path(), "cget", "-style"}).text(), "Current.TButton") << name;
    }
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(EditorTest, SearchFindsANewNameOnceItIsApplied) {
    PublicCalendarTab& tab = open_station();
    choose_view("All Events");
    interp_.call({tab.editor_name_entry().path(), "insert", "end", " Jazz"});
    // The search compares with the stored names, and "Evening Jazz" is still only in the entry, so
    // nothing matches yet.
    search("jazz");
    EXPECT_EQ(visible(), std::vector<std::string>{});
    ASSERT_TRUE(settle([&] { return !tab.preview_pending() && row("Evening").public_name == "Evening Jazz"; }))
        << row("Evening").public_name;
    // The row appears without a second search, so the apply also filters the list again. Its label
    // keeps the internal name although the public name matched.
    EXPECT_EQ(visible(), std::vector<std::string>{"Evening  [Shows]"});
}

TEST_F(EditorTest, QuickKeystrokesStoreTheNameOnce250MillisecondsAfterTheLast) {
    PublicCalendarTab& tab = open_station();
    const std::string entry = tab.editor_name_entry().path();
    // Any delayed apply of the start-up selection has run.
    ASSERT_TRUE(settle([&] { return !tab.preview_pending(); }));
    for (const char* key : {"X", "Y", "Z"}) interp_.call({entry, "insert", "end", key});
    // Runs what is due now; the timer is not, so the name must still be the old one afterwards.
    interp_.update();
    EXPECT_TRUE(tab.preview_pending());
    EXPECT_EQ(row("Evening").public_name, "Evening");  // not yet
    ASSERT_TRUE(settle([&] { return !tab.preview_pending() && row("Evening").public_name == "EveningXYZ"; }))
        << row("Evening").public_name;

    // No earlier timer is left to store the description on its own.
    interp_.call({tab.description_text().path(), "insert", "end", "Typed later"});
    EXPECT_FALSE(tab.preview_pending());
    // Waits longer than the delay. A timer left over from "X" or "Y" would fire in this time and
    // store "Typed later", which the next line would show.
    ASSERT_TRUE(outlast_delay(interp_));
    EXPECT_EQ(row("Evening").description, "");

    // Restarting after a timer that has run is harmless.
    interp_.call({entry, "insert", "end", "!"});
    ASSERT_TRUE(settle([&] { return !tab.preview_pending() && row("Evening").public_name == "EveningXYZ!"; }))
        << row("Evening").public_name;
    // An apply stores the whole editor, so the keystroke in the name carries along the description
    // that had been waiting.
    EXPECT_EQ(row("Evening").description, "Typed later");
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(EditorTest, EmptiedNameTakesTheInternalNameAfterTheDelay) {
    PublicCalendarTab& tab = open_station();
    interp_.call({tab.editor_name_entry().path(), "delete", 0, "end"});
    // Deleting counts as typing and starts the same delay as an insert.
    ASSERT_TRUE(tab.preview_pending());
    ASSERT_TRUE(settle([&] { return !tab.preview_pending(); }));
    EXPECT_EQ(row("Evening").public_name, "Evening");
    // The internal name goes into the row only. The field is left as the user emptied it, as with
    // the Apply button.
    EXPECT_EQ(tab.editor_name_var().get(), "");
}

TEST_F(EditorTest, APendingApplyDoesNothingOnceTheWindowIsClosedOrTheTabGone) {
    PublicCalendarTab& tab = open_station();
    interp_.call({tab.editor_name_entry().path(), "insert", "end", "X"});
    ASSERT_TRUE(tab.preview_pending());
    CandidateRow* evening = &row("Evening");
    interp_.call({"destroy", "."});
    ASSERT_TRUE(outlast_delay(interp_));
    EXPECT_EQ(evening->public_name, "Evening");
    EXPECT_EQ(errors_.str(), "");

    tk::Interpreter other(errors_);
    other.call({"ttk::frame", ".tab"});
    {
        SettingsStore store(settings_);
        PublicCalendarTab gone(tk::Widget(other, ".tab"), {named_event("1", "One")}, {}, PUBLIC_CALENDAR_FILE, &store,
                               PublicTabSurroundings{&dialogs_, {}});
        gone.select_row(*gone.rows().at(0));
        other.call({gone.editor_name_entry().path(), "insert", "end", "X"});
        ASSERT_TRUE(gone.preview_pending());
    }
    ASSERT_TRUE(outlast_delay(other));
    other.call({"destroy", ".tab"});
    EXPECT_EQ(errors_.str(), "");
}

// The button takes the colours of the colour rule; the active ones too when
// the colour can be read, else they stay as they were.
TEST_F(EditorTest, ColourButtonTakesTheColourRule) {
    open_station();
    const tk::Widget& button = tab_->editor_color_button();
    for (const char* color : {"#4ea3ff", "#8C8C8C", "#8b8b8b", "x8C8C8C", "red", ""}) {
        // Sets a known starting point before each colour. #123456 is dark and gets white text, so
        // an active colour that was left alone shows as exactly that pair.
        ProgramEditor::_apply_button_color(button, "#123456");
        ProgramEditor::_apply_button_color(button, color);
        // Expected values come from button_colors itself: the test checks that they reach the
        // right options, not which colours the rule picks.
        const ButtonColors expected = button_colors(color);
        EXPECT_EQ(cget(button.path(), "-background"), expected.background) << color;
        EXPECT_EQ(cget(button.path(), "-foreground"), expected.foreground) << color;
        EXPECT_EQ(cget(button.path(), "-activebackground"), expected.readable ? expected.background : "#123456")
            << color;
        EXPECT_EQ(cget(button.path(), "-activeforeground"), expected.readable ? expected.foreground : "white") << color;
    }
}

TEST_F(EditorTest, ColourChooser) {
    PublicCalendarTab& tab = open_station();
    tick("Evening");
    const std::string button = tab.editor_color_button().path();
    // Answers are used in order, one for each press: first a cancel, then a colour.
    dialogs_.answers = {std::nullopt, std::string("#a1b2c3")};
    interp_.call({button, "invoke"});  // cancelled
    EXPECT_EQ(dialogs_.calls.back(),
              (tk::RecordingDialogs::Call{"color", "Choose Public Calendar Color", "#4EA3FF"}));
    EXPECT_EQ(tab.editor_color_var().get(), "#4EA3FF");

    interp_.call({button, "invoke"});
    // The chooser's lower-case answer is put in upper case before it is shown or stored.
    EXPECT_EQ(tab.editor_color_var().get(), "#A1B2C3");
    EXPECT_EQ(cget(button, "-text"), "#A1B2C3");
    EXPECT_EQ(cget(button, "-background"), "#A1B2C3");
    EXPECT_EQ(cget(button, "-foreground"), "black");
    // Stored at once, without Apply and without waiting for the delay.
    EXPECT_EQ(row("Evening").color, "#A1B2C3");
    EXPECT_EQ(cget(first_card(), "-background"), "#A1B2C3");  // the preview at once
    EXPECT_EQ(dialogs_.calls.size(), 2u);
}

// Under the colour: the contrast of the page's text on it, and a warning
// under 4.5:1 that does not stop the colour from being used.
TEST_F(EditorTest, ContrastOfThePagesTextOnTheChosenColour) {
    PublicCalendarTab& tab = open_station();
    tick("Evening");
    const std::string label = ".tab.content.panes.right.editor.contrast";
    EXPECT_EQ(cget(label, "-text"), "Text contrast 7.2:1");  // the default colour
    const std::string warning = " \u2013 below 4.5:1, hard to read for some listeners";
    // The cases lie on both sides of 4.5: 5.6 and 13.9 give the plain note, 4.3 and 3.3 the one
    // with the warning. The last follows a warned colour, so it also proves that the warning goes
    // away again.
    const struct {
        const char* chosen;
        std::string note;
    } cases[] = {
        {"#a3511a", "Text contrast 5.6:1"},
        {"#e91e63", "Text contrast 4.3:1" + warning},
        {"#8c8c8c", "Text contrast 3.3:1" + warning},
        {"#f7dc6f", "Text contrast 13.9:1"},
    };
    for (const auto& c : cases) {
        dialogs_.answers = {std::string(c.chosen)};
        interp_.call({tab.editor_color_button().path(), "invoke"});
        EXPECT_EQ(cget(label, "-text"), c.note) << c.chosen;
        EXPECT_EQ(row("Evening").color, ascii_upper(c.chosen)) << c.chosen;  // used all the same
    }
    // Another row shows its own colour's contrast, and this one its own again.
    click("Morning");
    EXPECT_EQ(cget(label, "-text"), "Text contrast 7.2:1");
    click("Evening");
    // Evening still has the last colour of the loop, #F7DC6F, while Morning never left the
    // default.
    EXPECT_EQ(cget(label, "-text"), "Text contrast 13.9:1");
    EXPECT_EQ(errors_.str(), "");
}

}  // namespace
}  // namespace tallomar::testing

namespace tallomar::testing {
namespace {

class EditorLengthTest : public PublicTabFixture {
public:
    void choose_length(PublicCalendarTab& tab, const char* choice) {
        interp_.call({"set", tab.editor().length_var().name(), choice});
        interp_.call({"event", "generate", tab.editor().length_box().path(), "<<ComboboxSelected>>"});
    }
    std::string minutes_state(PublicCalendarTab& tab) { return cget(tab.editor().minutes_box().path(), "-state"); }
};

// The Length choice: automatic, until the next published program, or a
// fixed number of minutes, which the preview shows at once and a save
// writes as the entry's "length"; a row brings its own length into the editor.
TEST_F(EditorLengthTest, LengthChoiceReachesTheRowThePreviewAndTheFile) {
    PublicCalendarTab& tab = open_station();
    ASSERT_EQ(tab.current_row(), &row("Evening"));
    tick("Evening");
    EXPECT_EQ(tab.editor().length_var().get(), ProgramEditor::LENGTH_AUTOMATIC);
    EXPECT_EQ(minutes_state(tab), "disabled");

    choose_length(tab, ProgramEditor::LENGTH_MINUTES);
    EXPECT_EQ(minutes_state(tab), "normal");
    interp_.call({"set", tab.editor().minutes_var().name(), "90"});
    interp_.call({".tab.content.panes.right.editor.color_frame.apply", "invoke"});
    EXPECT_EQ(row("Evening").length, ProgramLength::fixed(90));
    EXPECT_EQ(preview()[1].rfind("card 20:00 – 21:30|Evening", 0), 0u) << preview()[1];

    // Minutes that are no whole number leave the length as it was; too many
    // are the longest length.
    for (const auto& [typed, kept] : std::vector<std::pair<const char*, int>>{{"", 90}, {"1h", 90}, {"5000", 1079}}) {
        interp_.call({"set", tab.editor().minutes_var().name(), typed});
        interp_.call({".tab.content.panes.right.editor.color_frame.apply", "invoke"});
        EXPECT_EQ(row("Evening").length, ProgramLength::fixed(kept)) << typed;
    }
    interp_.call({"set", tab.editor().minutes_var().name(), "45"});
    press("save");
    EXPECT_NE(dir_.read("public_calendar.json").find("\"length\": 45"), std::string::npos);

    click("Morning");
    EXPECT_EQ(tab.editor().length_var().get(), ProgramEditor::LENGTH_AUTOMATIC);
    EXPECT_EQ(minutes_state(tab), "disabled");
    choose_length(tab, ProgramEditor::LENGTH_UNTIL_NEXT);
    EXPECT_EQ(row("Morning").length, ProgramLength::until_next());
    click("Evening");
    EXPECT_EQ(tab.editor().length_var().get(), ProgramEditor::LENGTH_MINUTES);
    EXPECT_EQ(tab.editor().minutes_var().get(), "45");
    EXPECT_EQ(errors_.str(), "");
}

// The card of a program: hosts and links typed, a link that is not a web
// address refused with a clear message, a picture chosen with its thumbnail
// and removed, all of it in the saved file and back in the editor.
TEST_F(EditorTest, HostsLinksAndAPictureWithItsThumbnail) {
    PublicCalendarTab& tab = open_station();
    tick("Evening");
    ProgramEditor& editor = tab.editor();
    const auto apply = [&] { interp_.call({".tab.content.panes.right.editor.color_frame.apply", "invoke"}); };
    interp_.call({"set", editor.hosts_var().name(), "  Мария & Иван  "});
    interp_.call({"set", editor.url_var().name(), "javascript:alert(1)"});
    interp_.call({"set", editor.listen_again_var().name(), "https://radio.example/again"});
    apply();
    EXPECT_EQ(row("Evening").card.hosts, "Мария & Иван");
    EXPECT_EQ(row("Evening").card.url, "");
    EXPECT_EQ(row("Evening").card.listen_again_url, "https://radio.example/again");
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls.back(),
              (tk::RecordingDialogs::Call{"error", "Links",
                                          "Only http:// and https:// addresses can be links of a program: Programme "
                                          "page \"javascript:alert(1)\" not used."}));
    apply();  // the same text is not refused twice
    EXPECT_EQ(dialogs_.calls.size(), 1u);
    interp_.call({"set", editor.url_var().name(), "https://radio.example/evening"});
    apply();
    EXPECT_EQ(row("Evening").card.url, "https://radio.example/evening");

    // A file that only claims to be a picture is refused; a PNG (written by Tk) is taken.
    const std::string fake = dir_.write("fake.png", "not a picture at all");
    const tk::Obj drawn = interp_.call({"image", "create", "photo", "-width", 200, "-height", 100});
    interp_.call({drawn.text(), "put", "#336699", "-to", 0, 0, 200, 100});
    const std::string picture = (dir_.path() / "evening.png").string();
    interp_.call({drawn.text(), "write", picture, "-format", "png"});
    dialogs_.answers = {fake, picture};
    interp_.call({editor.choose_picture_button().path(), "invoke"});
    EXPECT_EQ(dialogs_.calls.at(1).kind, "file");
    EXPECT_EQ(dialogs_.calls.at(1).title, ProgramEditor::PICTURE_TITLE);
    EXPECT_EQ(dialogs_.calls.back(),
              (tk::RecordingDialogs::Call{"error", "Picture", fake + ": not a PNG or JPEG picture"}));
    EXPECT_TRUE(row("Evening").card.image.empty());
    EXPECT_EQ(cget(editor.picture_label().path(), "-text"), ProgramEditor::NO_PICTURE);
    interp_.call({editor.choose_picture_button().path(), "invoke"});
    EXPECT_EQ(row("Evening").card.image.source, picture);
    EXPECT_EQ(row("Evening").card.image.sha256.size(), 64u);
    EXPECT_EQ(cget(editor.picture_label().path(), "-image"), editor.thumbnail_image());
    EXPECT_EQ(interp_.call({"image", "width", editor.thumbnail_image()}).text(), "64");
    EXPECT_EQ(interp_.call({"image", "height", editor.thumbnail_image()}).text(), "32");

    press("save");
    const nlohmann::json saved = nlohmann::json::parse(dir_.read("public_calendar.json"));
    const auto evening = std::find_if(saved["programs"].begin(), saved["programs"].end(),
                                      [](const nlohmann::json& p) { return p["public_name"] == "Evening"; });
    ASSERT_NE(evening, saved["programs"].end());
    EXPECT_EQ((*evening)["hosts"], "Мария & Иван");
    EXPECT_EQ((*evening)["url"], "https://radio.example/evening");
    EXPECT_EQ((*evening)["image"]["source"], picture);

    // Another row shows its own card; coming back shows this one again.
    click("Morning");
    EXPECT_EQ(editor.hosts_var().get(), "");
    EXPECT_EQ(cget(editor.picture_label().path(), "-text"), ProgramEditor::NO_PICTURE);
    click("Evening");
    EXPECT_EQ(editor.url_var().get(), "https://radio.example/evening");
    EXPECT_EQ(cget(editor.picture_label().path(), "-image"), editor.thumbnail_image());

    interp_.call({editor.remove_picture_button().path(), "invoke"});
    EXPECT_TRUE(row("Evening").card.image.empty());
    EXPECT_EQ(cget(editor.picture_label().path(), "-text"), ProgramEditor::NO_PICTURE);
    EXPECT_EQ(errors_.str(), "");
}

}  // namespace
}  // namespace tallomar::testing
