// Program entries, the week label, and generate() on files in a temporary folder.
#include "public/website_generator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <stb_image_write.h>

#include "public/program_pictures.h"
#include "schedule/scheduler_controller.h"
#include "source/database.h"
#include "support/platform_text.h"
#include "support/recording_opener.h"
#include "support/temp_dir.h"
#include "util/errors.h"
#include "util/file_io.h"

namespace tallomar {
namespace {

using testing::ScopedWorkingDirectory;
using testing::TempDir;

// Unlike the helper of the same name for the programme documents, this one has seconds and falls
// back to January 2025: at(6, 20) is Monday 6 January, 20:00.
DateTime at(int day, int hour, int minute = 0, int second = 0, int month = 1, int year = 2025) {
    return DateTime::of(year, month, day, hour, minute, second);
}

// Name and description are built from the id, as card() builds them too, so the same id on both
// sides gives matching texts.
PublicProgramBlock block(DateTime start, DateTime end, std::string id = "7") {
    return PublicProgramBlock{id, "Jazz " + id, "Smooth " + id, "#112233", start, end, 1};
}

// Entry of event "7" with its texts, written as the page carries it.
ProgramEntry card(const char* start, const char* end, const char* day, const char* start_time, const char* end_time,
                  std::string id = "7") {
    return ProgramEntry{id, "Jazz " + id, "Smooth " + id, "#112233", start, end, day, start_time, end_time};
}

// The week of Monday 6 January 2025 as the pages name it.
const PageWeek kWeek{DateTime::of(2025, 1, 6), "Jan 6 \u2013 Jan 12, 2025"};

// One case holds the blocks given, the entries expected in order, and the week label. The Monday
// needs setting only when the week is not that of 6 January 2025.
struct EntriesCase {
    const char* name;
    std::vector<PublicProgramBlock> blocks;
    std::vector<ProgramEntry> entries;
    std::string label;
    // The Monday that starts the week published.
    DateTime monday = at(6, 0);
};

class ProgramEntries : public ::testing::TestWithParam<EntriesCase> {};

TEST_P(ProgramEntries, FollowTheBlocksSplitAtMidnightAndGiveTheLabel) {
    const EntriesCase& c = GetParam();
    // The second argument is the first moment after the week. A block is split at midnight inside
    // the week, but at this boundary it keeps its real end, since the following Monday has no
    // column for a second half.
    EXPECT_EQ(PublicCalendarWebsiteGenerator::_program_entries(c.blocks, c.monday.add_days(7)), c.entries);
    EXPECT_EQ(PublicCalendarWebsiteGenerator::_week_label(c.blocks, c.monday), c.label);
}

// The cases fix the limits. Six in the morning to 23:59:59 is shown, while exactly 18 hours is
// hidden. A block of 59 seconds, one of no length and one that ends before it starts are hidden as
// well. An entry that ends at midnight says 24:00, so it does not look like the start of its own
// day. The label names the whole week from its Monday as soon as one block is visible, whatever
// days the blocks fall on.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ProgramEntries,
    ::testing::Values(
        EntriesCase{"SameDay",
                    {block(at(6, 20), at(6, 23))},
                    {card("2025-01-06T20:00:00", "2025-01-06T23:00:00", "Monday", "20:00", "23:00")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        EntriesCase{"CrossingMidnight",
                    {block(at(6, 22), at(7, 5))},
                    {card("2025-01-06T22:00:00", "2025-01-07T00:00:00", "Monday", "22:00", "24:00"),
                     card("2025-01-07T00:00:00", "2025-01-07T05:00:00", "Tuesday", "00:00", "05:00")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        EntriesCase{"EndingAtMidnight",
                    {block(at(6, 20), at(7, 0))},
                    {card("2025-01-06T20:00:00", "2025-01-07T00:00:00", "Monday", "20:00", "24:00")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        EntriesCase{"TwoEventsInBlockOrder",
                    {block(at(6, 20), at(6, 23), "1"), block(at(6, 22), at(7, 5), "2")},
                    {card("2025-01-06T20:00:00", "2025-01-06T23:00:00", "Monday", "20:00", "23:00", "1"),
                     card("2025-01-06T22:00:00", "2025-01-07T00:00:00", "Monday", "22:00", "24:00", "2"),
                     card("2025-01-07T00:00:00", "2025-01-07T05:00:00", "Tuesday", "00:00", "05:00", "2")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        // Nothing of the following week: the Sunday entry keeps the real end.
        EntriesCase{"SundayLateIntoNextMonday",
                    {block(at(12, 23, 30), at(13, 0, 30))},
                    {card("2025-01-12T23:30:00", "2025-01-13T00:30:00", "Sunday", "23:30", "00:30")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        EntriesCase{"SundayNightUntilFourNextMonday",
                    {block(at(12, 22, 5), at(13, 4, 5)), block(at(12, 23), at(13, 1), "8")},
                    {card("2025-01-12T22:05:00", "2025-01-13T04:05:00", "Sunday", "22:05", "04:05"),
                     card("2025-01-12T23:00:00", "2025-01-13T01:00:00", "Sunday", "23:00", "01:00", "8")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        // A Saturday night still gives its Sunday half.
        EntriesCase{"SaturdayNightIntoSunday",
                    {block(at(11, 22), at(12, 2))},
                    {card("2025-01-11T22:00:00", "2025-01-12T00:00:00", "Saturday", "22:00", "24:00"),
                     card("2025-01-12T00:00:00", "2025-01-12T02:00:00", "Sunday", "00:00", "02:00")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        EntriesCase{"WholeWeekEndingNextMonday",
                    {block(at(6, 9), at(6, 10)), block(at(12, 22), at(13, 0))},
                    {card("2025-01-06T09:00:00", "2025-01-06T10:00:00", "Monday", "09:00", "10:00"),
                     card("2025-01-12T22:00:00", "2025-01-13T00:00:00", "Sunday", "22:00", "24:00")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        EntriesCase{"AcrossNewYear",
                    {block(at(29, 20, 0, 0, 12, 2025), at(29, 21, 0, 0, 12, 2025)),
                     block(at(4, 18, 0, 0, 1, 2026), at(4, 19, 0, 0, 1, 2026))},
                    {card("2025-12-29T20:00:00", "2025-12-29T21:00:00", "Monday", "20:00", "21:00"),
                     card("2026-01-04T18:00:00", "2026-01-04T19:00:00", "Sunday", "18:00", "19:00")},
                    "Dec 29 \u2013 Jan 4, 2026",
                    at(29, 0, 0, 0, 12, 2025)},
        EntriesCase{"SecondsKeptInDateTimesNotInTimes",
                    {block(at(8, 20, 0, 30), at(8, 21, 5, 59))},
                    {card("2025-01-08T20:00:30", "2025-01-08T21:05:59", "Wednesday", "20:00", "21:05")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        EntriesCase{"LatestEndNeedNotBeTheLastBlock",
                    {block(at(7, 6), at(7, 23), "1"), block(at(7, 9), at(7, 10), "2")},
                    {card("2025-01-07T06:00:00", "2025-01-07T23:00:00", "Tuesday", "06:00", "23:00", "1"),
                     card("2025-01-07T09:00:00", "2025-01-07T10:00:00", "Tuesday", "09:00", "10:00", "2")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        EntriesCase{"SeventeenHoursShownEighteenNot",
                    {block(at(6, 6), at(6, 23), "1"), block(at(7, 6), at(8, 0), "2"), block(at(9, 6), at(9, 23, 59, 59), "3")},
                    {card("2025-01-06T06:00:00", "2025-01-06T23:00:00", "Monday", "06:00", "23:00", "1"),
                     card("2025-01-09T06:00:00", "2025-01-09T23:59:59", "Thursday", "06:00", "23:59", "3")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        EntriesCase{"HiddenBlocksAreLeftOut",
                    {block(at(6, 0), at(13, 0), "1"), block(at(8, 10), at(8, 11), "2"),
                     block(at(12, 23, 59, 30), at(13, 0, 0, 29), "3")},
                    {card("2025-01-08T10:00:00", "2025-01-08T11:00:00", "Wednesday", "10:00", "11:00", "2")},
                    "Jan 6 \u2013 Jan 12, 2025"},
        EntriesCase{"NothingVisible",
                    {block(at(6, 0), at(13, 0)), block(at(8, 6), at(9, 0)), block(at(8, 10), at(8, 10)),
                     block(at(8, 10), at(8, 9))},
                    {},
                    "No programs selected"},
        EntriesCase{"NoBlocks", {}, {}, "No programs selected"}),
    [](const ::testing::TestParamInfo<EntriesCase>& info) { return std::string(info.param.name); });

using testing::RecordingOpener;

// One event started Monday 22:00 and 23:00 and Tuesday 00:00 to 04:00 (a block
// across midnight), one every full hour around the clock (never shown), and a
// third started Sunday 23:30 that nobody selected.
constexpr const char* kSchedule = R"([event1]
ID=night
TaskName=Night Jazz internal
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000000000000000011
Minutes=0
TimeType=1
[event2]
ID=night
TaskName=Night Jazz internal
EnabledEvent=1
UseDaysOfWeek=1
Days=0010000
Hours=111110000000000000000000
Minutes=0
TimeType=1
[event3]
ID=always
TaskName=Rotation
EnabledEvent=1
UseDaysOfWeek=1
Days=1111111
Hours=111111111111111111111111
Minutes=0
TimeType=1
[event4]
ID=late
TaskName=Late
EnabledEvent=1
UseDaysOfWeek=1
Days=1000000
Hours=000000000000000000000001
Minutes=30
TimeType=1
)";

// The closing script tag in the name and the & in the description show how each output escapes
// texts. "late" is in the schedule but not here, so it must not be published; "always" is here but
// airs around the clock and is hidden.
constexpr const char* kSelection = R"({"version": 1, "programs": [
  {"event_id": "night", "public_name": "Нощен джаз </script>", "description": "Cool & calm", "color": "#224466"},
  {"event_id": "always", "public_name": "Rotation"}
]})";

// The station of the fixture's settings on a computer in Sofia.
const StationTexts kStation{"Radio Zelmora", "Tagline", "Europe/Sofia"};

// Each test runs with a temporary folder as its working directory, so relative names such as
// "site" and "Admin.sdl" lie inside it. The constructor writes a complete set of input files; a
// test overwrites the one it is about and then calls generate(), which reads them afresh.
class Generate : public ::testing::Test {
public:
    Generate() : cwd_(dir.path()) {
        // The seven digits of Days begin with Sunday and the 24 of Hours with midnight. 0100000
        // with ones in the last two hours therefore means Monday 22:00 and 23:00.
        dir.write("Admin.sdl", kSchedule);
        dir.write("public_calendar.json", kSelection);
        write_settings("site");
    }

    // The arguments are put between JSON quotes as they are, so they must not contain quotes or
    // backslashes. No station name is written, which is why the pages carry the default one.
    void write_settings(const std::string& export_directory, const std::string& admin_sdl = "Admin.sdl") {
        dir.write("settings.json", "{\"admin_sdl\": \"" + admin_sdl + "\", \"export_directory\": \"" +
                                       export_directory + "\", \"station_tagline\": \"Tagline\"}");
    }

    // The clock is fixed, so the week published does not depend on the day the test runs. The
    // result points at the fixture's streams and opener and must not outlive the fixture.
    GeneratorSurroundings surroundings(DateTime now) {
        GeneratorSurroundings around{[now] { return now; }, &report, &warnings, &opener,
                                     [] { return DateTime::of(2025, 1, 8, 10, 0, 1); }};
        // The zone is read when the generator asks, through this, so a test may change host_zone
        // after the surroundings were made.
        around.host_time_zone = [this] { return host_zone; };
        return around;
    }

    // The default moment is Wednesday noon in the week of 6 January 2025, the week kWeek names.
    PublicCalendarWebsiteGenerator generator(DateTime now = DateTime::of(2025, 1, 8, 12)) {
        return PublicCalendarWebsiteGenerator("public_calendar.json", surroundings(now));
    }

    std::string expected_page() {
        // The starts at 22:00, 23:00 and 00:00 to 04:00 form one block. It ends one hour after the
        // last start, at 05:00, and is written as two entries, split at midnight.
        const std::vector<ProgramEntry> entries = {
            {"night", "Нощен джаз </script>", "Cool & calm", "#224466", "2025-01-06T22:00:00",
             "2025-01-07T00:00:00", "Monday", "22:00", "24:00"},
            {"night", "Нощен джаз </script>", "Cool & calm", "#224466", "2025-01-07T00:00:00",
             "2025-01-07T05:00:00", "Tuesday", "00:00", "05:00"},
        };
        return platform_line_ends(
            PublicCalendarWebsiteGenerator::_document(kStation, entries, "Jan 6 \u2013 Jan 12, 2025", kWeek));
    }

    TempDir dir;
    // Must stay declared after dir: it is built from dir's path, and as the later member it is
    // destroyed before the folder is.
    ScopedWorkingDirectory cwd_;
    std::ostringstream report;
    std::ostringstream warnings;
    // Keeps the addresses it is asked to open, so no browser starts and the tests can compare
    // them.
    RecordingOpener opener;
    // The computer's time zone.
    std::optional<std::string> host_zone = "Europe/Sofia";
};

TEST_F(Generate, WritesThePageOfTheCurrentWeekAndOpensItsFileUrl) {
    EXPECT_EQ(generator().generate(), testing::native_path("site/index.html"));
    EXPECT_EQ(dir.read("site/index.html"), expected_page());
    // The address is expected with links resolved, because the temporary folder itself may lie
    // behind one.
    const std::filesystem::path real = std::filesystem::canonical(dir.path()) / "site" / "index.html";
    EXPECT_EQ(opener.targets, std::vector<std::string>{file_url(real)});
    EXPECT_NE(report.str().find("Schedule Analyzer"), std::string::npos);
}

// The files come from what was read alone: the builder reads, writes and
// prints nothing, so the sources it is given decide (here a selection and an
// output folder that differ from the files on disk).
TEST_F(Generate, BuildsTheFilesFromItsSourcesWithoutTouchingTheDisk) {
    SchedulerController controller(Database("Admin.sdl").load_events(), [] { return DateTime::of(2025, 1, 8, 12); },
                                   report, warnings);
    PublicationSources sources{load_settings(),   controller.refresh(),    DateTime::of(2025, 1, 6),
                               DateTime::of(2025, 1, 12, 23, 59, 59), PublicCalendarConfig(), std::string("elsewhere"),
                               std::nullopt};
    // Drops what reading the schedule printed, so the empty report at the end speaks for build()
    // alone.
    report.str("");
    // This entry has no description and another name than public_calendar.json, so a page with
    // "Cool & calm" on it would prove that the file on disk was read.
    sources.selection.set_entry({"night", "Nachtjazz"});
    const Publication publication = generator().build(sources);
    EXPECT_EQ(publication.folder, testing::native_path("elsewhere"));
    EXPECT_EQ(publication.page_file, testing::native_path("elsewhere/index.html"));
    // The one program's own calendar first, then the feeds, now.html and the page.
    ASSERT_EQ(publication.files.size(), 5u);
    // The name of a program's own calendar comes from its event id.
    EXPECT_EQ(publication.files[0].path, testing::native_path("elsewhere/programs/night.ics"));
    EXPECT_EQ(publication.files[1].path, testing::native_path("elsewhere/schedule.ics"));
    EXPECT_EQ(publication.files[2].path, testing::native_path("elsewhere/programs.json"));
    EXPECT_EQ(publication.files[3].path, testing::native_path("elsewhere/now.html"));
    EXPECT_NE(publication.files[3].content.find("Nachtjazz"), std::string::npos);
    // The page comes last, so the files it refers to precede it in the list.
    EXPECT_EQ(publication.files.back().path, publication.page_file);  // the page last
    EXPECT_NE(publication.files.back().content.find("Nachtjazz"), std::string::npos);
    EXPECT_EQ(publication.files.back().content.find("Cool &amp; calm"), std::string::npos);
    // Neither folder exists: naming the paths in the publication creates nothing.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "site"));
    EXPECT_TRUE(opener.targets.empty());
    EXPECT_EQ(report.str(), "");
}

// The text between "const PROGRAMS = " and the ";" that ends its line.
nlohmann::json page_programs(const std::string& page) {
    const std::string marker = "const PROGRAMS = ";
    const std::size_t at = page.find(marker) + marker.size();
    // The program list is written on a single line, so the next line feed ends it. The loop then
    // steps back over the semicolon and, where the page has CR LF line ends, over the carriage
    // return.
    std::size_t end = page.find('\n', at);
    while (page[end - 1] == '\r' || page[end - 1] == ';') --end;
    return nlohmann::json::parse(page.substr(at, end - at));
}

TEST_F(Generate, WritesTheFeedsBesideThePage) {
    // With false no browser is opened; the files are the same.
    generator().generate(false);
    // The UID joins the event id, the start and a form of the station's name, so it stays the same
    // from run to run. DTSTAMP shows 10:00:01, the fixture's second clock, and not the noon that
    // chooses the week.
    const std::string calendar = dir.read("site/schedule.ics");
    // The block across midnight is one event; the event around the clock has none.
    EXPECT_NE(calendar.find("BEGIN:VEVENT\r\n"
                            "UID:night-20250106T220000@radio-zelmora.tallomar\r\n"
                            "DTSTAMP:20250108T100001Z\r\n"
                            "DTSTART;TZID=Europe/Sofia:20250106T220000\r\n"
                            "DTEND;TZID=Europe/Sofia:20250107T050000\r\n"
                            "SUMMARY:Нощен джаз </script>\r\n"
                            "DESCRIPTION:Cool & calm\r\n"
                            "TRANSP:TRANSPARENT\r\n"
                            "END:VEVENT\r\n"
                            "END:VCALENDAR\r\n"),
              std::string::npos)
        << calendar;
    // iCalendar asks for CR LF on every platform, unlike the page, whose line ends follow the
    // system.
    EXPECT_EQ(std::count(calendar.begin(), calendar.end(), '\n'),
              std::count(calendar.begin(), calendar.end(), '\r')) << "a line without CR LF";
    const std::size_t events = calendar.find("BEGIN:VEVENT");
    // The search goes on just after the first event and finds no second one, so midnight did not
    // split the block here as it does on the page.
    EXPECT_EQ(calendar.find("BEGIN:VEVENT", events + 1), std::string::npos);
    EXPECT_NE(calendar.find("BEGIN:VTIMEZONE\r\nTZID:Europe/Sofia\r\n"), std::string::npos);

    const std::string page = dir.read("site/index.html");
    EXPECT_EQ(page, expected_page());
    auto programs = nlohmann::ordered_json::parse(dir.read("site/programs.json"));
    // Converted to plain json, so the comparison with the page's list ignores the order of the
    // keys. The rest stays ordered_json, where the order counts too.
    const nlohmann::json entries = programs["programs"];
    programs.erase("programs");
    // The end of the week is its Sunday, the last day included, not the Monday after.
    EXPECT_EQ(programs, nlohmann::ordered_json::parse(R"({"station": "Radio Zelmora", "tagline": "Tagline",
        "timezone": "Europe/Sofia",
        "week": {"label": "Jan 6 – Jan 12, 2025", "start": "2025-01-06", "end": "2025-01-12"}})"));
    EXPECT_EQ(entries.size(), 2u);
    // The page and programs.json carry the same entries, so a reader of either sees the same split
    // at midnight.
    EXPECT_EQ(entries, page_programs(page));
}

// A program of Sunday night runs on into the Monday after the week: the run
// times of that Monday give its real end, which the page, programs.json and
// schedule.ics all keep; nothing that starts on that Monday is published.
TEST_F(Generate, ASundayNightProgramEndsWhereTheFollowingMondaySays) {
    // The hours run on from Sunday 23:00 to Monday 00:00 through 03:00. The Monday starts occur
    // twice for this week: on the 6th they give a program of their own, on the 13th they only
    // lengthen the Sunday night.
    dir.write("Admin.sdl", R"([event1]
ID=owl
EnabledEvent=1
UseDaysOfWeek=1
Days=1000000
Hours=000000000000000000000011
TimeType=1
[event2]
ID=owl
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=111100000000000000000000
TimeType=1
)");
    dir.write("public_calendar.json", R"({"programs": [{"event_id": "owl", "public_name": "Owl", "color": "#224466"}]})");
    generator().generate(false);
    const nlohmann::json entries = nlohmann::json::parse(dir.read("site/programs.json"))["programs"];
    std::vector<std::string> spans;
    for (const auto& entry : entries)
        spans.push_back(entry["day"].get<std::string>() + " " + entry["start"].get<std::string>() + " " +
                        entry["end"].get<std::string>() + " " + entry["start_time"].get<std::string>() + "-" +
                        entry["end_time"].get<std::string>());
    // The first Monday begins the week with its own four hours. The Sunday entry ends at 04:00 on
    // the 13th and is not cut to 24:00, and there is no entry for the 13th.
    EXPECT_EQ(spans, (std::vector<std::string>{"Monday 2025-01-06T00:00:00 2025-01-06T04:00:00 00:00-04:00",
                                               "Sunday 2025-01-12T22:00:00 2025-01-13T04:00:00 22:00-04:00"}));
    EXPECT_EQ(entries, page_programs(dir.read("site/index.html")));
    const std::string calendar = dir.read("site/schedule.ics");
    EXPECT_NE(calendar.find("DTSTART;TZID=Europe/Sofia:20250112T220000\r\nDTEND;TZID=Europe/Sofia:20250113T040000\r\n"),
              std::string::npos)
        << calendar;
    EXPECT_EQ(calendar.find("DTSTART;TZID=Europe/Sofia:20250113"), std::string::npos) << calendar;
    // The Monday after the week is not reported on.
    EXPECT_EQ(report.str().find("Schedule Analyzer"), report.str().rfind("Schedule Analyzer"));
}

// The station airs one program at a time: a one-off inside an hourly show
// and another inside a chain of :05 starts end where the next published
// program starts, the shows resume at their own next start, and a program
// set to 90 minutes lasts 90 minutes; the page, programs.json, now.html and
// schedule.ics all say so.
TEST_F(Generate, EveryOutputShowsTheProgramsAsTheStationAirsThem) {
    // Each section has one program: "morning" at 6, 7, 8 and 9 o'clock with "guest" at 07:30,
    // "lunch" at 12:05, 13:05 and 14:05 with "quiz" at 13:20, and "talk" at 18:00 and 19:00.
    dir.write("Admin.sdl", R"([event1]
ID=morning
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000111100000000000000
Minutes=0
TimeType=1
[event2]
ID=guest
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000010000000000000000
Minutes=30
TimeType=1
[event3]
ID=lunch
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000000111000000000
Minutes=5
TimeType=1
[event4]
ID=quiz
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000000010000000000
Minutes=20
TimeType=1
[event5]
ID=talk
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000000000000110000
Minutes=0
TimeType=1
)");
    // "talk" would last until 20:00 by its two hourly starts; the length of 90 minutes takes
    // precedence over them.
    dir.write("public_calendar.json", R"({"programs": [
  {"event_id": "morning", "public_name": "Morning"}, {"event_id": "guest", "public_name": "Guest"},
  {"event_id": "lunch", "public_name": "Lunch"}, {"event_id": "quiz", "public_name": "Quiz"},
  {"event_id": "talk", "public_name": "Talk", "length": 90}]})");
    generator().generate(false);
    const nlohmann::json entries = nlohmann::json::parse(dir.read("site/programs.json"))["programs"];
    std::vector<std::string> spans;
    for (const auto& entry : entries)
        spans.push_back(entry["title"].get<std::string>() + " " + entry["start_time"].get<std::string>() + "-" +
                        entry["end_time"].get<std::string>());
    // Guest at 07:30 ends Morning, which returns at its own 08:00 start and not before. The same
    // holds for minute 5: Quiz runs from 13:20 to Lunch's start at 14:05, and Lunch ends one hour
    // after that start.
    EXPECT_EQ(spans, (std::vector<std::string>{"Morning 06:00-07:30", "Guest 07:30-08:00", "Morning 08:00-10:00",
                                               "Lunch 12:05-13:20", "Quiz 13:20-14:05", "Lunch 14:05-15:05",
                                               "Talk 18:00-19:30"}));
    EXPECT_EQ(entries, page_programs(dir.read("site/index.html")));
    // The end given here is the shortened one, so the page for the current program changes over
    // when the guest starts.
    EXPECT_NE(dir.read("site/now.html").find("\"end\": \"2025-01-06T07:30:00\""), std::string::npos);
    const std::string calendar = dir.read("site/schedule.ics");
    // One span of each kind: a show cut short, a one-off that lasts until the show resumes, and a
    // program with a set length.
    for (const char* span : {"DTSTART;TZID=Europe/Sofia:20250106T060000\r\nDTEND;TZID=Europe/Sofia:20250106T073000",
                             "DTSTART;TZID=Europe/Sofia:20250106T132000\r\nDTEND;TZID=Europe/Sofia:20250106T140500",
                             "DTSTART;TZID=Europe/Sofia:20250106T180000\r\nDTEND;TZID=Europe/Sofia:20250106T193000"})
        EXPECT_NE(calendar.find(span), std::string::npos) << span << "\n" << calendar;
}

// The station's name, tagline and time zone come from the settings of each
// run, the zone from the computer while the settings name none, and all
// three published files say the same.  A time_zone whose clock differs from
// the computer's in the week is warned of.
TEST_F(Generate, TheStationOfTheSettingsReachesThePageAndBothFeeds) {
    // The zone comes from time_zone, then from the computer, and is Europe/Sofia when neither
    // gives one; an empty time_zone counts as unset. An empty tagline, by contrast, is kept and
    // replaces the default. Kyiv and Helsinki have different names but the same clock, so they
    // draw no warning.
    const struct {
        const char* station_keys;
        std::optional<std::string> host;
        std::string name;
        std::string tagline;
        std::string zone;
        std::string uid_station;
        bool warned;
    } cases[] = {
        {"{}", "America/New_York", "Radio Zelmora", "Your Station Around the Clock", "America/New_York",
         "radio-zelmora", false},
        {"{}", std::nullopt, "Radio Zelmora", "Your Station Around the Clock", "Europe/Sofia", "radio-zelmora", false},
        {R"({"time_zone": ""})", "Europe/London", "Radio Zelmora", "Your Station Around the Clock", "Europe/London",
         "radio-zelmora", false},
        {R"({"station_name": "WKRP Cincinnati", "station_tagline": "Turkeys away", "time_zone": "America/New_York"})",
         "America/New_York", "WKRP Cincinnati", "Turkeys away", "America/New_York", "wkrp-cincinnati", false},
        // Another name of the computer's clock.
        {R"({"time_zone": "Europe/Kyiv"})", "Europe/Helsinki", "Radio Zelmora", "Your Station Around the Clock",
         "Europe/Kyiv", "radio-zelmora", false},
        {R"({"station_name": "Radio Zelmora", "station_tagline": "", "time_zone": "America/New_York"})",
         "Europe/London", "Radio Zelmora", "", "America/New_York", "radio-zelmora", true},
        // The computer's zone unknown: nothing to compare with.
        {R"({"time_zone": "America/New_York"})", std::nullopt, "Radio Zelmora", "Your Station Around the Clock",
         "America/New_York", "radio-zelmora", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station_keys);
        nlohmann::ordered_json settings = {{"admin_sdl", "Admin.sdl"}, {"export_directory", "site"}};
        // The keys of the case are laid over the two that every run needs, so "{}" means a
        // settings file that says nothing about the station.
        settings.update(nlohmann::ordered_json::parse(c.station_keys));
        dir.write("settings.json", settings.dump());
        host_zone = c.host;
        // The stream belongs to the fixture and collects from run to run, so it is emptied before
        // each case.
        warnings.str("");
        generator().generate(false);

        const std::string page = dir.read("site/index.html");
        for (const std::string& part :
             {"<title>" + c.name + " \u2013 Weekly Music Program</title>",
              "<h1>" + c.name + "</h1><p>" + c.tagline + "</p>",
              "<div id=\"zone-note\">All times shown in " + c.zone + "</div>",
              "const STATION_TIMEZONE = \"" + c.zone + "\";"})
            EXPECT_NE(page.find(part), std::string::npos) << part;
        const std::string calendar = dir.read("site/schedule.ics");
        // In the UID the station's name is in small letters with a hyphen for the space, as in
        // wkrp-cincinnati.
        for (const std::string& part :
             {"\r\nX-WR-CALNAME:" + c.name + "\r\n", "\r\nX-WR-TIMEZONE:" + c.zone + "\r\n",
              "\r\nBEGIN:VTIMEZONE\r\nTZID:" + c.zone + "\r\n", "\r\nDTSTART;TZID=" + c.zone + ":20250106T220000\r\n",
              "\r\nUID:night-20250106T220000@" + c.uid_station + ".tallomar\r\n"})
            EXPECT_NE(calendar.find(part), std::string::npos) << part;
        const auto programs = nlohmann::json::parse(dir.read("site/programs.json"));
        EXPECT_EQ(programs["station"], c.name);
        EXPECT_EQ(programs["tagline"], c.tagline);
        EXPECT_EQ(programs["timezone"], c.zone);

        const std::string warning = "Warning: time_zone " + c.zone + " differs from this computer's time zone " +
                                    c.host.value_or("") + "; the page labels the computer's times as " + c.zone +
                                    "\n";
        // Compares the whole stream, so a case without a warning also fails on any other message.
        EXPECT_EQ(warnings.str(), c.warned ? warning : "");
    }
}

// A station name or tagline of any length reaches the page and the feeds cut
// to 200 characters, with one warning for the run.
TEST_F(Generate, LongStationTextsArePublishedCutWithOneWarning) {
    std::string name;
    // The letter has two bytes, so the name is 50,000 characters and 100,000 bytes long.
    for (int i = 0; i < 50'000; ++i) name += "Ж";
    nlohmann::ordered_json settings = {{"admin_sdl", "Admin.sdl"}, {"export_directory", "site"},
                                       {"station_name", name}, {"station_tagline", std::string(100'000, 't')}};
    dir.write("settings.json", settings.dump());
    generator().generate(false);
    // 200 characters of two bytes each are 400 bytes. A cut at 200 bytes would leave half the
    // name, which the page check would notice.
    const std::string cut_name = name.substr(0, 400);
    const std::string cut_tagline(200, 't');
    const std::string page = dir.read("site/index.html");
    EXPECT_NE(page.find("<h1>" + cut_name + "</h1><p>" + cut_tagline + "</p>"), std::string::npos);
    // The uncut name alone would reach this size, so the long text cannot have slipped in anywhere
    // else on the page.
    EXPECT_LT(page.size(), 100'000u);
    std::string calendar = dir.read("site/schedule.ics");  // its long lines unfolded
    // iCalendar folds a long line with CR LF and a space. Taking out these three bytes joins it
    // again, and the search goes on from the same place, because another fold may follow.
    for (std::size_t fold = calendar.find("\r\n "); fold != std::string::npos; fold = calendar.find("\r\n ", fold))
        calendar.erase(fold, 3);
    EXPECT_NE(calendar.find("\r\nX-WR-CALNAME:" + cut_name + "\r\n"), std::string::npos);
    const auto programs = nlohmann::json::parse(dir.read("site/programs.json"));
    EXPECT_EQ(programs["station"], cut_name);
    EXPECT_EQ(programs["tagline"], cut_tagline);
    // Both texts are too long, yet one message names both, and the stream holds nothing more.
    EXPECT_EQ(warnings.str(), "Warning: settings.json: station_name and station_tagline cut to 200 characters\n");
}

// The week decides: a station on London's clock in a computer on UTC differs
// only from the week that London changes to summer time.
TEST_F(Generate, TheZoneWarningLooksAtEveryHourOfTheWeekPublished) {
    dir.write("settings.json",
              R"({"admin_sdl": "Admin.sdl", "export_directory": "site", "time_zone": "Europe/London"})");
    host_zone = "Etc/UTC";
    const struct {
        DateTime now;
        bool warned;
    } cases[] = {
        {DateTime::of(2025, 3, 19, 12), false},
        {DateTime::of(2025, 3, 26, 12), true},   // summer time from Sunday 30 March 01:00
        {DateTime::of(2025, 3, 30, 23, 59), true},
        {DateTime::of(2025, 10, 22, 12), true},  // back on Sunday 26 October
        {DateTime::of(2025, 10, 29, 12), false},
    };
    // In the week from 24 March the clocks agree from Monday to Saturday and part on Sunday at
    // 01:00, so a look at the week's first day would miss it. The week from 20 October is the
    // reverse: they differ until the last day.
    for (const auto& c : cases) {
        warnings.str("");
        generator(c.now).generate(false);
        // The search result is turned into a yes or no and compared with the case, so the absence
        // of the warning is checked as strictly as its presence.
        EXPECT_EQ(warnings.str().find("Warning: time_zone Europe/London differs from this computer's time zone "
                                      "Etc/UTC; the page labels the computer's times as Europe/London\n") !=
                      std::string::npos,
                  c.warned)
            << c.now.iso() << ": " << warnings.str();
    }
}

TEST_F(Generate, OutputFolderArgumentWinsAndIsCreatedWithItsParents) {
    // Parent folders that do not exist are made on the way, and a space in a name is kept.
    EXPECT_EQ(generator().generate(false, std::string("out/a b/c")), testing::native_path("out/a b/c/index.html"));
    EXPECT_EQ(dir.read("out/a b/c/index.html"), expected_page());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "site"));
    EXPECT_TRUE(opener.targets.empty());
    // An empty argument leaves the choice to the setting.
    EXPECT_EQ(generator().generate(false, std::string()), testing::native_path("site/index.html"));
}

#ifndef _WIN32  // Wine makes no symbolic links
TEST_F(Generate, BrowserGetsTheResolvedPathOfALinkedFolder) {
    // The space and the # have a meaning in an address, so they show whether the path is
    // percent-encoded before it reaches the browser.
    std::filesystem::create_directories(dir.path() / "real # folder");
    std::filesystem::create_directory_symlink(dir.path() / "real # folder", dir.path() / "link");
    // The returned path keeps the link's name as the caller gave it; only the address for the
    // browser is resolved.
    EXPECT_EQ(generator().generate(true, std::string("link")), "link/index.html");
    const std::filesystem::path real = std::filesystem::canonical(dir.path()) / "real # folder" / "index.html";
    ASSERT_EQ(opener.targets.size(), 1u);
    EXPECT_EQ(opener.targets[0], file_url(real));
    EXPECT_NE(opener.targets[0].find("/real%20%23%20folder/index.html"), std::string::npos);
}
#endif

TEST_F(Generate, TheNextWeekIsTheCalendarWeekAfterTheWeekOfToday) {
    struct Case {
        DateTime now;
        PublishedWeek week;
        const char* label;
    };
    // The week is counted from the calendar week that holds the given moment. One second separates
    // Sunday 23:59:59 from Monday 00:00:00, and the published week moves on by seven days.
    const Case cases[] = {
        {DateTime::of(2025, 1, 8, 12), PublishedWeek::current, "Jan 6 \u2013 Jan 12, 2025"},
        {DateTime::of(2025, 1, 8, 12), PublishedWeek::next, "Jan 13 \u2013 Jan 19, 2025"},
        // A task late on Sunday publishes the week that begins at midnight...
        {DateTime::of(2025, 1, 12, 23, 59, 59), PublishedWeek::next, "Jan 13 \u2013 Jan 19, 2025"},
        // ...and one just after it the week after that.
        {DateTime::of(2025, 1, 13, 0, 0, 0), PublishedWeek::next, "Jan 20 \u2013 Jan 26, 2025"},
        {DateTime::of(2025, 12, 31, 9), PublishedWeek::next, "Jan 5 \u2013 Jan 11, 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without a folder argument the one from the settings is used, so each case overwrites the
        // page of the case before.
        generator(c.now).generate(false, std::nullopt, c.week);
        const std::string page = dir.read("site/index.html");
        EXPECT_NE(page.find(std::string("<div class=\"week-label\">") + c.label + "</div>"), std::string::npos);
    }
}

TEST_F(Generate, SecondRunReplacesTheWholeFile) {
    // The old file is much longer than the page, so writing over its beginning would leave a tail
    // of x behind.
    dir.write("site/index.html", std::string(200000, 'x'));
    generator().generate(false);
    EXPECT_EQ(dir.read("site/index.html"), expected_page());
}

#ifndef _WIN32  // Wine makes no symbolic links
TEST_F(Generate, ALinkPlantedInTheExportFolderIsReplacedNotFollowed) {
    // The link in the export folder points at this file. Writing through the link would change the
    // file; putting a new one in the link's place does not.
    const std::string own_file = dir.write("private/diary.txt", "the user's own file");
    std::filesystem::create_directory(dir.path() / "site");
    std::filesystem::create_symlink(own_file, dir.path() / "site" / "index.html");
    EXPECT_EQ(generator().generate(false), "site/index.html");
    // The name is now an ordinary file, so later runs no longer meet the link.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "site" / "index.html"));
    EXPECT_EQ(dir.read("site/index.html"), expected_page());
    EXPECT_EQ(dir.read("private/diary.txt"), "the user's own file");
}
#endif

TEST_F(Generate, WithoutAVisibleBlockThePageSaysNoProgramsSelected) {
    const std::string empty_page =
        platform_line_ends(PublicCalendarWebsiteGenerator::_document(kStation, {}, "No programs selected", kWeek));
    // "always" runs the whole week as one block, which is too long to be shown. A selection can
    // therefore have programs and still give an empty page.
    dir.write("public_calendar.json", R"({"programs": [{"event_id": "always", "public_name": "Rotation"}]})");
    generator().generate(false);
    EXPECT_EQ(dir.read("site/index.html"), empty_page);
    // A missing selection file counts as an empty selection and is no error, unlike a missing
    // scheduler file.
    std::filesystem::remove(dir.path() / "public_calendar.json");
    // Replaces the page of the first run, so the second comparison cannot pass on what was already
    // there.
    dir.write("site/index.html", "old");
    generator().generate(false);
    EXPECT_EQ(dir.read("site/index.html"), empty_page);
}

TEST_F(Generate, FailuresLeaveTheEarlierPageAndOpenNothing) {
    struct Case {
        const char* name;
        std::function<void(TempDir&, Generate&)> arrange;
        std::string message;
    };
    // Each case spoils one input after everything was set right. A message that ends in a colon
    // and a space is followed by a text of the JSON library or the system, so only its beginning
    // is given.
    const std::vector<Case> cases = {
        {"no scheduler file configured", [](TempDir&, Generate& g) { g.write_settings("site", ""); },
         "Configuration error: No Admin.sdl path configured."},
        {"scheduler file missing", [](TempDir&, Generate& g) { g.write_settings("site", "missing.sdl"); },
         "File not found: missing.sdl"},
        {"settings not JSON", [](TempDir& d, Generate&) { d.write("settings.json", "{"); },
         "Configuration error: settings.json: invalid JSON at "},
        {"selection not JSON", [](TempDir& d, Generate&) { d.write("public_calendar.json", "[1,"); },
         "Selection file error: "},
        {"folder in the way of index.html", [](TempDir&, Generate& g) { g.write_settings("blocked"); },
         "File error: " + testing::native_path("blocked/index.html") + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left any of these files broken, so all are written anew before
        // the next one is arranged.
        dir.write("Admin.sdl", kSchedule);
        dir.write("public_calendar.json", kSelection);
        write_settings("site");
        dir.write("site/index.html", "earlier page");
        // The folder holds another folder, so a file cannot simply take its place. The other cases
        // do not write there and leave it alone.
        std::filesystem::create_directories(dir.path() / "blocked" / "index.html" / "x");
        c.arrange(dir, *this);
        try {
            generator().generate();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            // Compares as many characters as the case gives, which leaves the variable end of the
            // message open.
            EXPECT_EQ(describe_error(error).substr(0, c.message.size()), c.message);
        }
        EXPECT_EQ(dir.read("site/index.html"), "earlier page");
        EXPECT_TRUE(opener.targets.empty());
        for (const auto& item : std::filesystem::directory_iterator(dir.path() / "site")) {
            // The lock file stays in the folder after a run and is not a leftover of a broken one.
            if (item.path().filename() == FOLDER_LOCK_FILE) continue;
            EXPECT_EQ(item.path().filename(), "index.html");
        }
        // No temporary file is left beside the folder that stood in the way.
        std::vector<std::string> blocked;
        for (const auto& item : std::filesystem::recursive_directory_iterator(dir.path() / "blocked"))
            if (item.path().filename() != FOLDER_LOCK_FILE)
                blocked.push_back(item.path().lexically_relative(dir.path()).generic_string());
        // The order in which a folder is listed is not defined, so the names are sorted before
        // they are compared.
        std::sort(blocked.begin(), blocked.end());
        EXPECT_EQ(blocked, (std::vector<std::string>{"blocked/index.html", "blocked/index.html/x"}));
    }
}

TEST_F(Generate, AFeedThatCannotBeWrittenFailsTheRunAndKeepsEveryEarlierFile) {
    // programs.json follows schedule.ics in the order of writing. Its failure must therefore also
    // leave the calendar before it at the earlier version, so the files change together or not at
    // all.
    for (const char* feed : {"schedule.ics", "programs.json"}) {
        SCOPED_TRACE(feed);
        std::filesystem::remove_all(dir.path() / "site");
        for (const char* name : {"index.html", "schedule.ics", "programs.json"})
            dir.write(std::string("site/") + name, std::string("earlier ") + name);
        std::filesystem::remove(dir.path() / "site" / feed);
        // A folder with something in it stands where the feed should go, which makes the
        // replacement fail on every platform.
        std::filesystem::create_directories(dir.path() / "site" / feed / "x");
        try {
            generator().generate();
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      testing::native_path(std::string("site/") + feed) + ": " + testing::kFolderReplacedByFile);
        }
        // The blocked name is a folder and cannot be read as a file, so it is passed over. The
        // loop compares contents as std::string, since comparing two char pointers would compare
        // addresses.
        for (const char* name : {"index.html", "schedule.ics", "programs.json"}) {
            if (name != std::string(feed)) {
                EXPECT_EQ(dir.read(std::string("site/") + name), std::string("earlier ") + name);
            }
        }
        // The three files and the lock file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "site"), {}), 4) << "temporary file left";
        EXPECT_TRUE(opener.targets.empty());
    }
}

TEST_F(Generate, WaitsForAnotherPublicationInTheFolderThenGivesUpKeepingItsFiles) {
    // The first run creates the folder that the lock needs, and leaves a page to compare with.
    generator().generate(false);
    const std::string page = dir.read("site/index.html");
    // Held until the test ends, so the second generator cannot get the lock however long it waits.
    const FolderLock other(dir.file("site"));
    // A week later than the first run: if the page were written after all, its week would differ
    // and the last comparison would fail.
    GeneratorSurroundings around = surroundings(DateTime::of(2025, 1, 15, 12));
    // Shortens the wait for the lock to a tenth of a second, so the test does not sit through the
    // normal one.
    around.lock_patience = std::chrono::milliseconds(100);
    PublicCalendarWebsiteGenerator impatient("public_calendar.json", around);
    try {
        impatient.generate(false);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(describe_error(error), "File error: site: another publication is in progress");
    }
    EXPECT_EQ(dir.read("site/index.html"), page);
}

TEST_F(Generate, RemovesTheCopiesThatAStoppedRunLeftBehind) {
    // Writes the file and then sets its time back, because writing would set it to the present.
    const auto planted = [&](const std::string& name, std::chrono::minutes old) {
        dir.write("site/" + name, "half a file");
        std::filesystem::last_write_time(dir.path() / "site" / name,
                                         std::filesystem::file_time_type::clock::now() - old);
        return dir.path() / "site" / name;
    };
    // A copy is removed when it is old enough and carries the name of a file that is published.
    // The limit lies between the 2 and the 11 minutes used here.
    const auto stale_calendar = planted("schedule.ics.tmp-0a1b2c3d4e5f", std::chrono::minutes(30));
    const auto stale_page = planted("index.html.tmp-zzzzzzzzzzzz", std::chrono::minutes(11));
    const auto recent = planted("programs.json.tmp-abcdefabcdef", std::chrono::minutes(2));
    // Old enough, but notes.txt is not among the published files, so its copy belongs to someone
    // else and stays.
    const auto foreign = planted("notes.txt.tmp-abcdefabcdef", std::chrono::minutes(30));
    generator().generate(false);
    EXPECT_FALSE(std::filesystem::exists(stale_calendar));
    EXPECT_FALSE(std::filesystem::exists(stale_page));
    EXPECT_TRUE(std::filesystem::exists(recent)) << "another run may be writing it";
    EXPECT_TRUE(std::filesystem::exists(foreign));
}

TEST_F(Generate, AFileInTheWayOfTheFolderIsAFileError) {
    dir.write("taken", "a file");
    try {
        // "taken" is a file, so no folder can be made below it.
        generator().generate(true, std::string("taken/sub"));
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        // rfind with position 0 looks at the beginning alone, so the check is that the message
        // starts with the folder's name. What follows comes from the system.
        EXPECT_EQ(std::string(error.what()).rfind("taken/sub: ", 0), 0u) << error.what();
    }
    EXPECT_EQ(dir.read("taken"), "a file");
}

}  // namespace
}  // namespace tallomar

// ---- programme cards ---------------------------------------------------------

namespace tallomar {
namespace {

// The picture writer calls this for each piece it has ready, possibly several times for one
// picture, so the bytes are added to the string that context points at.
void append_bytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// A PNG of one colour.
std::string png_picture(int width, int height, unsigned char shade) {
    // Three bytes for each pixel, red, green and blue alike, so the picture is a shade of grey.
    // The width is widened first, so the product is not computed in int.
    const std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3, shade);
    std::string out;
    // The 3 is the number of channels, and the last argument is the length of a row in bytes.
    stbi_write_png_to_func(append_bytes, &out, width, height, 3, pixels.data(), width * 3);
    return out;
}

// A JPEG of one colour.
std::string jpeg_picture(int width, int height) {
    const std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3, 140);
    std::string out;
    // The last argument is the JPEG quality, where the PNG writer takes the row length.
    stbi_write_jpg_to_func(append_bytes, &out, width, height, 3, pixels.data(), 90);
    return out;
}

// Adds a picture, hosts and an address to the program "night". The base constructor runs first, so
// the selection and settings written here replace the ones it wrote.
class GenerateCards : public Generate {
public:
    GenerateCards() {
        dir.write("night.png", png_picture(800, 400, 90));
        select("night");
        dir.write("settings.json", R"({"admin_sdl": "Admin.sdl", "export_directory": "site",
            "site_url": "https://radio.example/guide", "stream_url": "https://stream.radio.example/live"})");
    }
    // The fixture's selection with `with_card`'s card.
    void select(const std::string& with_card, const std::string& sha256 = "") {
        // Starts from the original selection each time, so a second call replaces the card and its
        // checksum instead of adding to them.
        nlohmann::json selection = nlohmann::json::parse(kSelection);
        for (auto& program : selection["programs"]) {
            if (program["event_id"] != with_card) continue;
            program["hosts"] = "Мария & Иван";
            program["url"] = "https://radio.example/night";
            // With an empty checksum the picture is published without being compared to the one
            // chosen. A filled one gives a warning when the file has changed since.
            program["image"] = {{"source", "night.png"}, {"sha256", sha256}};
        }
        dir.write("public_calendar.json", selection.dump());
    }
    std::filesystem::file_time_type written_at(const char* name) {
        return std::filesystem::last_write_time(dir.path() / "site" / name);
    }
};

TEST_F(GenerateCards, APictureIsPublishedScaledIntoImagesAndAnUnchangedOneIsNotWrittenAgain) {
    generator().generate();
    EXPECT_EQ(warnings.str(), "");
    const std::string picture = dir.read("site/images/night.png");
    // The source is 800 pixels wide and is brought down to 600; the small copy is 128 wide.
    EXPECT_EQ(check_picture("p", picture).width, 600);
    EXPECT_EQ(check_picture("p", dir.read("site/images/night-small.png")).width, 128);
    const std::string programs = dir.read("site/programs.json");
    // programs.json gives the full address built from site_url, since it may be read from
    // elsewhere. The page and now.html use paths relative to their own folder.
    EXPECT_NE(programs.find("\"image\": \"https://radio.example/guide/images/night.png\""), std::string::npos);
    EXPECT_NE(dir.read("site/index.html").find("\"image\":\"images/night.png\""), std::string::npos);
    EXPECT_NE(dir.read("site/now.html").find("\"small_image\":\"images/night-small.png\""), std::string::npos);

    // Published again unchanged: the picture files are left as they are.
    // A whole second: Windows keeps file times in steps of 100 ns.
    using FileTime = std::filesystem::file_time_type;
    const FileTime old = std::chrono::time_point_cast<FileTime::duration>(
        std::chrono::floor<std::chrono::seconds>(FileTime::clock::now() - std::chrono::hours(1)));
    // The page is set back as well. It shows that the second run did write, so the unchanged time
    // of the pictures is not due to a run that wrote nothing.
    for (const char* name : {"images/night.png", "images/night-small.png", "index.html"})
        std::filesystem::last_write_time(dir.path() / "site" / name, old);
    // An ASSERT, because the comparisons that follow mean nothing if the file system did not keep
    // the time exactly.
    ASSERT_EQ(written_at("images/night.png"), old);
    generator().generate();
    EXPECT_EQ(written_at("images/night.png"), old);
    EXPECT_EQ(written_at("images/night-small.png"), old);
    EXPECT_NE(written_at("index.html"), old);

    // Another picture in the same file: written, and said to differ from the one chosen.
    select("night", sha256_hex(dir.read("night.png")));
    // The checksum in the selection was taken from the old file, so it no longer matches. At 300
    // pixels the new picture is within the size limit and is published byte for byte.
    dir.write("night.png", png_picture(300, 300, 200));
    generator().generate();
    EXPECT_NE(written_at("images/night.png"), old);
    EXPECT_EQ(dir.read("site/images/night.png"), dir.read("night.png"));
    EXPECT_EQ(warnings.str(), "Warning: night.png: the picture of \"Нощен джаз </script>\" has changed since it was "
                              "chosen; published as it is now\n");
}

TEST_F(GenerateCards, APictureThatCannotBePublishedLeavesItsProgramWithoutOneAndSaysSo) {
    // The empty text stands for a picture file that is missing, the other for one that exists but
    // is no picture.
    for (const char* content : {"", "not a picture"}) {
        SCOPED_TRACE(content);
        warnings.str("");
        // Removes what the previous case published, so a missing images folder says something
        // about this run.
        std::filesystem::remove_all(dir.path() / "site");
        std::filesystem::remove(dir.path() / "night.png");
        if (*content) dir.write("night.png", content);
        // Returns normally: a bad picture costs the program its picture, not the station its page.
        generator().generate();
        const std::string problem = *content ? "night.png: not a PNG or JPEG picture"
                                             : std::string("night.png: No such file or directory");
        EXPECT_EQ(warnings.str(), "Warning: " + problem + "; \"Нощен джаз </script>\" is published without picture\n");
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "site" / "images"));
        EXPECT_EQ(dir.read("site/programs.json").find("\"image\""), std::string::npos);
        // The rest of the card is there.
        EXPECT_NE(dir.read("site/programs.json").find("\"hosts\": \"Мария & Иван\""), std::string::npos);
    }
}

TEST_F(GenerateCards, TheFilesOfAProgramNoLongerPublishedStay) {
    generator().generate();
    // Kept to compare with after the program is dropped: its calendar must then be byte for byte
    // what it was.
    const std::string feed = dir.read("site/programs/night.ics");
    EXPECT_NE(feed.find("SUMMARY:Нощен джаз </script>"), std::string::npos);
    EXPECT_NE(feed.find("URL:https://radio.example/night\r\n"), std::string::npos);
    EXPECT_NE(feed.find("IMAGE;VALUE=URI;DISPLAY=BADGE:https://radio.example/guide/images/night.png\r\n"),
              std::string::npos);
    dir.write("public_calendar.json", R"({"programs": [{"event_id": "always", "public_name": "Rotation"}]})");
    generator().generate();
    EXPECT_EQ(dir.read("site/programs.json").find("night"), std::string::npos);
    // The second run does not list this file, and it neither removes nor empties it. The address
    // of the feed and of the picture keep working for whoever uses them.
    EXPECT_EQ(dir.read("site/programs/night.ics"), feed);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "site" / "images" / "night.png"));
}

// The RadioDNS programme information links a program's page from its card.
TEST_F(GenerateCards, TheProgrammeInformationLinksTheProgramsPage) {
    // The RadioDNS documents need the domain name and the service identifier, which the fixture's
    // own settings do not have.
    dir.write("settings.json", R"({"admin_sdl": "Admin.sdl", "export_directory": "site",
        "site_url": "https://radio.example/guide", "radiodns_fqdn": "radio.example",
        "radiodns_service_id": "zelmora"})");
    generator().generate();
    std::string linked;
    // The day files lie several folders down and carry dates in their names, so all are searched
    // for and joined. The link is then found whichever day holds it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path() / "site" / "radiodns"))
        if (entry.path().filename().string().ends_with("_PI.xml"))
            linked += dir.read(std::filesystem::relative(entry.path(), dir.path()).string());
    EXPECT_NE(linked.find("<link uri=\"https://radio.example/night\""), std::string::npos) << linked;
    // The page points to the service document by its full address, built from site_url.
    EXPECT_NE(dir.read("site/index.html").find("href=\"https://radio.example/guide/radiodns/spi/3.1/SI.xml\""),
              std::string::npos);
}

// With a logo and site_url, the service shows the logo in the five sizes
// readers expect, the two small ones as PNG, each a file below images/.
TEST_F(GenerateCards, TheServiceInformationShowsTheLogoInItsSizes) {
    dir.write("settings.json", R"({"admin_sdl": "Admin.sdl", "export_directory": "site",
        "site_url": "https://radio.example/guide", "radiodns_fqdn": "radio.example",
        "radiodns_service_id": "zelmora", "logo": {"source": "night.png", "sha256": ""}})");
    // Its proportions are 4 to 3 and those of night.png 2 to 1. Neither fits all the five shapes,
    // yet each size must come out exactly.
    const std::string jpeg = jpeg_picture(640, 480);
    dir.write("logo.jpg", jpeg);
    for (const char* source : {"night.png", "logo.jpg"}) {
        SCOPED_TRACE(source);
        nlohmann::json json = nlohmann::json::parse(dir.read("settings.json"));
        json["logo"]["source"] = source;
        // Only the source changes between the two passes, so the second run publishes into the
        // same folder with everything else equal.
        dir.write("settings.json", json.dump());
        generator().generate();
        EXPECT_EQ(warnings.str(), "");
        const std::string service = dir.read("site/radiodns/spi/3.1/SI.xml");
        const bool png = std::string(source).ends_with(".png");
        // The last value says whether the file is a PNG. The three larger sizes keep the format of
        // the source, so with logo.jpg they become .jpg files beside two PNG ones.
        for (const auto& [width, height, is_png] : std::vector<std::tuple<int, int, bool>>{
                 {32, 32, true}, {112, 32, true}, {128, 128, png}, {320, 240, png}, {600, 600, png}}) {
            const std::string name = "images/_logo-" + std::to_string(width) + "x" + std::to_string(height) +
                                     (is_png ? ".png" : ".jpg");
            // The closing of the element is left out, so the comparison does not depend on how it
            // ends.
            const std::string element = "<multimedia url=\"https://radio.example/guide/" + name + "\" mimeValue=\"" +
                                        (is_png ? "image/png" : "image/jpeg") + "\" width=\"" +
                                        std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
            EXPECT_NE(service.find(element), std::string::npos) << element << "\n" << service;
            // The written file is read back, so the size and type named in the XML are checked
            // against the picture itself and not just against its name.
            const PictureFacts facts = check_picture(name, dir.read("site/" + name));
            EXPECT_EQ(facts.width, width);
            EXPECT_EQ(facts.height, height);
            EXPECT_EQ(facts.format, is_png ? PictureFormat::png : PictureFormat::jpeg);
        }
    }
    // Without site_url the service has no address to give them.
    dir.write("settings.json", R"({"admin_sdl": "Admin.sdl", "export_directory": "site",
        "radiodns_fqdn": "radio.example", "radiodns_service_id": "zelmora",
        "logo": {"source": "night.png", "sha256": ""}})");
    generator().generate();
    EXPECT_EQ(dir.read("site/radiodns/spi/3.1/SI.xml").find("multimedia"), std::string::npos);
}

// A settings.json whose addresses are not http(s) is refused as it is read,
// and nothing is written; settings held otherwise (in memory) are published
// without them, each with a warning.
TEST_F(GenerateCards, AddressesOfTheSettingsThatAreNotHttpAreNotUsed) {
    dir.write("settings.json", R"({"admin_sdl": "Admin.sdl", "export_directory": "site",
        "site_url": "file:///srv/guide", "stream_url": "https://stream.radio.example/live"})");
    try {
        generator().generate();
        ADD_FAILURE() << "the settings were taken";
    } catch (const ConfigurationError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "settings.json: site_url: \"file:///srv/guide\" is not an http:// or https:// address");
    }
    // The settings are checked before anything is created, so not even the folder exists.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "site"));

    // The file has to pass load_settings(), which refuses such addresses. They are therefore put
    // in afterwards, straight into the loaded settings.
    dir.write("settings.json", R"({"admin_sdl": "Admin.sdl", "export_directory": "site"})");
    SchedulerController controller(Database("Admin.sdl").load_events(), [] { return DateTime::of(2025, 1, 8, 12); },
                                   report, warnings);
    PublicationSources sources{load_settings(), controller.refresh(), DateTime::of(2025, 1, 6),
                               DateTime::of(2025, 1, 12, 23, 59, 59), PublicCalendarConfig("public_calendar.json"),
                               std::nullopt, std::nullopt};
    sources.settings.site_url = "file:///srv/guide";
    sources.settings.stream_url = "javascript:play";
    // Must come before the pictures are read, because the selection says which picture files there
    // are.
    sources.selection.load(warnings);
    // build() reads no files, so the picture bytes have to be in the sources before it is called.
    sources.pictures = read_picture_files(sources.selection, sources.settings);
    warnings.str("");
    // The warnings come back in the result and are not printed to the stream, as build() has no
    // output of its own.
    const Publication publication = generator().build(sources);
    EXPECT_EQ(publication.warnings,
              (std::vector<std::string>{
                  "Warning: settings: site_url is not an http:// or https:// address and is not used",
                  "Warning: settings: stream_url is not an http:// or https:// address and is not used"}));
    // Looks a file up by its path in the publication, since nothing was written to disk. A missing
    // name is reported as a failure, and the empty text lets the remaining checks run.
    const auto content = [&](const char* name) {
        for (const FileContent& file : publication.files)
            if (file.path == testing::native_path(std::string("site/") + name)) return file.content;
        ADD_FAILURE() << name << " not published";
        return std::string();
    };
    const std::string programs = content("programs.json");
    EXPECT_EQ(programs.find("site_url"), std::string::npos);
    // Without site_url the picture's address is the page's relative one, and the calendar has none.
    EXPECT_NE(programs.find("\"image\": \"images/night.png\""), std::string::npos);
    // A calendar is read away from the page, where a relative picture address would lead nowhere,
    // so the IMAGE line is left out.
    EXPECT_EQ(content("schedule.ics").find("IMAGE"), std::string::npos);
    EXPECT_EQ(content("index.html").find("javascript:play"), std::string::npos);
}

}  // namespace
}  // namespace tallomar
