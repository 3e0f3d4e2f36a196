/*
 * Writes small Admin.sdl files into a temporary folder, loads them through Database and compares
 * the events, errors and warnings with what the loader has to give. A file's bytes are decoded to
 * UTF-8 and split at the event headers; a section then becomes an Event whose fields come from its
 * keys, while raw_data keeps the section's lines. The tests share no state: those that write files
 * make a folder of their own and write before they load. Many failures are matched by their whole
 * text, so a change of wording breaks them.
 */
#include "source/config.h"
#include "source/database.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/platform_text.h"
#include "support/temp_dir.h"
#include "util/errors.h"
#include "util/file_io.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tallomar {
namespace {

TEST(Conversions, FlagIsTrueOnlyForOne) {
    // The trimmed text is compared with "1" as text, not as a number: "01" and "+1" are false,
    // although to_int accepts leading zeros.
    EXPECT_TRUE(to_bool("1"));
    EXPECT_TRUE(to_bool("  1 "));
    for (const char* value : {"0", "true", "yes", "01", "", "1.0", "+1"}) EXPECT_FALSE(to_bool(value)) << value;
}

TEST(Conversions, NumberOrDefault) {
    // The whole trimmed text has to be one integer; otherwise the second argument comes back, or 0
    // when it is left out. So "1.5" with 9 gives 9 and not 1, and "12x" gives 0 and not 12.
    EXPECT_EQ(to_int("-5"), -5);
    EXPECT_EQ(to_int(" 0042 "), 42);
    EXPECT_EQ(to_int("abc"), 0);
    EXPECT_EQ(to_int("1.5", 9), 9);
    EXPECT_EQ(to_int("", 3), 3);
    EXPECT_EQ(to_int("12x"), 0);
}

TEST(Database, FillsEveryFieldFromItsKey) {
    testing::TempDir dir;
    // The seven number fields get seven different values (15, 1, 2, 3, 4, 5 and -1), so two keys
    // mixed up in the loader would show. Among the flags EveryYear alone is 0.
    const std::string path = dir.write("Admin.sdl",
                                       "[event1]\n"
                                       "ID=12\nTaskName=Night Jazz\nFileName=C:\\music\\jazz.m3u\nGroupName=Music\n"
                                       "EnabledEvent=1\nDateTime=2025-01-06 20:00:00\nUseDate=1\nEveryYear=0\n"
                                       "UseDaysOfWeek=1\nDays=0111110\nHours=000000000000000000001111\n"
                                       "Minutes=0, 30\nSeconds=15\nTimeType=1\nImmediately=1\nRepeat=2\n"
                                       "RepeatPeriod=3\nRepeatCount=4\nRepeatLimit=5\nBackColor=255\n"
                                       "FontColor=16777215\nPriority=-1\nDescription=x=y\nUnknown=kept\n");
    // The Database is a temporary that is gone after this statement, so the events must stay
    // usable without it.
    const EventList events = Database(path).load_events();
    ASSERT_EQ(events.size(), 1u);
    const Event& e = *events[0];
    EXPECT_EQ(e.id, "12");
    EXPECT_EQ(e.name, "Night Jazz");
    EXPECT_EQ(e.filename, "C:\\music\\jazz.m3u");
    EXPECT_EQ(e.group, "Music");
    EXPECT_TRUE(e.enabled);
    EXPECT_EQ(e.datetime, "2025-01-06 20:00:00");
    EXPECT_TRUE(e.use_date);
    EXPECT_FALSE(e.every_year);
    EXPECT_TRUE(e.use_days_of_week);
    EXPECT_EQ(e.days, "0111110");
    EXPECT_EQ(e.hours, "000000000000000000001111");
    EXPECT_EQ(e.minutes, "0, 30");
    EXPECT_EQ(e.seconds, 15);
    EXPECT_EQ(e.time_type, 1);
    EXPECT_TRUE(e.immediately);
    EXPECT_EQ(e.repeat, 2);
    EXPECT_EQ(e.repeat_period, 3);
    EXPECT_EQ(e.repeat_count, 4);
    EXPECT_EQ(e.repeat_limit, 5);
    EXPECT_EQ(e.back_color, "255");
    EXPECT_EQ(e.font_color, "16777215");
    EXPECT_EQ(e.priority, -1);
    // A line is split at its first equals sign, so a value may hold more of them.
    EXPECT_EQ(e.description, "x=y");
    // find gives a pointer into the map, so the map is kept in a local that outlives the lines
    // using it.
    const OrderedStringMap raw_data = e.raw_data.map();
    // The 23 keys that fill a field and the unknown one: raw_data drops nothing that the loader
    // has no field for.
    EXPECT_EQ(raw_data.size(), 24u);
    ASSERT_NE(raw_data.find("Unknown"), nullptr);
    EXPECT_EQ(*raw_data.find("Unknown"), "kept");
}

// Every text, flag and number field of an event, in one line.
std::string fields_of(const Event& e) {
    std::string text;
    // Each text ends with a bar even when it is empty, so a value that landed in the neighbouring
    // field changes the line.
    for (const std::string* field : {&e.id, &e.name, &e.filename, &e.group, &e.datetime, &e.days, &e.hours, &e.minutes,
                                     &e.back_color, &e.font_color, &e.description})
        text += *field + "|";
    for (bool flag : {e.enabled, e.use_date, e.every_year, e.use_days_of_week, e.immediately}) text += flag ? "1" : "0";
    for (std::int64_t number : {e.seconds, e.time_type, e.repeat, e.repeat_period, e.repeat_count, e.repeat_limit, e.priority})
        text += "|" + std::to_string(number);
    return text;
}

TEST(Database, FieldsDoNotDependOnTheOrderOfTheKeys) {
    const std::vector<std::string> lines = {"ID=5", "TaskName=News", "EnabledEvent=1", "Hours=111", "Minutes=0",
                                            "Seconds=30", "TimeType=1", "Priority=2", "Description=hourly"};
    // ID and TaskName, four empty texts, Hours, Minutes, two empty colours and Description; then
    // the five flags, of which only enabled is 1; then the seven numbers from seconds (30) to
    // priority (2).
    const std::string expected = "5|News|||||111|0|||hourly|10000|30|1|0|0|0|0|2";
    std::vector<std::string> reversed(lines.rbegin(), lines.rend());
    std::vector<std::string> interleaved;
    for (const std::string& line : lines) {
        // Gives keys such as ExtraID and ExtraPriority, which must not be taken for the known key
        // they end with.
        interleaved.push_back("Extra" + line);  // an unknown key before each
        interleaved.push_back(line);
    }
    std::vector<std::string> repeated = {"ID=4", "Priority=9", "Hours=000"};
    repeated.insert(repeated.end(), lines.begin(), lines.end());  // later values win
    testing::TempDir dir;
    for (const auto& order : {lines, reversed, interleaved, repeated}) {
        std::string text = "[event1]\n";
        for (const std::string& line : order) text += line + "\n";
        const EventList events = Database(dir.write("Admin.sdl", text)).load_events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(fields_of(*events[0]), expected) << text;
        // A key given twice holds one place in the map. The repeated list has 12 lines, three of
        // them for keys that come again, which leaves 9 entries; the interleaved one keeps all 18.
        EXPECT_EQ(events[0]->raw_data.map().size(), order.size() - (order == repeated ? 3 : 0)) << text;
    }
}

// An event keeps its section's lines from the file's one text: what follows
// its header up to the next event header, any other header included.
TEST(Database, RawDataHoldsTheKeysOfTheSectionAsRead) {
    testing::TempDir dir;
    // The literal is split after the byte-order mark because the letters b, e and f that follow
    // are hex digits and would be read as part of the last escape. The first section ends its
    // lines with CR LF and the second with CR alone.
    const std::string path = dir.write("Admin.sdl",
                                       "\xEF\xBB\xBF" "before=ignored\r\n"
                                       "[event1]\r\nID=1\r\nTaskName=Caf\xC3\xA9\xFF\r\nID=one\r\n"
                                       "[event2]\rID=2\r[settings]\rVolume = 80 \r");
    const EventList events = Database(path).load_events();
    ASSERT_EQ(events.size(), 2u);
    using Items = std::vector<OrderedStringMap::Item>;
    // The second ID replaces the value but keeps the first one's place, and the byte FF, which is
    // not UTF-8, is dropped from the name.
    EXPECT_EQ(events[0]->raw_data.map().items(), (Items{{"ID", "one"}, {"TaskName", "Caf\xC3\xA9"}}));
    EXPECT_EQ(events[0]->name, "Caf\xC3\xA9");
    EXPECT_EQ(events[1]->raw_data.map().items(), (Items{{"ID", "2"}, {"Volume", "80"}}));
    // The lines stay as written, with the foreign header, the blanks and the line ends; the map
    // above is where header lines fall away and blanks are trimmed.
    EXPECT_EQ(events[1]->raw_data.lines(), "ID=2\r[settings]\rVolume = 80 \r");
}

TEST(Database, SectionWithoutKeysGivesADisabledEventWithDefaults) {
    testing::TempDir dir;
    // A header alone is enough for an event. Values that cannot be read count as missing: "abc"
    // gives 0 seconds, and "true" is not "1", so the event stays disabled.
    const std::string path = dir.write("Admin.sdl", "[event1]\n[event2]\nID=2\nSeconds=abc\nEnabledEvent=true\n");
    const EventList events = Database(path).load_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->id, "");
    EXPECT_FALSE(events[0]->enabled);
    EXPECT_EQ(events[0]->time_type, 0);
    EXPECT_TRUE(events[0]->raw_data.map().empty());
    EXPECT_EQ(events[1]->seconds, 0);
    EXPECT_FALSE(events[1]->enabled);
}

TEST(Database, FailsWithTheSystemsMessages) {
    testing::TempDir dir;
    const auto message_of = [](const std::string& path) -> std::string {
        try {
            Database(path).load_events();
        } catch (const Error& error) {
            return std::string(error.kind()) + ": " + error.what();
        }
        return "no error";
    };
    EXPECT_EQ(message_of(""), "Configuration error: No Admin.sdl path configured.");
    // A settings file that does not exist leaves admin_sdl empty, which must end in the same
    // message as an empty path.
    EXPECT_EQ(message_of(load_settings((dir.path() / "none.json").string()).admin_sdl),
              "Configuration error: No Admin.sdl path configured.");
    EXPECT_EQ(message_of("/srv/radio/Admin.sdl"), "File not found: /srv/radio/Admin.sdl");
    // The wording for a folder opened as a file depends on the platform, so it comes from a test
    // constant.
    EXPECT_EQ(message_of(dir.path().string()),
              "File error: " + dir.path().string() + ": " + testing::kFolderOpenedAsFile);
}

#ifndef _WIN32  // FIFOs, devices and links are POSIX's; Windows: test_file_io_windows.cpp
TEST(Database, RefusesWhatIsNotARegularFile) {
    testing::TempDir dir;
    const auto message_of = [](const std::string& path) -> std::string {
        try {
            Database(path).load_events();
        } catch (const Error& error) {
            return describe_error(error);
        }
        return "no error";
    };
    const std::string fifo = dir.file("Admin.sdl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // would wait forever for a writer
    EXPECT_EQ(message_of(fifo), "File error: " + fifo + ": not a regular file");
    EXPECT_EQ(message_of("/dev/zero"), "File error: /dev/zero: not a regular file");  // endless
    // The link's target is its own name, relative to the folder, so following it never ends and
    // the system's own message is expected.
    std::filesystem::create_symlink("loop", dir.path() / "loop");
    EXPECT_EQ(message_of(dir.file("loop")), "File error: " + dir.file("loop") + ": Too many levels of symbolic links");
    // A link is judged by what it leads to: this one reaches the FIFO made above and is refused
    // under the link's name.
    std::filesystem::create_symlink("Admin.sdl", dir.path() / "fifo link");
    EXPECT_EQ(message_of(dir.file("fifo link")), "File error: " + dir.file("fifo link") + ": not a regular file");
    // A C string would end at the NUL and open a.sdl, which exists and holds an event. The path
    // has to be refused as a whole, and the message shows the NUL as \x00.
    const std::string with_nul = dir.write("a.sdl", "[event1]\n") + std::string(1, '\0') + "/../b.sdl";
    EXPECT_EQ(message_of(with_nul), "File error: " + dir.file("a.sdl") + "\\x00/../b.sdl: the path holds a NUL character");
}
#endif

// A file without a single event section (empty, or caught half-written) is
// an error, not a week without events that would replace a published guide.
TEST(Database, AFileWithoutEventSectionsIsAnError) {
    testing::TempDir dir;
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"blank lines", "\r\n\n  \n"},
        {"a byte-order mark alone", "\xEF\xBB\xBF"},
        {"key lines without a header", "ID=1\nTaskName=News\nEnabledEvent=1\n"},
        {"headers that are not event headers", "[Event1]\nID=1\n[settings]\nVolume=80\n"},
    };
    // Event headers are matched with their case, so [Event1] does not count. An exception of
    // another type is not caught here and fails the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("station/Admin.sdl", c.text);
        try {
            Database(path).load_events();
            ADD_FAILURE() << "no error";
        } catch (const NoEventsError& error) {
            EXPECT_EQ(describe_error(error), "Scheduler file error: " + path + ": the file holds no events");
        }
    }
}

TEST(Database, AFileWhoseEventsAreAllDisabledIsRead) {
    testing::TempDir dir;
    const EventList events =
        Database(dir.write("Admin.sdl", "[event1]\nID=1\nEnabledEvent=0\n[event2]\n")).load_events();
    // The loader returns disabled events too; leaving them out is up to its callers.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0]->enabled);
    EXPECT_FALSE(events[1]->enabled);
}

// The settings name the file and the code page of a file that is not UTF-8.
TEST(Database, ReadsTheFileOfTheSettingsInTheirCodePage) {
    testing::TempDir dir;
    Settings settings;
    // These bytes are not UTF-8, so the name comes out right only if the encoding setting reaches
    // the decoder.
    settings.admin_sdl = dir.write("Admin.sdl", "[event1]\nID=7\nTaskName=\xCD\xEE\xF9\xE5\xED \xE4\xE6\xE0\xE7\n");
    settings.admin_sdl_encoding = "windows-1251";
    std::ostringstream warnings;
    const EventList events = Database(settings, warnings).load_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->name, "Нощен джаз");
    EXPECT_EQ(warnings.str(), "");  // the operator chose the code page
}

TEST(Database, ReadsTheFileAnewAtEveryCall) {
    testing::TempDir dir;
    const std::string path = dir.write("Admin.sdl", "[event1]\n");
    // One object serves both loads, so a result kept from the first call would show as one event
    // instead of two.
    const Database database(path);
    EXPECT_EQ(database.load_events().size(), 1u);
    dir.write("Admin.sdl", "[event1]\n[event2]\n");
    EXPECT_EQ(database.load_events().size(), 2u);
}

TEST(Database, ReadsTheSchedulerFileBelowTheHomeFolderForALeadingTilde) {
    Settings settings;
    settings.admin_sdl = "~/tallomar-no-such-folder/Admin.sdl";
    std::ostringstream warnings;
    try {
        Database(settings, warnings).load_events();
        FAIL() << "no error";
    } catch (const FileNotFoundError& error) {
        // The file does not exist, so the path in the error shows what the tilde became without
        // anything being written to the real home folder.
        EXPECT_EQ(std::string(error.what()), expand_user("~") + "/tallomar-no-such-folder/Admin.sdl");
    }
}

}  // namespace
}  // namespace tallomar
