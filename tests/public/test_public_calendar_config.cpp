/*
 * Checks the saved selection of the public calendar from the file to memory and back: which JSON
 * is accepted and what each value becomes, how failures are reported, and the exact text that is
 * written. Entries live in a map that keeps insertion order, while public_calendar_text sorts them
 * by public name. Edits from the tab arrive as rows, and merged_selection combines these with the
 * saved entries; the merged map then replaces config.entries before a save. Further tests cover
 * program lengths, the limits of public texts, and the program card with its hosts, addresses and
 * picture.
 */
#include "public/public_calendar_config.h"

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "support/public_printers.h"
#include "support/platform_text.h"
#include "support/temp_dir.h"
#include "util/errors.h"
#include "util/file_io.h"

namespace tallomar {
namespace {

using testing::TempDir;

// Returned as a shared pointer to a const event, the form in which an EventList holds its events.
EventPtr make_event(const std::string& id, const std::string& name, const std::string& group = "") {
    Event event;
    event.id = id;
    event.name = name;
    event.group = group;
    return std::make_shared<const Event>(event);
}

// Gives the names in the map's own order, which differs from the sorted order of the written text.
std::vector<std::string> public_names(const PublicCalendarConfig& config) {
    std::vector<std::string> names;
    for (const auto& entry : config.entries.values()) names.push_back(entry.public_name);
    return names;
}

// Finds the ids in the order of the text without parsing it. This relies on the writer's spacing,
// one space after the colon, and on ids without quotes in them.
std::vector<std::string> ids_in_text(const std::string& text) {
    std::vector<std::string> ids;
    const std::string key = "\"event_id\": \"";
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const auto begin = at + key.size();
        ids.push_back(text.substr(begin, text.find('"', begin) - begin));
    }
    return ids;
}

// A selection file holding `programs` (JSON array text) under "programs".
PublicCalendarConfig load_programs(const TempDir& dir, const std::string& programs) {
    // Each call writes the same file name, so one TempDir can serve many cases in turn.
    PublicCalendarConfig config(dir.write("public_calendar.json", "{\"programs\": " + programs + "}"));
    config.load();
    return config;
}

// ---- written form -------------------------------------------------------------

TEST(PublicCalendarText, EmptySelectionWritesAnEmptyProgramsArray) {
    // The text ends with the closing brace and has no line end after it.
    EXPECT_EQ(public_calendar_text(PublicCalendarConfig()), "{\n  \"version\": 1,\n  \"programs\": []\n}");
}

TEST(PublicCalendarText, WritesTheExactLayoutWithOnlyTheListedEscapes) {
    PublicCalendarConfig config;
    // Inserted before "12" but written after it: the lower-cased "morning" sorts before Cyrillic
    // letters. Control characters below U+0020 are escaped, while 0x7F, the solidus and non-ASCII
    // letters stay as they are.
    config.set_entry(
        {"7", "Ночной эфир", "quote \" backslash \\ solidus / \b\f\n\r\t \x01\x1f \x7f é €", "#112233", false});
    config.set_entry({"12", "Morning", ""});
    const std::string expected =
        "{\n"
        "  \"version\": 1,\n"
        "  \"programs\": [\n"
        "    {\n"
        "      \"event_id\": \"12\",\n"
        "      \"public_name\": \"Morning\",\n"
        "      \"description\": \"\",\n"
        "      \"color\": \"#4EA3FF\",\n"
        "      \"enabled\": true\n"
        "    },\n"
        "    {\n"
        "      \"event_id\": \"7\",\n"
        "      \"public_name\": \"Ночной эфир\",\n"
        "      \"description\": \"quote \\\" backslash \\\\ solidus / \\b\\f\\n\\r\\t \\u0001\\u001f \x7f é €\",\n"
        "      \"color\": \"#112233\",\n"
        "      \"enabled\": false\n"
        "    }\n"
        "  ]\n"
        "}";
    EXPECT_EQ(public_calendar_text(config), expected);
}

TEST(PublicCalendarText, SortsByLowerCasedPublicNameByCodePointStably) {
    PublicCalendarConfig config;
    // Inserted in this order; "Alpha" and "alpha" tie and keep it.
    config.set_entry({"1", "beta"});
    // Must come last in the text although it was inserted second: its lower-cased first letter
    // lies behind "z".
    config.set_entry({"2", "Émile"});
    config.set_entry({"3", "Alpha"});
    config.set_entry({"4", "Zulu"});
    config.set_entry({"5", "alpha"});
    // "é" (U+00E9) comes after every ASCII letter.
    EXPECT_EQ(ids_in_text(public_calendar_text(config)), (std::vector<std::string>{"3", "5", "1", "4", "2"}));
    // The map itself keeps insertion order.
    EXPECT_EQ(public_names(config), (std::vector<std::string>{"beta", "Émile", "Alpha", "Zulu", "alpha"}));
}

TEST(PublicCalendarText, ReplacedEntryKeepsItsPlaceForTies) {
    PublicCalendarConfig config;
    config.set_entry({"1", "news"});
    config.set_entry({"2", "NEWS"});
    // Replaces the first entry. The names tie once lower-cased, so the order shows the position in
    // the map: had the entry been removed and added again, "2" would be written first.
    config.set_entry({"1", "News", "updated"});
    EXPECT_EQ(ids_in_text(public_calendar_text(config)), (std::vector<std::string>{"1", "2"}));
}

// ---- save ---------------------------------------------------------------------

TEST(PublicCalendarSave, WritesTheTextWithPlatformLineEndsAndReadsBackUnchanged) {
    TempDir dir;
    PublicCalendarConfig config(dir.file("public_calendar.json"));
    config.set_entry({"5", "Ночной эфир", "Музыка\nдо утра", "#A0B0C0", true});
    config.set_entry({"6", "Jazz", "", "#000000", false});
    config.save();

    const std::string bytes = dir.read("public_calendar.json");
    // The text is built with plain "\n"; the file gets the line ends of the platform. That is why
    // the bytes are compared through platform_line_ends.
    EXPECT_EQ(bytes, platform_line_ends(public_calendar_text(config)));
    EXPECT_NE(bytes.find("Ночной эфир"), std::string::npos) << "Cyrillic must be written as itself";
    EXPECT_EQ(bytes.find("\\u"), std::string::npos);
    EXPECT_EQ(bytes.back(), '}');

    // A second object reads the file, so the comparison cannot be met by what the first one still
    // holds in memory.
    PublicCalendarConfig reread(config.filename);
    reread.load();
    // Read back in file order: sorted by public name.
    EXPECT_EQ(reread.entries.values(),
              (std::vector<PublicCalendarEntry>{*config.get_entry("6"), *config.get_entry("5")}));
}

// One pass brings a hand-edited file to the written form: version becomes 1, texts are trimmed, a
// blank colour turns into the default, 0 becomes false and the entries are sorted. The unknown key
// "extra" survives behind the known ones.
TEST(PublicCalendarSave, LoadingAndSavingUnchangedNormalisesTheFile) {
    TempDir dir;
    const std::string path = dir.write("public_calendar.json",
                                       "{\"version\": 3, \"programs\": ["
                                       "{\"event_id\": \" 2 \", \"public_name\": \"  zulu \", \"color\": \" \"},"
                                       "{\"event_id\": \"1\", \"public_name\": \"Alpha\", \"description\": \" d \","
                                       " \"color\": \"#010203\", \"enabled\": 0, \"extra\": 1}]}");
    PublicCalendarConfig config(path);
    config.load();
    config.save();
    EXPECT_EQ(dir.read("public_calendar.json"), platform_line_ends("{\n"
                                                                   "  \"version\": 1,\n"
                                                                   "  \"programs\": [\n"
                                                                   "    {\n"
                                                                   "      \"event_id\": \"1\",\n"
                                                                   "      \"public_name\": \"Alpha\",\n"
                                                                   "      \"description\": \"d\",\n"
                                                                   "      \"color\": \"#010203\",\n"
                                                                   "      \"enabled\": false,\n"
                                                                   "      \"extra\": 1\n"
                                                                   "    },\n"
                                                                   "    {\n"
                                                                   "      \"event_id\": \"2\",\n"
                                                                   "      \"public_name\": \"zulu\",\n"
                                                                   "      \"description\": \"\",\n"
                                                                   "      \"color\": \"#4EA3FF\",\n"
                                                                   "      \"enabled\": true\n"
                                                                   "    }\n"
                                                                   "  ]\n"
                                                                   "}"));
}

TEST(PublicCalendarSave, FailedWriteKeepsThePreviousFileAndTheMap) {
    TempDir dir;
    // The longest name the file system allows: the old file can exist, but the
    // temporary file next to it cannot be created, whoever runs the test.
    const std::string path = dir.file(std::string(255 - 5, 'p') + ".json");
    const std::string before = "{\"programs\": [{\"event_id\": \"1\", \"public_name\": \"Old\"}]}";
    dir.write(std::filesystem::path(path).filename().string(), before);
    PublicCalendarConfig config(path);
    config.load();

    config.set_entry({"2", "New"});
    // Taken after the edit: the failed save must leave the unsaved entry "2" in memory, so that
    // the user can try again.
    const auto entries_before = config.entries.values();
    try {
        config.save();
        FAIL() << "save should fail";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(testing::kNameTooLongForTemporary), std::string::npos) << error.what();
    }
    EXPECT_EQ(testing::read_bytes(path), before);
    EXPECT_EQ(config.entries.values(), entries_before);
    // Counts the directory's entries. Just the old file may be there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}), 1)
        << "no temporary file left";
}

TEST(PublicCalendarSave, FolderInTheWayFailsWithTheSystemMessage) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "public_calendar.json");
    PublicCalendarConfig config(dir.file("public_calendar.json"));
    config.set_entry({"1", "News"});
    try {
        config.save();
        FAIL() << "save should fail";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), config.filename + ": " + testing::kFolderReplacedByFile);
    }
    // The folder must neither be removed nor replaced, and the entry below stays in memory.
    EXPECT_TRUE(std::filesystem::is_directory(config.filename));
    EXPECT_EQ(config.entries.size(), 1u);
}

#ifndef _WIN32  // folder permissions; Windows: test_file_io_windows.cpp
TEST(PublicCalendarSave, ReadOnlyFolderFailsAndKeepsThePreviousFile) {
    // The superuser may write in spite of the folder's permissions, so the save would succeed and
    // the test would fail for no reason.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TempDir dir;
    PublicCalendarConfig config(dir.file("public_calendar.json"));
    config.set_entry({"1", "Old"});
    config.save();
    const std::string before = dir.read("public_calendar.json");
    // Takes away the right to create files in the folder. The existing file itself stays writable,
    // so a save that wrote into it directly would succeed and destroy the old content.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    config.set_entry({"2", "New"});
    EXPECT_THROW(config.save(), FileError);
    EXPECT_EQ(dir.read("public_calendar.json"), before);
}
#endif

// ---- load ---------------------------------------------------------------------

struct ReadCase {
    const char* label;
    const char* item;  // JSON text of one element of "programs"
    // The whole map after loading; empty when the item is dropped because it has no usable id.
    std::vector<PublicCalendarEntry> expected;
};

// The flag "enabled" is off for false, zero, null and an empty string, array or object, and on for
// everything else. The strings "false" and "0" are not empty and so mean on. Trimming also removes
// U+00A0 and U+3000 but keeps a line break inside a text. Numbers and other values become their
// compact JSON text.
TEST(PublicCalendarLoad, ReadsItemsByTheReadingRules) {
    const std::vector<ReadCase> cases = {
        {"all fields",
         R"({"event_id": "1", "public_name": "N", "description": "D", "color": "#000000", "enabled": true})",
         {{"1", "N", "D", "#000000", true}}},
        {"missing fields default", R"({"event_id": "1"})", {{"1", "", "", "#4EA3FF", true}}},
        {"values trimmed",
         "{\"event_id\": \" 42 \", \"public_name\": \"\\u00a0 Jazz\\u3000\", \"description\": \" a\\nb \\n\"}",
         {{"42", "Jazz", "a\nb", "#4EA3FF", true}}},
        {"blank colour defaults", R"({"event_id": "1", "color": "   "})", {{"1", "", "", "#4EA3FF", true}}},
        {"whole number id", R"({"event_id": 42})", {{"42", "", "", "#4EA3FF", true}}},
        {"other values as compact JSON",
         R"({"event_id": "1", "public_name": 1.5, "description": [1, "a"], "color": true})",
         {{"1", "1.5", "[1,\"a\"]", "true", true}}},
        {"empty id dropped", R"({"event_id": "", "public_name": "N"})", {}},
        {"blank id dropped", R"({"event_id": "  ", "public_name": "N"})", {}},
        {"missing id dropped", R"({"public_name": "N"})", {}},
        {"enabled string false", R"({"event_id": "1", "enabled": "false"})", {{"1", "", "", "#4EA3FF", true}}},
        {"enabled false", R"({"event_id": "1", "enabled": false})", {{"1", "", "", "#4EA3FF", false}}},
        {"enabled 0", R"({"event_id": "1", "enabled": 0})", {{"1", "", "", "#4EA3FF", false}}},
        {"enabled 0.0", R"({"event_id": "1", "enabled": 0.0})", {{"1", "", "", "#4EA3FF", false}}},
        {"enabled null", R"({"event_id": "1", "enabled": null})", {{"1", "", "", "#4EA3FF", false}}},
        {"enabled empty string", R"({"event_id": "1", "enabled": ""})", {{"1", "", "", "#4EA3FF", false}}},
        {"enabled empty array", R"({"event_id": "1", "enabled": []})", {{"1", "", "", "#4EA3FF", false}}},
        {"enabled empty object", R"({"event_id": "1", "enabled": {}})", {{"1", "", "", "#4EA3FF", false}}},
        {"enabled 2", R"({"event_id": "1", "enabled": 2})", {{"1", "", "", "#4EA3FF", true}}},
        {"enabled -0.5", R"({"event_id": "1", "enabled": -0.5})", {{"1", "", "", "#4EA3FF", true}}},
        {"enabled [0]", R"({"event_id": "1", "enabled": [0]})", {{"1", "", "", "#4EA3FF", true}}},
        {"enabled {a:0}", R"({"event_id": "1", "enabled": {"a": 0}})", {{"1", "", "", "#4EA3FF", true}}},
        {"enabled string 0", R"({"event_id": "1", "enabled": "0"})", {{"1", "", "", "#4EA3FF", true}}},
    };
    TempDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        const PublicCalendarConfig config = load_programs(dir, std::string("[") + c.item + "]");
        EXPECT_EQ(config.entries.values(), c.expected);
    }
}

TEST(PublicCalendarLoad, LaterDuplicateWinsInTheFirstOnesPlace) {
    TempDir dir;
    // The third id is " 1". It equals "1" only after trimming, so duplicates must be looked for on
    // the trimmed id. The later values then take over the first position.
    const PublicCalendarConfig config = load_programs(dir, R"([
        {"event_id": "1", "public_name": "first"},
        {"event_id": "2", "public_name": "two"},
        {"event_id": " 1", "public_name": "second", "enabled": false}])");
    EXPECT_EQ(config.entries.values(),
              (std::vector<PublicCalendarEntry>{{"1", "second", "", "#4EA3FF", false}, {"2", "two"}}));
}

TEST(PublicCalendarLoad, AcceptsAnyObjectAndAByteOrderMark) {
    TempDir dir;
    // One object loads all the files in turn. The counts hold only if each load replaces the map
    // and does not add to it.
    PublicCalendarConfig config(dir.file("public_calendar.json"));
    const std::vector<std::pair<std::string, std::size_t>> files = {
        {"{}", 0},
        {R"({"version": 99, "other": [1]})", 0},
        {R"({"programs": []})", 0},
        {"\xEF\xBB\xBF{\"programs\": [{\"event_id\": \"1\"}]}", 1},
        {"\r\n{\"programs\": [{\"event_id\": \"1\"}, {\"event_id\": \"2\"}]}\r\n", 2},
    };
    for (const auto& [content, count] : files) {
        SCOPED_TRACE(content);
        dir.write("public_calendar.json", content);
        config.load();
        EXPECT_EQ(config.entries.size(), count);
    }
}

// A missing file is a normal start and no error. The entry set before shows that load really
// empties the map and does not just leave it alone.
TEST(PublicCalendarLoad, MissingFileEmptiesTheMap) {
    TempDir dir;
    PublicCalendarConfig config(dir.file("public_calendar.json"));
    config.set_entry({"1", "News"});
    config.load();
    EXPECT_TRUE(config.entries.empty());
}

TEST(PublicCalendarLoad, DefaultFileIsInTheWorkingDirectory) {
    TempDir dir;
    // The default name is relative, so the test changes into its own folder; otherwise it would
    // read whatever file lies where the tests are run.
    testing::ScopedWorkingDirectory cwd(dir.path());
    dir.write("public_calendar.json", R"({"programs": [{"event_id": "9", "public_name": "Here"}]})");
    PublicCalendarConfig config;
    EXPECT_EQ(config.filename, "public_calendar.json");
    config.load();
    EXPECT_EQ(public_names(config), std::vector<std::string>{"Here"});
}

struct BadFileCase {
    const char* label;
    std::string content;
    // Compared as a beginning only, so a message may go on with further detail from the parser.
    std::string message;  // after "{path}: "
};

TEST(PublicCalendarLoad, BadFilesFailNamingTheFileAndTheProblem) {
    // The two deep cases show the limit of 512 levels. Three are open before the id starts at
    // column 28, so bracket 510 opens level 513, at column 28 + 509 = 537. In the name case each
    // object takes five characters from column 48 on: 48 + 5 * 509 = 2593.
    const std::vector<BadFileCase> cases = {
        {"not UTF-8", "{\"programs\": [{\"event_id\": \"\xFF\"}]}", "the file is not valid UTF-8 text"},
        {"empty", "", "invalid JSON at line 1, column 1: syntax error while parsing value"},
        {"truncated", "{\"programs\": [", "invalid JSON at line 1, column 15: syntax error while parsing value"},
        {"error on line 3", "{\n  \"programs\": [\n    }\n]}", "invalid JSON at line 3, column 5: syntax error"},
        {"top level array", "[]", "the top level is not a JSON object"},
        {"top level string", "\"text\"", "the top level is not a JSON object"},
        {"programs an object", R"({"programs": {}})", "the value of \"programs\" is not a JSON array"},
        {"programs null", R"({"programs": null})", "the value of \"programs\" is not a JSON array"},
        {"item not an object", R"({"programs": [{"event_id": "1"}, "2"]})",
         "item 2 of \"programs\" is not a JSON object"},
        {"event id nested too deeply",
         R"({"programs": [{"event_id": )" + std::string(100000, '[') + std::string(100000, ']') + "}]}",
         "invalid JSON at line 1, column 537: nested too deeply"},
        {"public name nested too deeply",
         R"({"programs": [{"event_id": "1", "public_name": )" + [] {
             std::string text;
             // Opens 100000 objects, far more than a recursive reader's stack could be relied on
             // to take. The nesting has to be refused while it is being read.
             for (int i = 0; i < 100000; ++i) text += R"({"a":)";
             return text + "1" + std::string(100000, '}');
         }() + "}]}",
         "invalid JSON at line 1, column 2593: nested too deeply"},
        {"number out of range", R"({"programs": [{"event_id": 1e999}]})",
         "invalid JSON at line 1, column 32: number overflow parsing '1e999'"},
        {"text after a NUL", std::string(R"({"programs": []})") + '\0' + R"(, "more": [{}])",
         "invalid JSON at line 1, column 17: unexpected NUL character"},
    };
    TempDir dir;
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.label);
        PublicCalendarConfig config(dir.write("public_calendar.json", c.content));
        // An entry from before the load: a failed load must not leave it behind as if it had come
        // from the file.
        config.set_entry({"old", "Old"});
        try {
            config.load();
            ADD_FAILURE() << "load should fail";
        } catch (const SelectionFileError& error) {
            const std::string expected = config.filename + ": " + c.message;
            // Cutting the message to the expected length compares the beginning; a shorter message
            // simply does not match.
            EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected) << error.what();
        }
        EXPECT_TRUE(config.entries.empty());
    }
}

TEST(PublicCalendarLoad, ValuesNestedWithinTheLimitReadAsTheirText) {
    TempDir dir;
    // 500 brackets and the three levels around them make 503, below the limit of 512. The id then
    // becomes the compact JSON text, which equals the input because that holds no spaces.
    const std::string deep = std::string(500, '[') + "7" + std::string(500, ']');
    PublicCalendarConfig config(dir.write("public_calendar.json", R"({"programs": [{"event_id": )" + deep + "}]}"));
    config.load();
    ASSERT_EQ(config.entries.size(), 1u);
    EXPECT_EQ(config.entries.values()[0].event_id, deep);
}

#ifndef _WIN32
TEST(PublicCalendarLoad, ALinkToNothingIsAnErrorNotAnEmptySelection) {
    TempDir dir;
    // The link's target does not exist. A check that follows links reports this like a missing
    // file, which would load as an empty selection.
    std::filesystem::create_symlink(dir.path() / "moved.json", dir.path() / "public_calendar.json");
    PublicCalendarConfig config(dir.file("public_calendar.json"));
    EXPECT_THROW(config.load(), SelectionFileError);
    std::string message;
    try {
        // Loaded a second time because EXPECT_THROW above does not give access to the exception's
        // text.
        config.load();
    } catch (const SelectionFileError& error) {
        message = error.what();
    }
    EXPECT_EQ(message, config.filename + ": the link leads nowhere: No such file or directory");
}
#endif

TEST(PublicCalendarLoad, UnreadablePathFailsWithTheSystemMessage) {
    TempDir dir;
    // A folder under the file's name exists, so this is not the missing-file case, but it cannot
    // be read as a file.
    std::filesystem::create_directory(dir.path() / "public_calendar.json");
    PublicCalendarConfig config(dir.file("public_calendar.json"));
    EXPECT_THROW(config.load(), FileError);
}

// ---- entries ------------------------------------------------------------------

TEST(PublicCalendarConfig, DisabledEntriesAreStoredButNotSelected) {
    PublicCalendarConfig config;
    config.set_entry({"1", "On"});
    // Stored with its details but switched off: selected_ids leaves it out, while get_entry still
    // finds it. For an id without entry get_entry returns null, so callers must test the pointer.
    config.set_entry({"2", "Off", "", DEFAULT_PUBLIC_COLOR, false});

    EXPECT_EQ(config.selected_ids(), std::set<std::string>{"1"});
    ASSERT_NE(config.get_entry("2"), nullptr);
    EXPECT_EQ(config.get_entry("2")->public_name, "Off");
    EXPECT_EQ(config.get_entry("3"), nullptr);

    // Switching off goes through the same set_entry; the entry keeps its first place in the map.
    config.set_entry({"1", "Renamed", "", DEFAULT_PUBLIC_COLOR, false});
    EXPECT_TRUE(config.selected_ids().empty());
    EXPECT_EQ(public_names(config), (std::vector<std::string>{"Renamed", "Off"}));
}

// ---- candidates ---------------------------------------------------------------

TEST(PublicCalendarCandidates, OneCandidatePerIdWithTheEntrysDetails) {
    PublicCalendarConfig config;
    config.set_entry({"4", "Night Jazz", "Late", "#101010", false});
    config.set_entry({"5", "", "", "#202020"});
    config.set_entry({"6", "Renamed Show", "Saved", "#303030"});
    // An entry without an event of its own gives no candidate; only the events of the list do.
    config.set_entry({"99", "No such event"});
    // Of two events with the id "4" the first decides name and group. The event without an id and
    // the null pointer are passed over.
    const EventList events = {
        make_event("4", "jazz", "Music"),
        make_event("", "no id"),
        make_event("5", "Empty public name"),
        make_event("4", "Jazz duplicate", "Other"),
        make_event("6", "New Internal Name", "Talk"),
        make_event("7", "Beta", "News"),
        nullptr,
    };
    // Sorted by the event's internal name, not the public one: "jazz" stands before "New Internal
    // Name" whatever the entries say. Event 7 has no entry and gets its own name and the default
    // colour. Event 5 has an entry with an empty public name, and that stays empty.
    const std::vector<EventCandidate> expected = {
        {"7", "Beta", "News", false, "Beta", "", "#4EA3FF"},
        {"5", "Empty public name", "", true, "", "", "#202020"},
        {"4", "jazz", "Music", false, "Night Jazz", "Late", "#101010"},
        {"6", "New Internal Name", "Talk", true, "Renamed Show", "Saved", "#303030"},
    };
    EXPECT_EQ(config.build_event_candidates(events), expected);
}

TEST(PublicCalendarCandidates, SortedByLowerCasedNameThenIdByCodePoint) {
    const PublicCalendarConfig config;
    const EventList events = {
        make_event("9", "news"), make_event("10", "News"), make_event("1", "Ärzte"),
        make_event("2", "zebra"), make_event("3", "ALPHA"),
    };
    std::vector<std::string> order;
    for (const auto& candidate : config.build_event_candidates(events)) order.push_back(candidate.event_id);
    // "news" and "News" tie once lower-cased, so the id decides, and as text: "10" sorts before
    // "9". "Ärzte" comes after "zebra" because the code point of its first letter is higher.
    EXPECT_EQ(order, (std::vector<std::string>{"3", "10", "9", "2", "1"}));
}

// ---- merging the tab's rows into the saved selection -------------------------------

std::vector<std::string> kept_ids(const PublicEntryMap& entries) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries.kept(i)) ids.push_back(entries.values()[i].event_id);
    return ids;
}

// Rows come first in the result, in their order, followed by the saved entries that have no row.
// Unticking disables an entry and does not delete it, so its texts are there when it is ticked
// again. An unticked row without entry is stored only if something in it differs from the
// defaults: "g" vanishes, while "j" stays because of its colour.
TEST(PublicCalendarMerge, KeepsEverythingTheRowsDoNotShowAsTicked) {
    PublicEntryMap saved;
    saved.set({"a", "Morning", "Wake up", "#112233", true});
    saved.set({"b", "Evening", "Unticked for the season", "#445566", true});
    saved.set({"c", "Talk", "Was off already", "#778899", false});
    saved.set({"d", "Summer Show", "Not in this scheduler file", "#AABBCC", true});
    saved.set({"e", "Old Show", "", "#DDEEFF", false});
    const std::vector<SelectionRow> rows = {
        {"a", "morning_show", true, "Morning Live", "Edited", "#112233"},
        {"b", "evening_show", false, "Evening", "Unticked for the season", "#445566"},
        {"c", "talk", false, "Talk", "Was off already", "#778899"},
        {"f", "jazz", true, "", "", ""},                        // ticked, no entry: internal name, default colour
        {"g", "news", false, "news", "", "#4EA3FF"},             // as every event without entry: nothing
        {"h", "quiz", false, "quiz", "Described", "#4EA3FF"},    // edited while unticked: kept disabled
        {"i", "charts", false, "Top 40", "", "#4EA3FF"},
        {"j", "weather", false, "weather", "", "#000000"},
    };
    const PublicEntryMap merged = merged_selection(saved, rows);
    EXPECT_EQ(merged.values(), (std::vector<PublicCalendarEntry>{
                                   {"a", "Morning Live", "Edited", "#112233", true},
                                   {"b", "Evening", "Unticked for the season", "#445566", false},
                                   {"c", "Talk", "Was off already", "#778899", false},
                                   {"f", "jazz", "", "#4EA3FF", true},
                                   {"h", "quiz", "Described", "#4EA3FF", false},
                                   {"i", "Top 40", "", "#4EA3FF", false},
                                   {"j", "weather", "", "#000000", false},
                                   {"d", "Summer Show", "Not in this scheduler file", "#AABBCC", true},
                                   {"e", "Old Show", "", "#DDEEFF", false},
                               }));
    EXPECT_EQ(kept_ids(merged), (std::vector<std::string>{"d", "e"}));
    // Saving what was saved again changes nothing.
    EXPECT_EQ(merged_selection(merged, rows).values(), merged.values());

    // What is published and suggested: the enabled entries only.
    PublicCalendarConfig config;
    config.entries = merged;
    // "d" has no row but is still enabled, so it remains published even though the scheduler file
    // at hand does not contain it.
    EXPECT_EQ(config.selected_ids(), (std::set<std::string>{"a", "d", "f"}));
}

// A length is "auto", "until_next" or whole minutes from 1 to 1079, as a number or as text. 1080
// and 1.5 are refused with one warning each and read as automatic, but the values themselves stay
// in the file.
TEST(PublicCalendarLength, ReadWrittenAndKeptWithTheKeysNotKnownHere) {
    TempDir dir;
    std::ostringstream warnings;
    PublicCalendarConfig config(dir.write(
        "public_calendar.json",
        "{\"programs\": ["
        "{\"event_id\": \"a\", \"public_name\": \"A\", \"length\": 90, \"rating\": {\"stars\": 4}, \"tags\": [1]},"
        "{\"event_id\": \"b\", \"public_name\": \"B\", \"length\": \" until_next \"},"
        "{\"event_id\": \"c\", \"public_name\": \"C\", \"length\": \"auto\"},"
        "{\"event_id\": \"d\", \"public_name\": \"D\"},"
        "{\"event_id\": \"e\", \"public_name\": \"E\", \"length\": 1080},"
        "{\"event_id\": \"f\", \"public_name\": \"F\", \"length\": \"1079\"},"
        "{\"event_id\": \"g\", \"public_name\": \"G\", \"length\": 1.5}]}"));
    config.load(warnings);
    // Dereferences the entry without a test, so it may be asked only for ids that the file above
    // contains.
    const auto length_of = [&](const char* id) { return config.get_entry(id)->length; };
    EXPECT_EQ(length_of("a"), ProgramLength::fixed(90));
    EXPECT_EQ(length_of("b"), ProgramLength::until_next());
    EXPECT_EQ(length_of("c"), ProgramLength::automatic());
    EXPECT_EQ(length_of("d"), ProgramLength::automatic());
    EXPECT_EQ(length_of("e"), ProgramLength::automatic());
    EXPECT_EQ(length_of("f"), ProgramLength::fixed(1079));
    EXPECT_EQ(length_of("g"), ProgramLength::automatic());
    EXPECT_EQ(warnings.str(),
              "Warning: " + config.filename + ": entry \"e\": length 1080 is not \"auto\", \"until_next\" or whole "
              "minutes from 1 to 1079; automatic length used.\n"
              "Warning: " + config.filename + ": entry \"g\": length 1.5 is not \"auto\", \"until_next\" or whole "
              "minutes from 1 to 1079; automatic length used.\n");

    // Saved: lengths that are set, unknown keys in their order, and a length
    // that could not be read as it was; "auto" is the same as none.
    const nlohmann::json saved = nlohmann::json::parse(public_calendar_text(config));
    // The index follows the written order. The public names A to G are sorted already, so index 0
    // is "a" and index 6 is "g".
    const auto item = [&](std::size_t i) { return saved["programs"][i]; };
    EXPECT_EQ(item(0)["length"], 90);
    EXPECT_EQ(item(0)["rating"], nlohmann::json({{"stars", 4}}));
    EXPECT_EQ(item(0)["tags"], nlohmann::json::array({1}));
    EXPECT_EQ(item(1)["length"], "until_next");
    EXPECT_FALSE(item(2).contains("length"));
    EXPECT_FALSE(item(3).contains("length"));
    EXPECT_EQ(item(4)["length"], 1080);
    // Read from the text "1079" but written as a number: a length that was understood is written
    // in its normal form.
    EXPECT_EQ(item(5)["length"], 1079);
    EXPECT_EQ(item(6)["length"], 1.5);
    const std::string text = public_calendar_text(config);
    // find returns npos when the text is absent, which is larger than the size. The comparison
    // therefore also proves that the keys stand in this order: enabled, length, then the unknown
    // ones.
    EXPECT_LT(text.find("\"enabled\": true,\n      \"length\": 90,\n      \"rating\""), text.size());

    // A length set by the operator replaces one that could not be read.
    PublicCalendarEntry fixed = *config.get_entry("e");
    fixed.length = ProgramLength::until_next();
    config.set_entry(fixed);
    EXPECT_EQ(nlohmann::json::parse(public_calendar_text(config))["programs"][4]["length"], "until_next");
}

TEST(PublicCalendarLength, TextsAndRowsCarryIt) {
    // 0 and 1080 lie just outside the range on either side. "Auto" shows that case matters, and
    // "12a" that trailing characters are not ignored.
    for (const char* bad : {"", "0", "-5", "1080", "12a", "90 minutes", "Auto", "99999"})
        EXPECT_FALSE(parse_program_length(bad)) << bad;
    EXPECT_EQ(parse_program_length(" 45 "), ProgramLength::fixed(45));
    EXPECT_EQ(program_length_text(ProgramLength::fixed(45)), "45");
    EXPECT_EQ(program_length_text(ProgramLength::automatic()), "auto");
    // fixed() limits its argument: 5000 becomes 1079, the longest length, whereas
    // parse_program_length refuses a number that is too large.
    EXPECT_EQ(ProgramLength::fixed(5000), ProgramLength::fixed(1079));

    PublicEntryMap saved;
    // other_keys holds the unknown keys with their values as JSON text, so the number 4 is stored
    // as "4".
    PublicCalendarEntry kept{.event_id = "a",
                             .public_name = "A",
                             .description = "",
                             .color = "#4EA3FF",
                             .enabled = true,
                             .length = ProgramLength::fixed(30),
                             .other_keys = {{"rating", "4"}}};
    saved.set(kept);
    SelectionRow ticked{"a", "a", true, "A", "", "#4EA3FF", ProgramLength::until_next()};
    // Unticked and without entry, but its length differs from automatic. That is reason enough to
    // store it disabled; the plain row after it leaves nothing behind.
    SelectionRow unticked{"b", "b", false, "b", "", "#4EA3FF", ProgramLength::fixed(60)};
    SelectionRow plain{"c", "c", false, "c", "", "#4EA3FF"};
    const PublicEntryMap merged = merged_selection(saved, {ticked, unticked, plain});
    // The expected entry is the saved one with only the length replaced. Because kept also carries
    // "rating", the comparison proves that a merge with a row does not drop unknown keys.
    kept.length = ProgramLength::until_next();
    EXPECT_EQ(merged.values(), (std::vector<PublicCalendarEntry>{
                                   kept, {"b", "b", "", "#4EA3FF", false, ProgramLength::fixed(60)}}));

    // Built in a lambda so that the event is complete before it becomes const.
    EventList events = {std::make_shared<const Event>([] {
        Event event;
        event.id = "a";
        event.name = "a";
        return event;
    }())};
    PublicCalendarConfig config;
    config.set_entry(kept);
    // The candidate takes its length from the entry, so the tab shows the saved value.
    EXPECT_EQ(config.build_event_candidates(events).front().length, ProgramLength::until_next());
}

TEST(PublicCalendarMerge, WithoutRowsTheFileIsWrittenAsItWas) {
    // A window opened on an empty or half-written scheduler file has no rows
    // (or only some): a save writes the file it read.
    TempDir dir;
    PublicCalendarConfig written(dir.file("public_calendar.json"));
    written.set_entry({"1", "Alpha", "First", "#000000", true});
    written.set_entry({"2", "beta", "", "#4EA3FF", false});
    written.set_entry({"3", "Gamma", "Third", "#FFFFFF", true});
    written.save();
    // The reference is what the program itself wrote, so any later difference comes from the merge
    // and not from a change of layout.
    const std::string before = dir.read("public_calendar.json");
    // Once with no rows and once with just the disabled "beta", exactly as saved. In the second
    // case the merge puts "beta" before the entries without row, and the writer must still restore
    // the file's order.
    for (const std::vector<SelectionRow>& rows :
         {std::vector<SelectionRow>{}, std::vector<SelectionRow>{{"2", "beta", false, "beta", "", "#4EA3FF"}}}) {
        PublicCalendarConfig config(written.filename);
        config.load();
        // The order in which the tab saves: load, merge the rows into the loaded entries, then
        // write.
        config.entries = merged_selection(config.entries, rows);
        config.save();
        EXPECT_EQ(dir.read("public_calendar.json"), before) << rows.size() << " rows";
    }
}

// The written order is a merge of two sequences: the rows sorted by name, and the kept entries in
// the order they had. By hand, Mike and Yankee both sort before Zulu and are written first; then
// Zulu, and Alpha after it, because kept entries never overtake one another.
TEST(PublicCalendarMerge, EntriesWithoutRowKeepTheirOrderAmongTheSortedRows) {
    struct Case {
        const char* label;
        std::vector<const char*> kept_names;  // entries without row, in file order
        std::vector<std::string> written;     // ids as written
    };
    const std::vector<Case> cases = {
        // Sorted in the file, as this program writes it: the whole file stays sorted.
        {"sorted", {"Alpha", "Zulu"}, {"k1", "r1", "r2", "k2"}},
        // Out of order by hand: they keep that order, the rows are merged in by name.
        {"by hand", {"Zulu", "Alpha"}, {"r1", "r2", "k1", "k2"}},
        // Equal names: the kept entry comes first.
        {"tie", {"mike"}, {"k1", "r1", "r2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PublicEntryMap saved;
        for (std::size_t i = 0; i < c.kept_names.size(); ++i)
            saved.set({"k" + std::to_string(i + 1), c.kept_names[i]});
        PublicCalendarConfig config;
        // The rows are given with Yankee before Mike, so the result also shows that rows are
        // sorted while kept entries are not.
        config.entries = merged_selection(saved, {{"r2", "x", true, "Yankee", "", ""}, {"r1", "y", true, "Mike", "", ""}});
        EXPECT_EQ(ids_in_text(public_calendar_text(config)), c.written);
    }
}

// ---- limits of the public texts ---------------------------------------------------

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// The limits count characters, not bytes: 200 two-byte letters are 400 bytes and still fit. "word
// " repeated is cut after 2000 characters, at the end of the 400th word; the space that is left at
// the end is trimmed, hence 1999.
TEST(PublicCalendarLimits, LongTextsAreCutAtACharacterWhenReadWithOneWarningPerEntry) {
    const std::string cyrillic = "\xD0\xAF";  // one character, two bytes
    struct Case {
        const char* label;
        std::string public_name;
        std::string description;
        std::string expected_name;
        std::string expected_description;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"within the limits", repeated(cyrillic, 200), repeated("d", 2000), repeated(cyrillic, 200),
         repeated("d", 2000), ""},
        {"long name", repeated(cyrillic, 3000), "short", repeated(cyrillic, 200), "short",
         "Warning: public_calendar.json: entry \"7\": public name cut to 200 characters.\n"},
        {"long description", "Name", repeated("word ", 2000), "Name", repeated("word ", 400).substr(0, 1999),
         "Warning: public_calendar.json: entry \"7\": description cut to 2000 characters.\n"},
        {"both", repeated("n", 201), repeated(cyrillic, 100000), repeated("n", 200), repeated(cyrillic, 2000),
         "Warning: public_calendar.json: entry \"7\": public name cut to 200 characters, description cut to 2000 "
         "characters.\n"},
    };
    TempDir dir;
    // With the default relative file name the warnings begin with just "public_calendar.json", so
    // the expected texts can be written out in full.
    const testing::ScopedWorkingDirectory cwd(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        nlohmann::json item = {{"event_id", "7"}, {"public_name", c.public_name}, {"description", c.description}};
        // item is an object and no pair of key and value, so nlohmann::json makes an array of the
        // inner braces. The second entry shows that cutting one entry leaves its neighbour alone.
        nlohmann::json document = {{"programs", {item, {{"event_id", "8"}, {"public_name", "Other"}}}}};
        dir.write("public_calendar.json", document.dump());
        PublicCalendarConfig config;
        std::ostringstream warnings;
        config.load(warnings);
        // Stops here if the entry is missing, because the lines below dereference the pointer.
        ASSERT_NE(config.get_entry("7"), nullptr);
        EXPECT_EQ(config.get_entry("7")->public_name, c.expected_name);
        EXPECT_EQ(config.get_entry("7")->description, c.expected_description);
        EXPECT_EQ(warnings.str(), c.warning);
        EXPECT_EQ(config.get_entry("8")->public_name, "Other");
    }
}

// The same limits apply to texts typed in the tab, so a saved file does not have to be cut, with a
// warning, at the next load.
TEST(PublicCalendarLimits, TheTabStoresNoLongerTexts) {
    const std::string long_name(10000, 'L');
    const PublicCalendarEntry entry = ticked_entry({"1", long_name, true, "", std::string(5000, 'd'), ""});
    EXPECT_EQ(entry.public_name, std::string(200, 'L'));
    EXPECT_EQ(entry.description, std::string(2000, 'd'));
    // An unticked row whose only change is the cut of its long internal name writes nothing.
    EXPECT_TRUE(merged_selection({}, {{"1", long_name, false, std::string(200, 'L'), "", "#4EA3FF"}}).empty());
    // Trimmed on both sides of the cut: "a  b" cut to three characters leaves "a  ", and the
    // spaces at its end go as well.
    EXPECT_EQ(limited_text("  a  b  ", 3), "a");
    // Trimming has to come before the cut. Cut first, the three characters would be two spaces and
    // "a", and the "b" would be lost.
    EXPECT_EQ(limited_text("  ab  ", 3), "ab");
}

}  // namespace
}  // namespace tallomar

// ---- programme cards -------------------------------------------------------

namespace tallomar {
namespace {

TEST(ProgramCardKeys, AreReadKeptWithTheUnknownKeysAndWrittenBackWhenSet) {
    TempDir dir;
    std::ostringstream warnings;
    PublicCalendarConfig config(dir.write("public_calendar.json", R"({"programs": [
        {"event_id": "7", "public_name": "Night", "hosts": " Мария Петрова & Иван Иванов ", "future": [1],
         "url": "https://radio.example/night", "listen_again_url": "HTTP://radio.example/podcast?a=1&b=2",
         "image": {"source": "/pictures/night.png", "sha256": "ab12"}},
        {"event_id": "8", "public_name": "Plain"}]})"));
    config.load(warnings);
    EXPECT_EQ(warnings.str(), "");
    const ProgramCard expected{"Мария Петрова & Иван Иванов", "https://radio.example/night",
                               "HTTP://radio.example/podcast?a=1&b=2", {"/pictures/night.png", "ab12"}};
    EXPECT_EQ(config.get_entry("7")->card, expected);
    // An entry without card keys has an empty card and no warning, because the keys are optional.
    EXPECT_TRUE(config.get_entry("8")->card.empty());
    const std::string text = public_calendar_text(config);
    // The raw string begins in the middle of a line and spans several, so indentation and key
    // order are compared exactly. Changing the indentation of these lines would change the
    // expected text.
    EXPECT_NE(text.find(R"(    "enabled": true,
      "hosts": "Мария Петрова & Иван Иванов",
      "url": "https://radio.example/night",
      "listen_again_url": "HTTP://radio.example/podcast?a=1&b=2",
      "image": {
        "source": "/pictures/night.png",
        "sha256": "ab12"
      },
      "future": [
        1
      ]
    })"), std::string::npos) << text;
    // An entry without a card writes none of its keys.
    EXPECT_NE(text.find("\"public_name\": \"Plain\",\n      \"description\": \"\",\n      \"color\": \"#4EA3FF\",\n"
                        "      \"enabled\": true\n    }"),
              std::string::npos) << text;
}

TEST(ProgramCardKeys, AddressesThatAreNotHttpAreLeftOutWithOneWarningAndKeptInTheFile) {
    struct Case {
        // Inserted as JSON text for both address keys, so each case tests url and listen_again_url
        // together and can also use values that are not strings.
        const char* value;  // JSON
        bool used;
    };
    const std::vector<Case> cases = {
        {R"("https://radio.example/a?b=1#c")", true}, {R"("http://radio.example")", true},
        {R"("HtTpS://radio.example/")", true},        {"\"javascript:alert(1)\"", false},
        {R"("data:text/html,<b>")", false},           {R"("ftp://radio.example/")", false},
        {R"("//radio.example/")", false},             {R"("https://")", false},
        {R"("https:///path")", false},                {R"("https://radio.example/a b")", false},
        {R"("https://radio.example/\"onclick=\"x")", false}, {R"("https://a.example/\u0000")", false},
        {R"(42)", false},                             {R"({"href": "https://radio.example/"})", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::ostringstream warnings;
        // Put together by hand and not through a JSON object, so that the value reaches the reader
        // exactly as the case spells it.
        PublicCalendarConfig config(dir.write("public_calendar.json", std::string(R"({"programs": [{"event_id": "7", )") +
                                                                          R"("url": )" + c.value +
                                                                          R"(, "listen_again_url": )" + c.value + "}]}"));
        config.load(warnings);
        const ProgramCard& card = config.get_entry("7")->card;
        if (c.used) {
            EXPECT_EQ(warnings.str(), "");
            // Parsing the case's value removes its quotes and escapes, which leaves the text the
            // card must hold.
            EXPECT_EQ(card.url, nlohmann::json::parse(c.value).get<std::string>());
            // The checks below are for refused addresses only.
            continue;
        }
        EXPECT_TRUE(card.url.empty());
        EXPECT_TRUE(card.listen_again_url.empty());
        // In the file's order of keys as read (by name).
        EXPECT_EQ(warnings.str(), "Warning: " + config.filename + ": entry \"7\": listen_again_url is not an http:// "
                                  "or https:// address and is not used, url is not an http:// or https:// address "
                                  "and is not used.\n");
        // Nothing of the file is lost on a save.
        const nlohmann::json written = nlohmann::json::parse(public_calendar_text(config));
        EXPECT_EQ(written["programs"][0]["url"], nlohmann::json::parse(c.value));
        EXPECT_EQ(written["programs"][0]["listen_again_url"], nlohmann::json::parse(c.value));
    }
}

TEST(ProgramCardKeys, LongHostsAreCutAndAPictureNotAnObjectIsLeftOut) {
    TempDir dir;
    std::ostringstream warnings;
    // With the accented letter between two runs of 150 the text has 301 characters. The cut at 200
    // keeps 150, the letter and 49 more. Counted in bytes it would keep only 48, since the letter
    // takes two.
    const std::string hosts(150, 'a');
    PublicCalendarConfig config(dir.write("public_calendar.json",
                                          R"({"programs": [{"event_id": "7", "hosts": ")" + hosts + "\u00e9" + hosts +
                                              R"(", "image": "night.png"}]})"));
    config.load(warnings);
    const ProgramCard& card = config.get_entry("7")->card;
    EXPECT_EQ(card.hosts, hosts + "\u00e9" + std::string(49, 'a'));
    EXPECT_TRUE(card.image.empty());
    // Both problems of the entry are joined in a single warning, the cut first and the unusable
    // picture second.
    EXPECT_EQ(warnings.str(), "Warning: " + config.filename + ": entry \"7\": hosts cut to 200 characters, image is "
                              "not an object with the texts \"source\" and \"sha256\" and is not used.\n");
    // The unusable picture value is written back as the plain text it was.
    EXPECT_EQ(nlohmann::json::parse(public_calendar_text(config))["programs"][0]["image"], "night.png");
}

TEST(ProgramCardKeys, ASaveOfTheTabKeepsTheSavedCardOfARowThatDidNotEditIt) {
    PublicEntryMap saved;
    PublicCalendarEntry night{"n", "Night"};
    night.card = {"Host", "https://radio.example/", "", {"/p/n.png", "ff"}};
    saved.set(night);
    // No card is set in this row. The merge must take that as "not edited" and keep the saved
    // card, not as an empty card that clears it.
    SelectionRow untouched{"n", "Night", true, "Night", "", DEFAULT_PUBLIC_COLOR};
    EXPECT_EQ(merged_selection(saved, {untouched}).find("n")->card, night.card);
    SelectionRow edited = untouched;
    // A card that is set replaces the saved one completely: the empty picture removes the old one.
    // Its texts go through the same rules as those of a file, so the hosts are trimmed and the
    // address that is not http becomes empty.
    edited.card = ProgramCard{"  New host  ", "javascript:x", "https://radio.example/again", {}};
    const ProgramCard expected{"New host", "", "https://radio.example/again", {}};
    EXPECT_EQ(merged_selection(saved, {edited}).find("n")->card, expected);
    // An unticked row of an event without entry but with a card is kept.
    SelectionRow hosted{"h", "Hosted", false, "Hosted", "", DEFAULT_PUBLIC_COLOR};
    // Hosts are the only thing that differs from the defaults here, and that is enough to keep the
    // unticked row. The same row without a card, below, is dropped.
    hosted.card = ProgramCard{"Host"};
    EXPECT_NE(merged_selection({}, {hosted}).find("h"), nullptr);
    EXPECT_EQ(merged_selection({}, {SelectionRow{"h", "Hosted", false, "Hosted", "", DEFAULT_PUBLIC_COLOR}}).find("h"), nullptr);
}

}  // namespace
}  // namespace tallomar
