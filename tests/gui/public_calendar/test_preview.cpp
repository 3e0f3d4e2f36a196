// The live preview of the Public Calendar tab: day headings and cards with
// their times, fonts and colours, reuse when ticks change, the empty preview.
#include "gui/public_calendar/preview.h"

#include <gtest/gtest.h>

#include "gui/public_calendar/public_tab_fixture.h"
#include "schedule/schedule_engine.h"
#include "support/user_input.h"

namespace tallomar::testing {
namespace {

// Checks what the live preview draws for a given selection, set of run times and settings, by
// reading the widgets back from a real Tk interpreter. Tests that need programs already ticked
// write public_calendar.json first, into the fixture's temporary working directory, and then open
// the tab. The order matters: open() builds a new settings store from settings_ and captures
// host_zone_ by value, so both have to be set before it. Later changes go through store_->save()
// or through widgets, as a user's would. Results come back as text lines from preview(), or as
// single options through cget() and info().
class PreviewTest : public PublicTabFixture {};

TEST_F(PreviewTest, PreviewDaysCardsAndTimeLines) {
    // The programs listed here start out ticked, which is why the ticks further down take them
    // away first. "absent" is listed as well but gets no run times below, so it must leave neither
    // a heading nor a card.
    dir_.write("public_calendar.json", selection_file(R"(
        {"event_id": "night", "public_name": "Night", "description": "Till six", "color": "#8C8C8C"},
        {"event_id": "late", "public_name": "Late", "color": "#8B8B8B"},
        {"event_id": "single", "public_name": "Single", "color": ""},
        {"event_id": "absent", "public_name": "Absent"})"));
    const EventPtr night = named_event("night", "Night internal");
    const EventPtr late = named_event("late", "Late internal");
    const EventPtr single = named_event("single", "Single internal");
    RunTimeList runtimes;
    // Eight hourly starts, 22:00 to 05:00, join into one card, and the last start's hour ends it
    // at 06:00. The card stands under the day it starts on, so Night is not repeated under
    // Tuesday.
    add_hourly(runtimes, night, on(0, 22), 8);  // Monday 22:00 to Tuesday 06:00
    add_hourly(runtimes, late, on(3, 20), 4);   // Thursday 20:00 to Friday 00:00
    // A lone start gets an hour on its card: 14:00 gives 14:00 – 15:00.
    add_runs(runtimes, single, {on(1, 14)});
    open({night, late, single, named_event("absent", "Absent internal")}, std::move(runtimes));
    // Days without a start get no heading: Wednesday is skipped, and so is Friday, which Late only
    // touches at 00:00. Programs without a description show "-", the mark preview() writes when
    // the card has a strip instead.
    EXPECT_EQ(preview(), (std::vector<std::string>{
                             "heading Monday",
                             "card 22:00 – 06:00|Night|Till six",
                             "heading Tuesday",
                             "card 14:00 – 15:00|Single|-",
                             "heading Thursday",
                             "card 20:00 – 00:00|Late|-",
                         }));

    // Fonts, colours and places of headings, cards and their lines.
    const std::string frame = tab_->preview_frame().path();
    const std::string heading = frame + ".day0";
    EXPECT_EQ(cget(heading, "-font"), "{Segoe UI} 15 bold");
    EXPECT_EQ(cget(heading, "-foreground"), "white");
    EXPECT_EQ(cget(heading, "-background"), "#111827");
    EXPECT_EQ(cget(heading, "-anchor"), "w");
    // Tk reports uneven padding as two numbers, here 12 pixels above and 6 below; equal padding
    // comes back as a single number, as for the cards.
    EXPECT_EQ(info({"pack", "info", heading})["-pady"], "12 6");
    struct Card {
        std::string path;
        const char* background;
        const char* foreground;
    };
    // Cards are numbered through the whole preview, not per day: Night on Monday is card0, Single
    // on Tuesday card1, Late on Thursday card2. The two greys sit on either side of the switch in
    // text colour: 8C in each channel is brightness 140 and gets black, 8B is 139 and gets white.
    const std::vector<Card> cards = {{frame + ".card0", "#8C8C8C", "#000000"},
                                     {frame + ".card1", "#4EA3FF", "#000000"},  // an empty colour
                                     {frame + ".card2", "#8B8B8B", "#FFFFFF"}};
    for (const Card& card : cards) {
        EXPECT_EQ(cget(card.path, "-background"), card.background) << card.path;
        EXPECT_EQ(cget(card.path, "-relief"), "solid");
        EXPECT_EQ(cget(card.path, "-borderwidth"), "1");
        EXPECT_EQ(info({"pack", "info", card.path})["-padx"], "12");
        EXPECT_EQ(info({"pack", "info", card.path})["-pady"], "4");
        for (const char* line : {".time", ".name"}) {
            EXPECT_EQ(cget(card.path + line, "-background"), card.background) << card.path << line;
            EXPECT_EQ(cget(card.path + line, "-foreground"), card.foreground) << card.path << line;
            EXPECT_EQ(cget(card.path + line, "-anchor"), "w");
        }
    }
    EXPECT_EQ(cget(frame + ".card0.time", "-font"), "{Segoe UI} 9");
    EXPECT_EQ(info({"pack", "info", frame + ".card0.time"})["-pady"], "8 2");
    EXPECT_EQ(cget(frame + ".card0.name", "-font"), "{Segoe UI} 12 bold");
    EXPECT_EQ(cget(frame + ".card0.description", "-wraplength"), "500");
    EXPECT_EQ(cget(frame + ".card0.description", "-justify"), "left");
    EXPECT_EQ(cget(frame + ".card0.description", "-foreground"), "#000000");
    EXPECT_EQ(info({"pack", "info", frame + ".card0.description"})["-pady"], "0 8");
    // Single has no description, so its card carries a strip in the card's own colour. preview()
    // expects a card to have exactly one of the two.
    EXPECT_EQ(cget(frame + ".card1.strip", "-height"), "6");
    EXPECT_EQ(cget(frame + ".card1.strip", "-background"), "#4EA3FF");

    // Unticking and ticking again, in any order, gives the same preview.
    const std::vector<std::string> full = preview();
    // invoke flips a check box, so the first loop unticks and the second ticks again. "absent"
    // stays ticked throughout, yet the empty text appears, because a ticked program without run
    // times adds nothing to show. Ticking in another order must still give the cards in order of
    // time.
    for (const char* name : {"Night internal", "Single internal", "Late internal"}) tick(name);
    EXPECT_EQ(preview(), std::vector<std::string>{kEmptyPreview});
    for (const char* name : {"Single internal", "Late internal", "Night internal"}) tick(name);
    EXPECT_EQ(preview(), full);
    // Tuesday's heading has to go together with its only card, while the days around it stay as
    // they are.
    tick("Single internal");
    EXPECT_EQ(preview(), (std::vector<std::string>{"heading Monday", "card 22:00 – 06:00|Night|Till six",
                                                   "heading Thursday", "card 20:00 – 00:00|Late|-"}));
    tick("Single internal");
    EXPECT_EQ(preview(), full);
}

// The line above the cards names the station as the window's settings do,
// the computer's zone while they set none.
TEST_F(PreviewTest, TheStationLineNamesTheStationAndItsTimeZoneFromTheSettings) {
    // An unset field falls back: the name and tagline to the built-in ones, the zone to the
    // computer's. With no zone from the computer either, the third case still names Europe/Sofia.
    // In the fourth, the zone in the settings wins over the computer's, and the brackets, braces
    // and dollar sign, which mean something in Tcl, must reach the label unchanged.
    const struct {
        std::optional<std::string> name, tagline, zone;
        std::optional<std::string> host;
        std::string title;
    } cases[] = {
        {{}, {}, {}, "Europe/Sofia",
         "Radio Zelmora \u2013 Your Station Around the Clock \u00b7 All times shown in Europe/Sofia"},
        {{}, {}, {}, "America/New_York",
         "Radio Zelmora \u2013 Your Station Around the Clock \u00b7 All times shown in America/New_York"},
        {{}, {}, std::string(""), std::nullopt,
         "Radio Zelmora \u2013 Your Station Around the Clock \u00b7 All times shown in Europe/Sofia"},
        {"WKRP [Cincinnati] $x", "Turkeys {away}", "America/Chicago", "Europe/London",
         "WKRP [Cincinnati] $x \u2013 Turkeys {away} \u00b7 All times shown in America/Chicago"},
        {"CKLN", "", "America/Toronto", "America/Toronto", "CKLN \u00b7 All times shown in America/Toronto"},
    };
    // Each case needs a fresh tab, since the computer's zone is captured when the tab opens.
    // close_tab() at the end frees the widget path .tab.content for the next one.
    for (const auto& c : cases) {
        settings_.station_name = c.name;
        settings_.station_tagline = c.tagline;
        settings_.time_zone = c.zone;
        host_zone_ = c.host;
        open_station();
        EXPECT_EQ(cget(".tab.content.panes.right.preview", "-text"), "Live Preview");
        EXPECT_EQ(cget(".tab.content.panes.right.preview.station", "-text"), c.title);
        // A change saved in the settings shows at once.
        store_->save([](Settings& settings) { settings.station_name = "Other"; });
        // No event loop runs between the save and this check, so the label has to be updated
        // within save() itself. The space after the name keeps a longer name from matching.
        EXPECT_TRUE(cget(".tab.content.panes.right.preview.station", "-text").starts_with("Other "));
        close_tab();
    }
}

// The preview shows the page's blocks (page_blocks): a program of Sunday
// night ends where the Monday after ends it, at 04:00, not at 24:00, and one
// around the clock, which the page leaves out, is left out here too.
TEST_F(PreviewTest, ThePreviewShowsThePagesBlocks) {
    dir_.write("public_calendar.json", selection_file(R"(
        {"event_id": "night", "public_name": "Night"},
        {"event_id": "r", "public_name": "Rotation"})"));
    // Night needs real hours in its event because the engine below works out its starts from them.
    // Hours 22, 23, 0, 1, 2 and 3 form one stretch across midnight, from 22:00 to 04:00.
    const EventPtr night = share(hourly_event("night", hours_mask({0, 1, 2, 3, 22, 23})));
    const EventPtr rotation = named_event("r", "Rotation");
    std::ostringstream discard;
    RunTimeList runtimes = ScheduleEngine(fixed_clock(kNow), discard).generate({night});
    // 24 * 7 gives 168 starts, one for every hour of the week, which makes Rotation a program
    // around the clock. It is ticked and has run times, so its absence from the preview comes from
    // the page's rule and not from missing data.
    add_hourly(runtimes, rotation, on(0, 0), 24 * 7);
    open({night, rotation}, runtimes);
    // The week opens in the middle of a stretch: Monday's hours 0 to 3 have nothing before them in
    // the week and make a card of their own. Monday therefore holds two cards, and the loop adds
    // no second heading for day 0.
    std::vector<std::string> expected = {"heading Monday", "card 00:00 \u2013 04:00|Night|-"};
    for (int day = 0; day < 7; ++day) {
        if (day > 0) expected.push_back("heading " + english_day_name(day));
        expected.push_back("card 22:00 \u2013 04:00|Night|-");
    }
    EXPECT_EQ(preview(), expected);
}

// The preview speaks the page's language and reads its clock, and follows
// both as they are saved in the settings.
TEST_F(PreviewTest, ThePreviewSpeaksThePagesLanguageAndReadsItsClock) {
    dir_.write("public_calendar.json", selection_file(R"({"event_id": "night", "public_name": "Night"},
        {"event_id": "noon", "public_name": "Noon"})"));
    const EventPtr night = named_event("night", "Night internal");
    const EventPtr noon = named_event("noon", "Noon internal");
    RunTimeList runtimes;
    add_hourly(runtimes, night, on(0, 22), 8);  // Monday 22:00 to Tuesday 06:00
    add_runs(runtimes, noon, {on(2, 12, 5)});
    settings_.page_language = "bg";
    settings_.time_format = "12h";
    host_zone_ = "Europe/Sofia";
    open({night, noon}, std::move(runtimes));
    const std::string station = ".tab.content.panes.right.preview.station";
    // Day names and clock times change with the settings, program names do not. 22:00 reads as
    // 10:00 with the Bulgarian words for afternoon, and 13:05, the end of the single start at
    // 12:05, as 1:05.
    EXPECT_EQ(preview(), (std::vector<std::string>{"heading Понеделник", "card 10:00 ч. сл.об. – 6:00 ч. пр.об.|Night|-",
                                                   "heading Сряда", "card 12:05 ч. сл.об. – 1:05 ч. сл.об.|Noon|-"}));
    // Only the words about the time zone are translated; the station's name and the default
    // tagline stay as they are.
    EXPECT_EQ(cget(station, "-text"),
              "Radio Zelmora \u2013 Your Station Around the Clock \u00b7 Всички часове са в часовата зона Europe/Sofia");
    // The two settings are independent of each other. An unset language gives English even with a
    // 12-hour clock, and an unset time format gives the 24-hour clock.
    const struct {
        std::optional<std::string> language, time_format;
        std::vector<std::string> preview;
        std::string zone_words;
    } cases[] = {
        {std::nullopt, "12h", {"heading Monday", "card 10:00 PM – 6:00 AM|Night|-", "heading Wednesday",
                               "card 12:05 PM – 1:05 PM|Noon|-"}, "All times shown in"},
        {"en", std::nullopt, {"heading Monday", "card 22:00 – 06:00|Night|-", "heading Wednesday",
                              "card 12:05 – 13:05|Noon|-"}, "All times shown in"},
        {"bg", "24h", {"heading Понеделник", "card 22:00 – 06:00|Night|-", "heading Сряда",
                       "card 12:05 – 13:05|Noon|-"}, "Всички часове са в часовата зона"},
    };
    // The same tab stays open through all cases, so each one also checks the change from the one
    // before, and that save() redraws the preview without the event loop running.
    for (const auto& c : cases) {
        store_->save([&](Settings& settings) {
            settings.page_language = c.language;
            settings.time_format = c.time_format;
        });
        EXPECT_EQ(preview(), c.preview);
        EXPECT_NE(cget(station, "-text").find(c.zone_words + " Europe/Sofia"), std::string::npos) << cget(station, "-text");
    }
}

// The wheel over the preview scrolls the preview, and not the program list;
// elsewhere it scrolls the list.  <MouseWheel> as Windows and macOS report
// it, buttons 4 and 5 as X11 does.
TEST_F(PreviewTest, TheWheelOverThePreviewScrollsThePreview) {
    std::string entries;
    EventList events;
    RunTimeList runtimes;
    // Forty programs make both the list and the preview taller than their panes, without which
    // nothing could scroll. Program i starts on day i % 7 at hour 2 * (i / 7): the first on Monday
    // 00:00, the last, i = 39, on Friday 10:00. Counting from 10 keeps all the numbers at two
    // digits.
    for (int i = 0; i < 40; ++i) {
        const std::string id = "e" + std::to_string(10 + i);
        events.push_back(named_event(id, "Event " + std::to_string(10 + i)));
        // One start every other hour: a card each.
        add_runs(runtimes, events.back(), {on(i % 7, 2 * (i / 7))});
        entries += std::string(i ? ", " : "") + R"({"event_id": ")" + id + R"(", "public_name": "Show )" + id + R"("})";
    }
    dir_.write("public_calendar.json", selection_file(entries));
    PublicCalendarTab& tab = open(events, std::move(runtimes));
    choose_view("All Events");
    // Lets Tk finish the layout after the change of view, before any scroll position is read.
    interp_.update();
    const std::string preview = tab.preview_canvas().path();
    const std::string list = tab.canvas().path();
    // The canvas coordinate at the top edge of the window: 0 while unscrolled, larger the further
    // down it is.
    const auto top = [&](const std::string& canvas) { return interp_.call({canvas, "canvasy", 0}).to_double(); };
    // The pointer 20 pixels into the widget, where the window system has it.
    const auto turn = [&](const std::string& over, const std::string& sequence, std::vector<tk::Obj> options) {
        options.insert(options.end(), {"-x", 20, "-y", 20});
        EXPECT_TRUE(send_pointer_when_viewable(interp_, over, {sequence}, options));
    };
    ASSERT_EQ(top(preview), 0.0);
    turn(preview, "<MouseWheel>", {"-delta", -120});
    const double notch = top(preview);
    EXPECT_GT(notch, 0.0);
    EXPECT_EQ(top(list), 0.0);
    // Over a card, a button 5 is a notch down, a button 4 one up.
    turn(first_card() + ".name", "<ButtonPress>", {"-button", 5});
    // The event goes to the name label inside a card, not to the canvas. Tk does not pass events
    // on to parent widgets, so scrolling here shows that the wheel is handled over the cards' own
    // parts too.
    EXPECT_GT(top(preview), notch);
    EXPECT_EQ(top(list), 0.0);
    turn(first_card() + ".name", "<ButtonPress>", {"-button", 4});
    turn(preview, "<MouseWheel>", {"-delta", 120});
    // Two notches went down, one of each kind of event, and two came back up, so the preview is at
    // its start again.
    EXPECT_EQ(top(preview), 0.0);
    // Over the list, the list.
    turn(list, "<MouseWheel>", {"-delta", -120});
    EXPECT_GT(top(list), 0.0);
    EXPECT_EQ(top(preview), 0.0);
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(PreviewTest, EmptyPreviewTextAndATickedEventWithoutRunTimes) {
    // The program is ticked but never runs, which has to look the same as having nothing selected.
    dir_.write("public_calendar.json", selection_file(R"({"event_id": "a", "public_name": "Absent"})"));
    open({named_event("a", "Absent")}, {});
    EXPECT_EQ(preview(), std::vector<std::string>{kEmptyPreview});
    const std::string label = tab_->preview_frame().path() + ".empty";
    EXPECT_EQ(cget(label, "-background"), "#111827");
    EXPECT_EQ(cget(label, "-foreground"), "#D1D5DB");
    EXPECT_EQ(cget(label, "-font"), "{Segoe UI} 12");
    EXPECT_EQ(cget(label, "-justify"), "center");
    EXPECT_EQ(info({"pack", "info", label})["-padx"], "20");
    EXPECT_EQ(info({"pack", "info", label})["-pady"], "30");
}

TEST_F(PreviewTest, UnreadableColoursArePaintedInTheDefaultColour) {
    dir_.write("public_calendar.json", selection_file(R"(
        {"event_id": "a", "public_name": "Named", "color": "red"},
        {"event_id": "b", "public_name": "Prefixed", "color": "x8B8B8B"})"));
    const EventPtr a = named_event("a", "A");
    const EventPtr b = named_event("b", "B");
    RunTimeList runtimes;
    add_hourly(runtimes, a, on(0, 6), 2);
    add_hourly(runtimes, b, on(0, 9), 2);
    PublicCalendarTab& tab = open({a, b}, std::move(runtimes));
    const std::string frame = tab.preview_frame().path();
    // Neither text can be painted as it stands, so both cards get the default background. The text
    // colour is still chosen from the stored value and not from the default, which has black text
    // in the first test.
    EXPECT_EQ(cget(frame + ".card0", "-background"), "#4EA3FF");
    EXPECT_EQ(cget(frame + ".card0.name", "-foreground"), "#FFFFFF");  // "red" cannot be read
    EXPECT_EQ(cget(frame + ".card1", "-background"), "#4EA3FF");
    EXPECT_EQ(cget(frame + ".card1.name", "-foreground"), "#FFFFFF");  // 8B8B8B read: brightness 139

    const std::string button = tab.editor_color_button().path();
    ASSERT_EQ(tab.current_row(), &row("A"));
    // The button goes on showing the stored text, so the user sees what the file holds, while its
    // background is the default colour. Its text colour is compared as "white" and the cards' as
    // "#FFFFFF", because cget returns the spelling that was set.
    EXPECT_EQ(cget(button, "-text"), "red");
    EXPECT_EQ(cget(button, "-background"), "#4EA3FF");
    EXPECT_EQ(cget(button, "-foreground"), "white");
    EXPECT_EQ(errors_.str(), "");
}

}  // namespace
}  // namespace tallomar::testing
