#include "source/file_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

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

TEST(SchedulerFileText, LeavesUtf8AsItIs) {
    // With a byte-order mark the text is UTF-8 whatever follows; the parser
    // drops the bytes that are not.  No code page is named for any of these.
    std::ostringstream warnings;
    const SchedulerFileReading reading{.encoding = "windows-1251", .warnings = &warnings};
    for (const std::string& bytes : {""s, "[event1]\nID=1\n"s, "\xEF\xBB\xBF[event1]"s, "a\0"s,
                                     "[event1]\nTaskName=\u041d\u043e\u0449\0\n"s, "\xEF\xBB\xBF[event1]\nID=\xFF\n"s})
        EXPECT_EQ(scheduler_file_text("a.sdl", bytes, reading), bytes);
    EXPECT_EQ(warnings.str(), "");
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

// A Bulgarian system's RadioBOSS may save its file in Windows-1251: read as
// UTF-8 it would lose every Cyrillic letter of ids, names and groups.
const std::string kWindows1251 =
    "[event1]\r\nID=\xF1\xF3\xF2\xF0\xE8\xED\r\nTaskName=\xD3\xF2\xF0\xE8\xED\xE5\xED \xE1\xEB\xEE\xEA\r\n"
    "GroupName=\xCD\xEE\xE2\xE8\xED\xE8\r\n";

// A code page the setting names reads without a warning; the code page used
// is told to whoever asks, also then.
TEST(SchedulerFileText, DecodesOtherTextInACodePageAndSaysWhichOne) {
    const std::string cyrillic = "[event1]\r\nID=сутрин\r\nTaskName=Утринен блок\r\nGroupName=Новини\r\n";
    const std::string as_1252 = "[event1]\r\nID=ñóòðèí\r\nTaskName=Óòðèíåí áëîê\r\nGroupName=Íîâèíè\r\n";
    const std::string other = " (admin_sdl_encoding in settings.json can name another).\n";
    const struct {
        const char* name;
        std::optional<std::string> encoding;
        std::optional<std::string> system_code_page;
        std::string text;
        std::string warning;
    } cases[] = {
        {"the setting", "windows-1251", "windows-1252", cyrillic, ""},
        {"the setting, another of its names", "CP1251", std::nullopt, cyrillic, ""},
        {"the system's code page", std::nullopt, "windows-1251", cyrillic,
         "read as windows-1251, the system's code page" + other},
        {"an empty setting", "", "windows-1251", cyrillic, "read as windows-1251, the system's code page" + other},
        {"the default", std::nullopt, std::nullopt, as_1252, "read as windows-1252, the default code page" + other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream warnings;
        std::string used = "stale";
        const SchedulerFileReading reading{c.encoding, c.system_code_page, &warnings, &used};
        EXPECT_EQ(scheduler_file_text("dir/Admin.sdl", kWindows1251, reading), c.text);
        EXPECT_EQ(warnings.str(), c.warning.empty() ? "" : "Warning: dir/Admin.sdl is not UTF-8 text; it was " + c.warning);
        EXPECT_EQ(used, c.encoding && !c.encoding->empty() ? *c.encoding : c.system_code_page.value_or("windows-1252"));
        // UTF-8 and UTF-16 text was decoded from no code page.
        for (const std::string text : {std::string("[event1]\nTaskName=\xC3\xA9\n"), std::string("\xFF\xFEx\0", 4)}) {
            scheduler_file_text("dir/Admin.sdl", text, reading);
            EXPECT_EQ(used, "");
            used = "stale";
        }
    }
}

TEST(SchedulerFileText, ACodePageThatCannotBeOpenedIsAnError) {
    std::ostringstream warnings;
    try {
        scheduler_file_text("dir/Admin.sdl", kWindows1251, {std::nullopt, "windows-99999", &warnings});
        FAIL() << "no error";
    } catch (const SchedulerFileError& error) {
        EXPECT_EQ(std::string(error.what()), "dir/Admin.sdl: the file is not UTF-8 text, and windows-99999, the "
                                             "system's code page, is no code page known here; save the file as UTF-8");
    }
    EXPECT_EQ(warnings.str(), "");
}

// Large files are converted piece by piece, and as a whole.
TEST(SchedulerFileText, DecodesAFileOfManyPieces) {
    std::string bytes;
    std::string expected;
    while (bytes.size() < 300'000) {
        bytes += kWindows1251;
        expected += "[event1]\r\nID=сутрин\r\nTaskName=Утринен блок\r\nGroupName=Новини\r\n";
    }
    std::ostringstream warnings;
    const std::string text = scheduler_file_text("a.sdl", bytes, {"windows-1251", std::nullopt, &warnings});
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
}

// The chooser's list, each one decoding, on both systems.
TEST(CodePages, TheOfferedOnesDecodeTheirOwnLetters) {
    const std::vector<std::string> offered = offered_code_pages();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "windows-1250");
    const struct {
        const char* code_page;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"windows-1250", "\xE8", "\xC4\x8D"},       // č
        {"windows-1251", "\xED\xEE\xF9", "нощ"},
        {"windows-1253", "\xE1", "\xCE\xB1"},       // α
        {"windows-1256", "\xC7", "\xD8\xA7"},       // ا
        {"ISO-8859-5", "\xDD\xDE\xE9", "нощ"},
        {"ISO-8859-15", "\xA4", "\xE2\x82\xAC"},   // €
        {"KOI8-R", "\xCE\xCF\xDD", "нощ"},
        {"KOI8-U", "\xA4", "\xD1\x94"},             // є
        {"IBM866", "\xAD\xAE\xE9", "нощ"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(std::find(offered.begin(), offered.end(), c.code_page), offered.end()) << c.code_page;
        EXPECT_EQ(decode_code_page_text("a.sdl", c.bytes, c.code_page), c.text) << c.code_page;
    }
    EXPECT_EQ(offered.size(), 18u);  // the Windows build carries their tables too
    try {
        decode_code_page_text("a.sdl", "x", "windows-1215");
        FAIL() << "no error";
    } catch (const SchedulerFileError& error) {
        EXPECT_EQ(std::string(error.what()), "a.sdl: the file is not UTF-8 text, and windows-1215, the code page chosen, "
                                             "is no code page known here; save the file as UTF-8");
    }
}

TEST(CodePages, NamesAndStates) {
    EXPECT_EQ(code_page_name(1251), "windows-1251");
    EXPECT_EQ(code_page_name(1252), "windows-1252");
    EXPECT_EQ(code_page_name(99999), "windows-99999");
    for (const char* name : {"windows-1251", "windows-1252", "cp1251", "Windows-1251", "UTF-8"})
        EXPECT_EQ(code_page_state(name), CodePageState::available) << name;
    for (const char* name : {"", "windows-99999", "klingon"})
        EXPECT_EQ(code_page_state(name), CodePageState::unknown) << name;
#ifndef _WIN32
    EXPECT_EQ(system_ansi_code_page(), std::nullopt);
    EXPECT_EQ(system_code_page_name(), std::nullopt);
#endif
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
