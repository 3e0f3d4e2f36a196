#include "source/file_encoding.h"

#include <gtest/gtest.h>

#include "source/database.h"
#include "support/temp_dir.h"
#include "util/errors.h"

namespace tallomar {
namespace {

using namespace std::string_literals;

// The text as UTF-16 code units in the given byte order, after its mark.
std::string utf16(const std::u16string& text, bool little_endian) {
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += little_endian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

TEST(SchedulerFileText, DecodesUtf16WithItsMark) {
    const std::u16string text = u"[event1]\r\nTaskName=Нощен джаз \U0001F3B7\r\n";
    const std::string utf8 = "[event1]\r\nTaskName=\u041d\u043e\u0449\u0435\u043d \u0434\u0436\u0430\u0437 \U0001F3B7\r\n";
    EXPECT_EQ(scheduler_file_text("a.sdl", utf16(text, true)), utf8);
    EXPECT_EQ(scheduler_file_text("a.sdl", utf16(text, false)), utf8);
    // An unpaired surrogate and a last odd byte are dropped.
    EXPECT_EQ(scheduler_file_text("a.sdl", utf16(u"a\xD800" u"b\xDC00" u"c", true) + "x"), "abc");
    EXPECT_EQ(scheduler_file_text("a.sdl", "\xFF\xFE"), "");
}

TEST(SchedulerFileText, LeavesOtherBytesAsTheyAre) {
    for (const std::string& bytes : {""s, "[event1]\nID=1\n"s, "\xEF\xBB\xBF[event1]"s, "a\0"s, "\xFF\xFF"s})
        EXPECT_EQ(scheduler_file_text("a.sdl", bytes), bytes);
}

// A file that is not text must not read as a file without events.
TEST(SchedulerFileText, RefusesWhatIsNotText) {
    const auto utf32 = [](const std::u32string& text, bool little_endian) {
        std::string bytes;
        for (char32_t c : text)
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>(c >> (8 * (little_endian ? i : 3 - i)));
        return bytes;
    };
    std::string binary;  // the start of a program file: headers padded with NULs
    for (int i = 0; i < 200; ++i) binary += "MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0\xB8\0\0\0"s;
    const std::u32string text = U"[event1]\r\nTaskName=\u041d\u043e\u0449\r\n";
    const std::string utf32_text = ": the file is UTF-32 text, which is not read; save it as UTF-8 or as UTF-16 with "
                                   "a byte-order mark";
    const std::string utf32_look = ": the file looks like UTF-32 text, which is not read; save it as UTF-8 or as "
                                   "UTF-16 with a byte-order mark";
    const std::string not_text = ": the file is not text (a quarter or more of its first bytes are NUL)";
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"UTF-32 LE with its mark", utf32(U"\uFEFF" + text, true), utf32_text},
        {"UTF-32 BE with its mark", utf32(U"\uFEFF" + text, false), utf32_text},
        {"UTF-32 LE", utf32(text, true), utf32_look},
        {"UTF-32 BE", utf32(text, false), utf32_look},
        {"binary", binary, not_text},
        {"NULs", std::string(5000, '\0'), not_text},
        {"bytes and NULs", "\xFF\xFF\0\0"s, not_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            scheduler_file_text("dir/Admin.sdl", c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const SchedulerFileError& error) {
            EXPECT_EQ(std::string(error.what()), "dir/Admin.sdl" + c.message);
        }
    }
}

TEST(SchedulerFileText, RefusesUtf16WithoutAMark) {
    for (const bool little_endian : {true, false}) {
        const std::string bytes = utf16(u"[event1]\r\nID=1\r\n", little_endian).substr(2);
        try {
            scheduler_file_text("dir/Admin.sdl", bytes);
            FAIL() << "no error";
        } catch (const SchedulerFileError& error) {
            EXPECT_EQ(describe_error(error),
                      "Scheduler file error: dir/Admin.sdl: the file looks like UTF-16 text without a byte-order "
                      "mark; save it as UTF-8 or as UTF-16 with a byte-order mark");
        }
    }
}

TEST(SchedulerFileText, TheLoaderReadsAUtf16File) {
    testing::TempDir dir;
    const std::string path =
        dir.write("Admin.sdl", utf16(u"[event1]\r\nID=7\r\nTaskName=Jazz\r\n[event2]\r\nID=8\r\n", true));
    const EventList events = Database(path).load_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->id, "7");
    EXPECT_EQ(events[0]->name, "Jazz");
    EXPECT_EQ(events[1]->id, "8");
}

}  // namespace
}  // namespace tallomar
