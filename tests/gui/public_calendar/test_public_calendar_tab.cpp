// The Public Calendar tab as a whole: its layout, the first suggested row in
// the editor, the theme; and the tab inside the main window on the demo
// schedule.
#include "gui/public_calendar/public_calendar_tab.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "gui/gui.h"
#include "gui/public_calendar/public_tab_fixture.h"
#include "source/database.h"
#include "support/user_input.h"
#include "support/widget_extent.h"

namespace tallomar::testing {
namespace {

namespace fs = std::filesystem;
using tk::Obj;

// Adds nothing to the fixture. Its own name only gives these tests a suite apart from the others
// that derive from PublicTabFixture.
class PublicTabTest : public PublicTabFixture {};

// On a narrow toolbar the buttons wrap onto more rows: Upload… and the
// upload's other buttons stand whole inside the window.
TEST_F(PublicTabTest, TheUploadButtonsStayWholeOnANarrowToolbar) {
    // The window is opened first and narrowed afterwards, so the test covers the toolbar laying
    // itself out again on a resize, not just its first layout.
    open_station();
    interp_.call({"wm", "geometry", ".", "800x700"});
    // A button counts as whole when it is mapped, lies between the window's left edge and 800
    // pixels to the right of it, and is at least as wide as it asked to be. With the window at
    // 100, a button at 850 that is 60 wide ends at 910, past 900, and fails. The requested width
    // matters because pack squeezes a widget when room runs out, and a squeezed button would still
    // pass the edge checks.
    const auto whole = [this](const char* button) {
        const std::int64_t left = interp_.call({"winfo", "rootx", toolbar(button)}).to_int();
        const std::int64_t width = interp_.call({"winfo", "width", toolbar(button)}).to_int();
        const std::int64_t window = interp_.call({"winfo", "rootx", "."}).to_int();
        return interp_.call({"winfo", "ismapped", toolbar(button)}).to_bool() && left >= window &&
               left + width <= window + 800 && width >= interp_.call({"winfo", "reqwidth", toolbar(button)}).to_int();
    };
    // The resize does not have to be finished when the geometry call returns, so the condition is
    // tried through settle. The window's width is tested first because whole() reckons with a
    // fixed 800, which means nothing while the window still has its old size.
    for (const char* button : {"generate", "upload_settings", "test_upload", "upload_password"})
        EXPECT_TRUE(settle([&] { return text({"winfo", "width", "."}) == "800" && whole(button); })) << button;
}

// Reads the layout back from the toolkit by widget path, so renaming a widget or packing it in
// another order fails here even if the tab looks the same.
TEST_F(PublicTabTest, Layout) {
    open_station();
    EXPECT_EQ(texts({"pack", "slaves", ".tab.content"}),
              (std::vector<std::string>{".tab.content.toolbar", ".tab.content.instruction", ".tab.content.panes"}));
    EXPECT_EQ(info({"pack", "info", ".tab.content"})["-fill"], "both");
    EXPECT_EQ(info({"pack", "info", ".tab.content.toolbar"})["-padx"], "8");
    EXPECT_EQ(info({"pack", "info", ".tab.content.toolbar"})["-pady"], "8");

    // One expected widget of the toolbar. A null text marks a widget without a label to compare,
    // here the search entry and the view box. Padding is written as Tk reports it: "0 5" is
    // nothing on the left and 5 on the right, a single "2" is the same on both sides.
    struct Packed {
        const char* name;
        const char* text;
        const char* side;
        const char* padx;
    };
    const std::vector<Packed> toolbar_widgets = {
        {"search_label", "Search:", "left", "0 5"},   {"search", nullptr, "left", "0 12"},
        {"view_label", "View:", "left", "0 5"},       {"view", nullptr, "left", "0 12"},
        {"select_visible", "Select Visible", "left", "2"}, {"clear_visible", "Clear Visible", "left", "2"},
    };
    // The buttons of saving, publishing and uploading stand in a group of their
    // own, from left to right as Tab visits them, at the toolbar's right (or
    // on a row below, where the toolbar is too narrow for both).
    const std::vector<Packed> publish_buttons = {
        {"station", "Station\u2026", "left", "2"}, {"save", "Save Settings", "left", "2"}, {"choose_folder", "Choose Export Folder", "left", "2"},
        {"open_folder", "Open Export Folder", "left", "2"}, {"generate", "Generate Website", "left", "2"},
        {"upload_settings", "Upload\u2026", "left", "2"}, {"test_upload", "Test Upload Settings", "left", "2"},
        {"upload_password", "Upload Password\u2026", "left", "2"},
    };
    // These collect the full paths in table order while the loop checks each widget's options;
    // afterwards they are the expected packing order. The pairs hold pointers, so push_back
    // reaches these two vectors although the loop's binding is const.
    std::vector<std::string> order, publish_order;
    for (const auto& [widgets, in] : {std::pair{&toolbar_widgets, &order}, std::pair{&publish_buttons, &publish_order}}) {
        for (const Packed& w : *widgets) {
            in->push_back(toolbar(w.name));
            auto packed = info({"pack", "info", toolbar(w.name)});
            EXPECT_EQ(packed["-side"], w.side) << w.name;
            EXPECT_EQ(packed["-padx"], w.padx) << w.name;
            if (w.text) {
                EXPECT_EQ(cget(toolbar(w.name), "-text"), w.text) << w.name;
            }
        }
    }
    // Tk lists packed widgets in packing order. The group frame "actions" is packed in the toolbar
    // too, so it is taken out before the comparison, which then holds wherever the group stands
    // among the others; that pack manages it is checked separately.
    std::vector<std::string> packed_in_toolbar = texts({"pack", "slaves", ".tab.content.toolbar"});
    std::erase(packed_in_toolbar, toolbar("actions"));
    EXPECT_EQ(packed_in_toolbar, order);
    EXPECT_EQ(texts({"pack", "slaves", toolbar("actions")}), publish_order);
    EXPECT_EQ(text({"winfo", "manager", toolbar("actions")}), "pack");
    EXPECT_EQ(cget(toolbar("search"), "-width"), "26");
    EXPECT_EQ(cget(toolbar("view"), "-width"), "20");
    EXPECT_EQ(cget(toolbar("view"), "-state"), "readonly");
    EXPECT_EQ(texts({toolbar("view"), "cget", "-values"}),
              (std::vector<std::string>{"Suggested Programs", "Selected Programs", "All Events"}));
    EXPECT_EQ(text({toolbar("view"), "get"}), "Suggested Programs");
    EXPECT_EQ(text({toolbar("search"), "get"}), "");

    EXPECT_EQ(cget(".tab.content.instruction", "-text"),
              "First, tick the box in the Publish column for each program you want to include. Edit its public "
              "details, then click Save Settings. Finally, click Generate Website to create the updated public "
              "calendar.");
    EXPECT_EQ(info({"pack", "info", ".tab.content.instruction"})["-pady"], "0 6");
    EXPECT_EQ(text({".tab.content.panes", "cget", "-orient"}), "horizontal");
    // Weights share out spare width: of 300 extra pixels the program list gets 100 and the
    // right-hand pane 200.
    EXPECT_EQ(text({".tab.content.panes", "pane", 0, "-weight"}), "1");
    EXPECT_EQ(text({".tab.content.panes", "pane", 1, "-weight"}), "2");

    EXPECT_EQ(cget(".tab.content.panes.programs.header.publish", "-text"), "Publish");
    EXPECT_EQ(cget(".tab.content.panes.programs.header.publish", "-width"), "9");
    EXPECT_EQ(cget(".tab.content.panes.programs.header.event", "-text"), "RadioBOSS Event");
    EXPECT_EQ(cget(tab_->canvas().path(), "-highlightthickness"), "0");

    const std::string editor = ".tab.content.panes.right.editor";
    EXPECT_EQ(cget(editor, "-text"), "Public Program Editor");
    EXPECT_EQ(info({"grid", "info", tab_->editor_name_entry().path()})["-sticky"], "ew");
    EXPECT_EQ(cget(tab_->description_text().path(), "-height"), "4");
    EXPECT_EQ(cget(tab_->description_text().path(), "-wrap"), "word");
    // The description box is four lines high, so its label sticks to the top left corner instead
    // of being centred beside the box.
    EXPECT_EQ(info({"grid", "info", editor + ".description_label"})["-sticky"], "nw");
    const std::string color = tab_->editor_color_button().path();
    // "Button" is the class of the classic Tk button; a themed one would report "TButton". The
    // relief checked below is an option that only the classic widget has.
    EXPECT_EQ(text({"winfo", "class", color}), "Button");
    EXPECT_EQ(cget(color, "-width"), "12");
    EXPECT_EQ(cget(color, "-relief"), "groove");
    EXPECT_EQ(cget(editor + ".color_frame.apply", "-text"), "Apply");

    EXPECT_EQ(cget(".tab.content.panes.right.preview", "-text"), "Live Preview");
    EXPECT_EQ(cget(tab_->preview_canvas().path(), "-background"), "#111827");
    EXPECT_EQ(cget(tab_->preview_frame().path(), "-background"), "#111827");
}

// In the room a 1024x600 screen leaves the tab, every toolbar button shows
// whole (they wrap to more rows), and the Live Preview keeps 200 pixels of
// height beside the editor; a tall tab (one with room for the program's
// card fields and 200 pixels below them) has it below the editor again.
TEST_F(PublicTabTest, ASmallWindowShowsEveryButtonWholeAndAPreviewOfTwoHundredPixels) {
    open_station();
    // Asks winfo for one measure of a widget as a number. The rootx values are screen coordinates,
    // so widgets with different parents can be compared directly.
    const auto number = [&](const std::string& path, const char* what) {
        return interp_.call({"winfo", what, path}).to_int();
    };
    const std::vector<const char*> buttons = {"select_visible", "clear_visible", "station",   "save",
                                              "choose_folder",  "open_folder",   "generate",  "test_upload",
                                              "upload_password"};
    // Two short windows, the second also narrow, then a tall one. All three sizes go through the
    // same window in turn, so the last step also proves that the layout changes back once there is
    // room.
    for (const char* geometry : {"1010x412", "800x412", "1200x900"}) {
        SCOPED_TRACE(geometry);
        interp_.call({"wm", "geometry", ".", geometry});
        const std::string size = geometry;
        // The width is the part before the "x": "1010x412" gives 1010. The wait below needs it,
        // since measures taken before the window has the new width would describe the previous
        // size.
        const std::int64_t width = std::stoi(size.substr(0, size.find('x')));
        ASSERT_TRUE(settle([&] { return number(".", "width") == width; }));
        for (int i = 0; i < 3; ++i) interp_.update();  // the rows and panes as the new size lays them out
        const std::string bar = ".tab.content.toolbar";
        for (const char* name : buttons) {
            const std::string button = toolbar(name);
            EXPECT_TRUE(interp_.call({"winfo", "viewable", button}).to_bool()) << name;
            EXPECT_GE(number(button, "width"), number(button, "reqwidth")) << name;
            EXPECT_GE(number(button, "rootx"), number(bar, "rootx")) << name;
            // The right edge is held against the toolbar rather than the window, so a button cut
            // off by its own parent is noticed as well.
            EXPECT_LE(number(button, "rootx") + number(button, "width"), number(bar, "rootx") + number(bar, "width"))
                << name;
        }
        const std::string preview = ".tab.content.panes.right.preview";
        EXPECT_TRUE(interp_.call({"winfo", "viewable", preview}).to_bool());
        EXPECT_GE(number(preview, "height"), 200);
        EXPECT_GE(number(preview, "width"), 200);
        // True for both sizes that are 412 high and false for 1200x900. The line after it shows
        // what else gives way in a short window: the instruction is on screen only in the tall
        // one.
        EXPECT_EQ(tab_->preview_beside_editor(), size.ends_with("x412"));
        EXPECT_EQ(interp_.call({"winfo", "ismapped", ".tab.content.instruction"}).to_bool(), size == "1200x900");
    }
}

TEST_F(PublicTabTest, RowsInCandidateOrderWithGroupsAndFirstSuggestedRowInTheEditor) {
    // The selection has to be on disk before the tab is opened for its entry to be in the rows
    // from the start. The entry does not mention "enabled", and the row is expected to be ticked
    // all the same.
    dir_.write("public_calendar.json", selection_file(R"(
        {"event_id": "e", "public_name": "Evening Live", "description": "Talk and music", "color": "#224466"})"));
    PublicCalendarTab& tab = open_station();
    ASSERT_EQ(tab.rows().size(), 4u);
    choose_view("All Events");
    EXPECT_EQ(visible(), (std::vector<std::string>{"Evening  [Shows]", "Morning", "News  [Info]", "Talk  [Info]"}));
    choose_view("Suggested Programs");
    // News starts every hour around the clock, Talk only once.
    EXPECT_EQ(visible(), (std::vector<std::string>{"Evening  [Shows]", "Morning"}));

    ASSERT_EQ(tab.current_row(), &row("Evening"));
    EXPECT_EQ(tab.editor_name_var().get(), "Evening Live");
    EXPECT_EQ(description_box(), "Talk and music");
    EXPECT_EQ(tab.editor_color_var().get(), "#224466");
    EXPECT_EQ(cget(tab.editor_color_button().path(), "-text"), "#224466");
    EXPECT_EQ(cget(tab.editor_color_button().path(), "-state"), "normal");
    EXPECT_TRUE(row("Evening").selected_var.get());
    EXPECT_FALSE(row("Morning").selected_var.get());
    // Without a saved entry the public name starts out as the event's own name.
    EXPECT_EQ(row("Morning").public_name, "Morning");
    EXPECT_EQ(row("Morning").color, "#4EA3FF");  // no entry: the default colour
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(PublicTabTest, HostileTextsKeepEveryWidgetWithinTheWindowSystemsLimit) {
    // A scheduler event named with 10,000 characters, a selection holding a
    // public name of 3,000 and a description of 5,000 lines, and more
    // programs than the preview has room for, all selected.
    const std::string long_event(10000, 'E');
    // The closing Z marks the true end of the name. A shortened text therefore ends in a P, which
    // is what the search for "P…|" in the card relies on further down.
    const std::string long_name = std::string(2999, 'P') + "Z";
    std::string long_description;
    for (int i = 0; i < 5000; ++i) long_description += "line\n";
    EventList events{named_event("long", long_event, std::string(3000, 'G'))};
    RunTimeList runtimes;
    // Two hourly starts are enough to make the event a suggestion, which it must be to stand in
    // the editor when the tab opens.
    add_hourly(runtimes, events.front(), on(0, 6), 2);
    nlohmann::json programs = nlohmann::json::array();
    programs.push_back({{"event_id", "p0"}, {"public_name", long_name}, {"description", long_description}});
    for (int i = 0; i < 600; ++i) {
        const std::string id = "p" + std::to_string(i);
        events.push_back(named_event(id, "Program " + std::to_string(i)));
        // Spreads the programs over the week with start hours from 0 to 21, so that two hours
        // always end by 23:00 and no run crosses midnight. For i = 43 the day is 43 % 7 = 1,
        // Tuesday, and the hour 43 % 22 = 21, giving 21:00 to 23:00.
        add_hourly(runtimes, events.back(), on(i % 7, i % 22), 2);
        // Program 0 has its entry already, the one with the oversized texts; the condition keeps a
        // second "p0" out of the file.
        if (i > 0) programs.push_back({{"event_id", id}, {"public_name", "Program " + std::to_string(i)}});
    }
    dir_.write("public_calendar.json", nlohmann::json{{"programs", programs}}.dump());
    PublicCalendarTab& tab = open(events, runtimes);
    // The event, first of the suggested rows, is in the editor with the
    // whole of its name (until it is stored as the public name, cut to 200
    // characters).
    ASSERT_EQ(tab.current_row(), &row(long_event));
    // Compared inside EXPECT_TRUE, so a failure reports a plain false instead of printing
    // thousands of characters. The other long texts in this test are compared the same way.
    EXPECT_TRUE(text({tab.editor_name_entry().path(), "get"}) == long_event);
    choose_view("All Events");
    interp_.update();

    // Measured only after All Events was chosen and the pending layout ran, so that the list is
    // filled from all 601 events. The names of the widest and tallest widget are printed on
    // failure and show where to look.
    const testing::WidgetExtent extent = testing::largest_widget(interp_, ".");
    EXPECT_LE(extent.width, testing::kLargestWindow) << extent.widest;
    EXPECT_LE(extent.height, testing::kLargestWindow) << extent.tallest;

    // The event's button shows the beginning of its name and "…".
    const std::string shown = cget(row(long_event).button.path(), "-text");
    EXPECT_TRUE(shown.ends_with("\u2026")) << shown.size();
    // The ellipsis takes three bytes in UTF-8, and size() counts bytes, so taking off three leaves
    // just the part that must be the beginning of the name.
    EXPECT_TRUE(long_event.starts_with(shown.substr(0, shown.size() - 3)));
    tab.editor().apply_editor();
    EXPECT_TRUE(row(long_event).public_name == long_event.substr(0, 200));

    // The public name was cut to 200 characters as the file was read, the
    // card shows its beginning and "…", the editor all of the name kept.
    EXPECT_EQ(row("Program 0").public_name, long_name.substr(0, 200));
    EXPECT_NE(warnings_.str().find("entry \"p0\": public name cut to 200 characters, description cut to 2000 "
                                   "characters"),
              std::string::npos)
        << warnings_.str();
    click("Program 0");
    EXPECT_TRUE(text({tab.editor_name_entry().path(), "get"}) == long_name.substr(0, 200));
    // Each line is five characters long, so the cut at 2000 falls exactly after the 400th line
    // break. That last break is not in the text read back from the box, which leaves 1999
    // characters.
    EXPECT_TRUE(description_box() == long_description.substr(0, 2000 - 1));
    const std::vector<std::string> cards = preview();
    ASSERT_FALSE(cards.empty());
    // A card is listed as times, public name and description with bars between them, so "|PPP"
    // finds the card whose name begins with the long run of P.
    const auto card = std::find_if(cards.begin(), cards.end(), [](const std::string& line) {
        return line.find("|PPP") != std::string::npos;
    });
    ASSERT_NE(card, cards.end());
    EXPECT_NE(card->find("P\u2026|"), std::string::npos) << *card;
    EXPECT_NE(card->find("line\nline\u2026"), std::string::npos) << *card;  // the description's first lines
    // The programs beyond the preview's room are counted on its last line.
    EXPECT_EQ(cards.back().rfind("more \u2026and ", 0), 0u) << cards.back();
    EXPECT_TRUE(cards.back().ends_with(" more programs")) << cards.back();
}

TEST_F(PublicTabTest, ThemeColoursTheListAndTheDescriptionBox) {
    PublicCalendarTab& tab = open_station();
    // Goes through the whole table on one open tab, so each theme has to replace the colours of
    // the one before it. The preview canvas is the exception: its dark background stays the same
    // under every theme.
    for (const ThemeEntry& entry : THEMES) {
        tab.apply_theme(entry.theme);
        const Theme& t = entry.theme;
        EXPECT_EQ(cget(tab.canvas().path(), "-background"), t.background);
        const std::map<std::string, std::string_view> box = {
            {"-background", t.input},          {"-foreground", t.text},         {"-insertbackground", t.text},
            {"-selectbackground", t.selection}, {"-selectforeground", t.text},  {"-highlightbackground", t.border},
            {"-highlightcolor", t.accent}};
        for (const auto& [option, value] : box) EXPECT_EQ(cget(tab.description_text().path(), option.c_str()), value);
        EXPECT_EQ(cget(tab.preview_canvas().path(), "-background"), "#111827");
    }
}

// ---- The tab in the main window, on the demo schedule

class DemoWindowTest : public ::testing::Test {
protected:
    // The members are ready before this body runs, so the temporary directory is already the
    // working directory when load_settings() is called, and the demo files must be copied before
    // that call. The clock is fixed at kNow, without which the week and dates expected in the
    // generated page would change with the day of the run.
    DemoWindowTest() {
        for (const char* file : {"Admin.sdl", "settings.json", "public_calendar.json"})
            fs::copy_file(fs::path(TALLOMAR_SOURCE_DIR) / "demo" / file, dir_.path() / file);
        settings_ = load_settings();
        controller_ = std::make_unique<SchedulerController>(Database(settings_.admin_sdl).load_events(),
                                                            testing::fixed_clock(kNow), report_, warnings_);
        // The options carry addresses of the fixture's own recorders. Tests read dialogs, opened
        // targets and errors from these members after acting on the window.
        const WindowOptions options{&dialogs_, &errors_, testing::fixed_clock(kNow), &opener_, &report_, &warnings_};
        store_ = std::make_unique<SettingsStore>(settings_);
        window_ = std::make_unique<MainWindow>(*controller_, controller_->refresh(), *store_, options);
        window_->interpreter().update();
    }
    std::string text(std::initializer_list<Obj> words) { return window_->interpreter().call(words).text(); }

    // The order of declaration matters. cwd_ is built from dir_, and destruction runs backwards,
    // so the window goes first, before the controller, the store, the recorders and the streams it
    // was given by reference or address.
    TempDir dir_;
    ScopedWorkingDirectory cwd_{dir_.path()};
    std::ostringstream report_, warnings_, errors_;
    tk::RecordingDialogs dialogs_;
    RecordingOpener opener_;
    Settings settings_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<SchedulerController> controller_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(DemoWindowTest, TickAProgramAndGenerateTheWebsite) {
    PublicCalendarTab& tab = window_->public_calendar();
    EXPECT_EQ(tab.content().path(), ".notebook.public.content");
    // The rows get their widgets once the list is first on screen, and then
    // only the rows on show.
    EXPECT_EQ(text({"winfo", "children", tab.canvas().path()}), "");
    text({".notebook", "select", ".notebook.public"});
    window_->interpreter().update();
    std::size_t shown = 0;
    // A row not in the current view has a negative list_place and must have no widget yet,
    // although its path can already be asked for. The two checks on the count after the loop make
    // sure that both kinds of row occurred.
    for (const auto& row : tab.rows()) {
        EXPECT_EQ(text({"winfo", "exists", row->button.path()}), row->list_place >= 0 ? "1" : "0") << row->internal_name;
        shown += row->list_place >= 0;
    }
    EXPECT_GT(shown, 0u);
    EXPECT_LT(shown, tab.rows().size());
    // The saved, enabled programs are ticked; Afternoon Acoustic's entry is disabled.
    const CandidateRow* acoustic = nullptr;
    for (const auto& row : tab.rows())
        if (row->internal_name == "Afternoon Acoustic") acoustic = row.get();
    ASSERT_NE(acoustic, nullptr);
    EXPECT_FALSE(acoustic->selected_var.get());
    EXPECT_GE(acoustic->list_place, 0);  // suggested: its starts at 10:05 and 11:05 form a chain

    // Setting the variable changes the text of the box but does not raise the event that a user's
    // choice raises, so the event is generated by hand on the next line.
    text({"set", tab.view_var().name(), "All Events"});
    text({"event", "generate", ".notebook.public.content.toolbar.view", "<<ComboboxSelected>>"});
    text({acoustic->frame.path() + ".check", "invoke"});
    text({".notebook.public.content.toolbar.generate", "invoke"});

    const fs::path page = dir_.path() / "export" / "index.html";
    ASSERT_TRUE(fs::exists(page)) << errors_.str();
    const std::string html = testing::read_bytes(page);
    EXPECT_NE(html.find("<div class=\"week-label\">Jan 6 – Jan 12, 2025</div>"), std::string::npos);
    // The starts at 10:05 and 11:05 come out as a single program, ending an hour after the last
    // start: 10:05 to 12:05.
    EXPECT_NE(html.find("{\"event_id\": \"208\", \"title\": \"Afternoon Acoustic\", \"description\": \"\", "
                        "\"color\": \"#A04000\", \"start\": \"2025-01-11T10:05:00\", \"end\": \"2025-01-11T12:05:00\", "
                        "\"day\": \"Saturday\", \"start_time\": \"10:05\", \"end_time\": \"12:05\"}"),
              std::string::npos);
    EXPECT_NE(html.find("\"title\": \"Night Jazz\""), std::string::npos);
    // The expected address is built from the canonical path, with symbolic links resolved, as a
    // temporary directory may be reached through one.
    EXPECT_EQ(opener_.targets, std::vector<std::string>{file_url(fs::canonical(page))});
    EXPECT_EQ(dialogs_.calls.back().title, "Generate Website");
    EXPECT_EQ(dialogs_.calls.back().kind, "info");
    EXPECT_NE(dir_.read("public_calendar.json").find("\"event_id\": \"208\""), std::string::npos);
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(DemoWindowTest, ThemeSwitchesReachTheTab) {
    const PublicCalendarTab& tab = window_->public_calendar();
    EXPECT_EQ(text({tab.canvas().path(), "cget", "-background"}), get_theme("radio_zelmora").background);
    // Menu entries are counted from 0, so this picks the second theme. Going through the menu
    // tests the whole way from the main window to the tab, where the fixture test calls
    // apply_theme directly.
    text({".menubar.view.theme", "invoke", 1});
    EXPECT_EQ(text({tab.canvas().path(), "cget", "-background"}), get_theme("coastal_light").background);
    EXPECT_EQ(text({tab.description_text().path(), "cget", "-background"}), get_theme("coastal_light").input);
}

TEST_F(DemoWindowTest, WheelDoesNothingWhileAnotherTabIsOnShow) {
    PublicCalendarTab& tab = window_->public_calendar();
    text({".notebook", "select", ".notebook.public"});
    text({"set", tab.view_var().name(), "All Events"});
    text({"event", "generate", ".notebook.public.content.toolbar.view", "<<ComboboxSelected>>"});
    window_->interpreter().update();
    // Button 5 is how X11 reports a wheel turn downwards. The event goes to the main window
    // itself, since the list is meant to scroll wherever in the window the pointer is.
    EXPECT_TRUE(send_pointer_when_viewable(window_->interpreter(), ".", {"<ButtonPress>"}, {"-button", 5}));
    const std::string scrolled = text({tab.canvas().path(), "canvasy", 0});
    // Without this check the comparison at the end would also hold for a list that cannot scroll
    // at all.
    EXPECT_NE(scrolled, "0.0");
    text({".notebook", "select", ".notebook.events"});
    window_->interpreter().update();
    // Both forms of a downward turn are sent, the X11 button and the wheel event, because each
    // could reach the hidden list by a binding of its own.
    EXPECT_TRUE(send_pointer_when_viewable(window_->interpreter(), ".", {"<ButtonPress>"}, {"-button", 5}));
    EXPECT_TRUE(send_pointer_when_viewable(window_->interpreter(), ".", {"<MouseWheel>"}, {"-delta", -120}));
    EXPECT_EQ(text({tab.canvas().path(), "canvasy", 0}), scrolled);
    EXPECT_EQ(errors_.str(), "");
}

}  // namespace
}  // namespace tallomar::testing
