#include "source/parser.h"

#include <gtest/gtest.h>

#include "support/platform_text.h"
#include "support/temp_dir.h"
#include "util/errors.h"

namespace tallomar {
namespace {

using Items = std::vector<OrderedStringMap::Item>;

TEST(ParseSections, ReadsSectionsInFileOrder) {
    const auto sections = parse_sections(
        "ignored=before any header\n"
        "[event1]\n"
        "  ID = 7  \n"
        "TaskName=Night Jazz\n"
        "\n"
        "[event2]\r\n"
        "ID=8\r\n");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].map().items(), (Items{{"ID", "7"}, {"TaskName", "Night Jazz"}}));
    EXPECT_EQ(sections[1].map().items(), (Items{{"ID", "8"}}));
}

TEST(ParseSections, AppliesTheLineRules) {
    const auto sections = parse_sections(
        "[event1] anything after the header is ignored\n"
        "Description=a=b+c\n"      // the value keeps further "=" signs
        "=value without key\n"     // ignored
        "no equals sign\n"         // ignored
        "Key=first\n"
        "Key=second\n"             // later value wins, first position kept
        "key=lower\n"              // keys are case-sensitive
        "[Event2]\n"               // not an event header: lines go to the open section
        "Group=after capital E\n"
        "[settings]\n"
        "Extra=1\n"
        "[event3]\n"
        "[event4]\n");
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].map().items(), (Items{{"Description", "a=b+c"},
                                          {"Key", "second"},
                                          {"key", "lower"},
                                          {"Group", "after capital E"},
                                          {"Extra", "1"}}));
    EXPECT_TRUE(sections[1].map().empty());
    EXPECT_TRUE(sections[2].map().empty());
}

TEST(ParseSections, CleansBytesBeforeReading) {
    const auto sections = parse_sections(
        "\xEF\xBB\xBF[event1]\n"               // byte-order mark before the first header
        "TaskName=Caf\xC3\xA9\xFF Bar\n"        // stray byte dropped
        "\xC2\xA0GroupName=News\xE3\x80\x80\n"  // Unicode white space trimmed
        "[ev\xFF" "ent2]\n");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].map().items(), (Items{{"TaskName", "Caf\xC3\xA9 Bar"}, {"GroupName", "News"}}));
}

// Lines of every length up to a few words, ended by each kind of line break,
// so that breaks fall at every place of the eight bytes read at a time.
TEST(ParseSections, FindsEveryLineBreakWhereverItFalls) {
    const char* const breaks[] = {"\n", "\r", "\r\n"};
    std::string text = "[event1]";
    Items expected;
    for (std::size_t length = 0; length < 30; ++length) {
        const std::string key = "K" + std::to_string(length);
        const std::string value(length, 'v');
        text += breaks[length % 3] + key + "=" + value;
        expected.emplace_back(key, value);
    }
    text += "\r";
    const auto sections = parse_sections(text);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].map().items(), expected);
}

// Invisible characters left at the start of a line (a NUL, a second
// byte-order mark, a zero-width space pasted along) must not hide the event
// header after them, which would merge that event into the one before; nor
// the key of a key line.
TEST(ParseSections, InvisibleCharactersBeforeAHeaderOrAKeyAreSkipped) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string prefix;
    } cases[] = {
        {"NUL", "\0"s},
        {"NULs", "\0\0\0"s},
        {"byte-order mark", "\xEF\xBB\xBF"},
        {"zero-width space", "\xE2\x80\x8B"},
        {"zero-width non-joiner", "\xE2\x80\x8C"},
        {"zero-width joiner", "\xE2\x80\x8D"},
        {"word joiner", "\xE2\x81\xA0"},
        {"mixed with white space", "\0 \xEF\xBB\xBF\t\xE2\x80\x8B\xC2\xA0\xE2\x81\xA0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sections = parse_sections("\xEF\xBB\xBF" + c.prefix + "[event1]\nID=1\n" + c.prefix + "[event2]\n" +
                                             c.prefix + "ID=2\nTaskName=" + c.prefix + "x\n" + c.prefix + "\n");
        EXPECT_EQ(sections.size(), 2u);
        if (sections.size() != 2u) continue;
        EXPECT_EQ(sections[0].map().items(), (Items{{"ID", "1"}}));
        // A value keeps what follows its "=".
        EXPECT_EQ(sections[1].map().items(), (Items{{"ID", "2"}, {"TaskName", c.prefix + "x"}}));
    }
    // Inside a line they are text: this is no header, and this key is another.
    const auto sections = parse_sections("[event1]\n[ev\xE2\x80\x8B" "ent2]\nI\xE2\x80\x8B" "D=3\n");
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].map().items(), (Items{{"I\xE2\x80\x8B" "D", "3"}}));
}

TEST(ParseSections, EmptyOrHeaderlessTextGivesNoSections) {
    EXPECT_TRUE(parse_sections("").empty());
    EXPECT_TRUE(parse_sections("ID=1\n[Event1]\nID=2\n").empty());
}

TEST(LoadEvents, ReportsMissingAndUnreadablePaths) {
    testing::TempDir dir;
    const std::string missing = dir.file("nothing here.sdl");
    try {
        load_events(missing);
        FAIL() << "no error";
    } catch (const FileNotFoundError& error) {
        EXPECT_EQ(std::string(error.what()), missing);
    }
    try {
        load_events(dir.path().string());
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), dir.path().string() + ": " + testing::kFolderOpenedAsFile);
    }
    EXPECT_EQ(load_events(dir.write("Admin.sdl", "[event1]\nID=1\n")).size(), 1u);
}

}  // namespace
}  // namespace tallomar
