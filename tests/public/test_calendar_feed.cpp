// schedule.ics: text escaping, line folding, UIDs and the whole file.
#include "public/calendar_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/text.h"

namespace tallomar {
namespace {

// A backslash, semicolon or comma gets a backslash in front, and a line break becomes the two
// characters \n. CR LF, a lone CR and a lone LF each count as one break, so "\r\n" gives one \n
// while "\n\n" gives two. A backslash already in the text is doubled, which keeps a literal \n in
// a name apart from a real line break.
TEST(CalendarFeed, TextValuesEscapeExactlyWhatTheFormatAsks) {
    struct Case {
        std::string text;
        std::string value;
    };
    // The control-character input passes its length 6 to the string constructor, because the text
    // holds a NUL after the "a" and a plain literal would end there. Only "a" and "b" of those six
    // octets survive, and the "c" added after them completes "abc".
    const std::vector<Case> cases = {
        {"Night Jazz", "Night Jazz"},
        {"a\\b", "a\\\\b"},
        {"Rock; Roll", "Rock\\; Roll"},
        {"one, two", "one\\, two"},
        {"line\nnext", "line\\nnext"},
        {"line\r\nnext", "line\\nnext"},
        {"line\rnext", "line\\nnext"},
        {"\n\n", "\\n\\n"},
        {"\\n is not a line break", "\\\\n is not a line break"},
        // Colons, quotes and tabs are allowed as they are.
        {"Time: \"22:00\"\tlive", "Time: \"22:00\"\tlive"},
        // Other control characters are not allowed in a value at all.
        {std::string("a\0b\x01\x1f\x7f", 6) + "c", "abc"},
        {"Нощен джаз 🎷", "Нощен джаз 🎷"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ical_text(c.text), c.value) << c.text;
}

// The physical lines of a folded content line, without their CR LF.
std::vector<std::string> physical_lines(const std::string& folded) {
    std::vector<std::string> lines;
    // Offset of the current line's first octet. It moves past a whole CR LF each round, so text
    // that ends in CR LF stops the loop without adding an empty last line.
    std::size_t at = 0;
    while (at < folded.size()) {
        // The pair is searched for as a unit, so a lone CR or LF stays inside the returned line
        // and shows up in the comparison.
        const std::size_t end = folded.find("\r\n", at);
        if (end == std::string::npos) {
            // ADD_FAILURE records the fault and carries on; the fatal macros return without a
            // value and cannot be used in a function that returns one. The break then hands back
            // the lines found so far.
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        lines.push_back(folded.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The limit counts UTF-8 octets, not characters, and leaves out the CR LF. A character that does
// not fit whole moves to the next line: 74 letters and a two-octet "é" make 76 octets, so the
// first line ends at 74.
TEST(CalendarFeed, LinesFoldAtSeventyFiveOctetsBetweenCharacters) {
    const std::string a74(74, 'a');
    const std::string a73(73, 'a');
    struct Case {
        const char* name;
        std::string line;
        std::vector<std::string> lines;
    };
    // The prefixes of 71, 73 and 74 letters leave 4, 2 and 1 octets free, which puts characters of
    // each width just inside or just across the limit. On a continuation the leading space counts
    // too: 1 + 74 = 75 fits, while 1 + 73 + 2 for "ж" is 76 and folds again.
    const std::vector<Case> cases = {
        {"short", "SUMMARY:x", {"SUMMARY:x"}},
        {"exactly 75 octets", a74 + "b", {a74 + "b"}},
        {"76 octets", a74 + "bc", {a74 + "b", " c"}},
        {"two-octet character across the limit", a74 + "é", {a74, " é"}},
        {"two-octet character ending at the limit", a73 + "é" + "x", {a73 + "é", " x"}},
        {"three-octet character across the limit", a73 + "€", {a73, " €"}},
        {"four-octet character across the limit", a73 + "🎷", {a73, " 🎷"}},
        {"four-octet character ending at the limit", std::string(71, 'a') + "🎷" + "x",
         {std::string(71, 'a') + "🎷", " x"}},
        // A continuation holds 74 octets after its space.
        {"continuation of exactly 74 octets", a74 + "b" + a74, {a74 + "b", " " + a74}},
        {"continuation of 75 octets", a74 + "b" + a74 + "c", {a74 + "b", " " + a74, " c"}},
        {"character across the continuation's limit", a74 + "b" + a73 + "ж", {a74 + "b", " " + a73, " ж"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(physical_lines(ical_content_line(c.line)), c.lines);
    }
}

TEST(CalendarFeed, LongLinesOfMixedCharactersUnfoldToThemselves) {
    std::string name;
    // One group is 1 + 2 + 3 + 4 + 2 = 12 octets, so the name has 480 octets and needs several
    // folds.
    for (int i = 0; i < 40; ++i) name += "aé€🎺ж";  // 200 characters of one to four octets
    // Each extra prefix octet shifts where the limit falls within the 12-octet groups, so the
    // folds meet different characters.
    for (std::size_t prefix = 0; prefix < 8; ++prefix) {
        const std::string line = "SUMMARY:" + std::string(prefix, 'p') + name;
        const std::vector<std::string> lines = physical_lines(ical_content_line(line));
        std::string unfolded;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].size(), 75u);
            EXPECT_TRUE(is_valid_utf8(lines[i])) << "a character split in line " << i;
            // Full lines: no more room for the next character.
            if (i + 1 < lines.size()) {
                // The widest character takes four octets, so a full line can fall short of 75 by
                // three at most, which gives 72. The last line is exempt because it holds whatever
                // remains.
                EXPECT_GE(lines[i].size(), 72u);
            }
            if (i > 0) {
                // Must be fatal: on an empty line the index yields a NUL and the test stops here,
                // before substr(1) could throw.
                ASSERT_EQ(lines[i][0], ' ');
                // Just the one space that the fold added is removed; a space belonging to the text
                // would remain.
                unfolded += lines[i].substr(1);
            } else {
                unfolded += lines[i];
            }
        }
        EXPECT_EQ(unfolded, line);
    }
}

TEST(CalendarFeed, UidsNameTheEventItsStartAndTheStation) {
    struct Case {
        std::string event_id;
        DateTime start;
        std::string station;
        std::string uid;
    };
    // In the id, letters, digits, "-", "." and "~" stay, and other octets become "_" with two hex
    // digits. The underscore is itself written as _5F, so an id containing "_3B" cannot collide
    // with one containing ";". The station is lower-cased with runs of other characters turned
    // into one hyphen and none at the ends; a Cyrillic or empty name leaves nothing and falls back
    // to "station".
    const std::vector<Case> cases = {
        {"204", DateTime::of(2027, 3, 27, 22), "Radio Zelmora", "204-20270327T220000@radio-zelmora.tallomar"},
        {"night-1.a~c", DateTime::of(2025, 1, 6, 9, 5, 7), "  Radio -- ZELMORA 2! ",
         "night-1.a~c-20250106T090507@radio-zelmora-2.tallomar"},
        {"a;b, c/d@e%_\\:", DateTime::of(2025, 1, 6), "Радио Зелмора",
         "a_3Bb_2C_20c_2Fd_40e_25_5F_5C_3A-20250106T000000@station.tallomar"},
        {"джаз", DateTime::of(2025, 1, 6), "", "_D0_B4_D0_B6_D0_B0_D0_B7-20250106T000000@station.tallomar"},
    };
    for (const Case& c : cases) EXPECT_EQ(ical_event_uid(c.event_id, c.start, c.station), c.uid) << c.event_id;
}

TEST(CalendarFeed, WholeFileHasTheZoneAndOneEventPerBlock) {
    // The station name is used in two forms, escaped in X-WR-CALNAME and reduced to radio-zelmora
    // in the UIDs. The zone block is ready-made text with its own CR LF and goes in unchanged.
    const CalendarFeedHeader header{"Radio, Zelmora", "Europe/Sofia",
                                    "BEGIN:VTIMEZONE\r\nTZID:Europe/Sofia\r\nEND:VTIMEZONE\r\n",
                                    DateTime::of(2025, 1, 8, 10, 30, 5)};
    // The first block ends on the following day, so its end needs its own date. The second has an
    // empty description, for which no DESCRIPTION line is written, and a start with seconds. The
    // colours do not reach the file.
    const std::vector<PublicProgramBlock> blocks = {
        {"night", "Night Jazz; late", "Smooth,\nslow", "#224466", DateTime::of(2025, 1, 6, 22),
         DateTime::of(2025, 1, 7, 5), 7},
        {"7", "Morning", "", "#4EA3FF", DateTime::of(2025, 1, 7, 6, 0, 30), DateTime::of(2025, 1, 7, 7), 1},
    };
    // DTSTAMP is the header's time and carries a Z for UTC, while the starts and ends are local
    // times tied to the zone by TZID.
    EXPECT_EQ(build_calendar_feed(header, blocks),
              "BEGIN:VCALENDAR\r\n"
              "VERSION:2.0\r\n"
              "PRODID:-//Tallomar//Public Calendar//EN\r\n"
              "CALSCALE:GREGORIAN\r\n"
              "METHOD:PUBLISH\r\n"
              "X-WR-CALNAME:Radio\\, Zelmora\r\n"
              "X-WR-TIMEZONE:Europe/Sofia\r\n"
              "BEGIN:VTIMEZONE\r\nTZID:Europe/Sofia\r\nEND:VTIMEZONE\r\n"
              "BEGIN:VEVENT\r\n"
              "UID:night-20250106T220000@radio-zelmora.tallomar\r\n"
              "DTSTAMP:20250108T103005Z\r\n"
              "DTSTART;TZID=Europe/Sofia:20250106T220000\r\n"
              "DTEND;TZID=Europe/Sofia:20250107T050000\r\n"
              "SUMMARY:Night Jazz\\; late\r\n"
              "DESCRIPTION:Smooth\\,\\nslow\r\n"
              "TRANSP:TRANSPARENT\r\n"
              "END:VEVENT\r\n"
              "BEGIN:VEVENT\r\n"
              "UID:7-20250107T060030@radio-zelmora.tallomar\r\n"
              "DTSTAMP:20250108T103005Z\r\n"
              "DTSTART;TZID=Europe/Sofia:20250107T060030\r\n"
              "DTEND;TZID=Europe/Sofia:20250107T070000\r\n"
              "SUMMARY:Morning\r\n"
              "TRANSP:TRANSPARENT\r\n"
              "END:VEVENT\r\n"
              "END:VCALENDAR\r\n");
}

// Two sections with one id, or a minute written twice, give blocks of one
// event with one start: calendar clients keep one event per UID.
TEST(CalendarFeed, BlocksOfOneEventAndStartGetUidsOfTheirOwn) {
    const CalendarFeedHeader header{"Radio Zelmora", "Europe/Sofia", "", DateTime::of(2025, 1, 8)};
    // Blocks one, two and four share id and start; their different ends do not enter the UID. They
    // get no suffix, -2 and -3 in feed order, and event 8 between them does not disturb the count.
    // The last block starts a day later, so its UID is plain again.
    const std::vector<PublicProgramBlock> blocks = {
        {"7", "Morning", "", "#4EA3FF", DateTime::of(2025, 1, 7, 6), DateTime::of(2025, 1, 7, 7), 1},
        {"7", "Morning", "", "#4EA3FF", DateTime::of(2025, 1, 7, 6), DateTime::of(2025, 1, 7, 9), 3},
        {"8", "Other", "", "#4EA3FF", DateTime::of(2025, 1, 7, 6), DateTime::of(2025, 1, 7, 7), 1},
        {"7", "Morning", "", "#4EA3FF", DateTime::of(2025, 1, 7, 6), DateTime::of(2025, 1, 7, 8), 2},
        {"7", "Morning", "", "#4EA3FF", DateTime::of(2025, 1, 8, 6), DateTime::of(2025, 1, 8, 7), 1},
    };
    const std::string feed = build_calendar_feed(header, blocks);
    std::vector<std::string> uids;
    // The UID starts four characters after the match and runs to the line end, hence the length of
    // line end minus at minus 4.
    for (std::size_t at = feed.find("UID:"); at != std::string::npos; at = feed.find("UID:", at + 1))
        uids.push_back(feed.substr(at + 4, feed.find("\r\n", at) - at - 4));
    EXPECT_EQ(uids, (std::vector<std::string>{"7-20250107T060000@radio-zelmora.tallomar",
                                              "7-20250107T060000-2@radio-zelmora.tallomar",
                                              "8-20250107T060000@radio-zelmora.tallomar",
                                              "7-20250107T060000-3@radio-zelmora.tallomar",
                                              "7-20250108T060000@radio-zelmora.tallomar"}));
}

TEST(CalendarFeed, WithoutBlocksTheCalendarHoldsTheZoneAlone) {
    const CalendarFeedHeader header{"Radio Zelmora", "America/Argentina/Buenos_Aires", "BEGIN:VTIMEZONE\r\nEND:VTIMEZONE\r\n",
                                    DateTime::of(2025, 1, 8)};
    const std::string feed = build_calendar_feed(header, {});
    EXPECT_EQ(feed.find("BEGIN:VEVENT"), std::string::npos);
    // The CR LF in front shows that the zone begins on a line of its own, and END:VCALENDAR right
    // after it shows that nothing else follows.
    EXPECT_NE(feed.find("\r\nBEGIN:VTIMEZONE\r\nEND:VTIMEZONE\r\nEND:VCALENDAR\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tallomar
