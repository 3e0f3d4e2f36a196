/*
 * Feeds byte strings to scheduler_file_text and decode_code_page_text and compares the UTF-8 text,
 * the warning and the error that come back. The first function tells the encoding from the bytes:
 * a UTF-16 mark, UTF-8 with or without a few damaged bytes, something to refuse, or else a code
 * page taken from the setting, the system or the default, in that order. The second decodes in the
 * code page it is given. Inputs are spelled out as bytes or made by the helpers here, which use
 * ICU's converters, so a case can state the exact text it expects. One last test takes a UTF-16
 * file through Database.
 */
#include "source/file_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <unicode/ucnv.h>

#include "source/database.h"
#include "support/temp_dir.h"
#include "util/errors.h"

namespace tallomar {
namespace {

using namespace std::string_literals;

// The text as UTF-16 code units in the given byte order, after its mark.
std::string utf16(const std::u16string& text, bool little_endian) {
    // The mark comes first and tells the reader the byte order; tests that need text without it
    // cut off these two bytes.
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        // The braces make a string of two characters; parentheses would mean a count and a
        // character. U+041D becomes 1D 04 in little-endian order and 04 1D in big-endian order.
        bytes += little_endian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

TEST(SchedulerFileText, DecodesUtf16WithItsMark) {
    // The saxophone lies beyond U+FFFF, so it is two units in UTF-16 and must come back as one
    // UTF-8 character of four bytes.
    const std::u16string text = u"[event1]\r\nTaskName=Нощен джаз \U0001F3B7\r\n";
    const std::string utf8 = "[event1]\r\nTaskName=\u041d\u043e\u0449\u0435\u043d \u0434\u0436\u0430\u0437 \U0001F3B7\r\n";
    EXPECT_EQ(scheduler_file_text("a.sdl", utf16(text, true)), utf8);
    EXPECT_EQ(scheduler_file_text("a.sdl", utf16(text, false)), utf8);
    // An unpaired surrogate and a last odd byte are dropped.
    EXPECT_EQ(scheduler_file_text("a.sdl", utf16(u"a\xD800" u"b\xDC00" u"c", true) + "x"), "abc");
    // A mark with nothing after it is an empty text, not an error at this level.
    EXPECT_EQ(scheduler_file_text("a.sdl", "\xFF\xFE"), "");
}

TEST(SchedulerFileText, LeavesUtf8AsItIs) {
    // No code page is named for any of these.
    std::ostringstream warnings;
    // The setting names a code page for files that are not UTF-8. Text that is valid UTF-8 wins
    // over it, or a file saved anew as UTF-8 would be garbled.
    const SchedulerFileReading reading{.encoding = "windows-1251", .warnings = &warnings};
    // The byte-order mark is left in the result, so the caller has to skip it. The s suffix keeps
    // the NULs that would otherwise end the literals; a few NULs do not make a text unreadable.
    for (const std::string& bytes : {""s, "[event1]\nID=1\n"s, "\xEF\xBB\xBF[event1]"s, "a\0"s,
                                     "[event1]\nTaskName=\u041d\u043e\u0449\0\n"s})
        EXPECT_EQ(scheduler_file_text("a.sdl", bytes, reading), bytes);
    EXPECT_EQ(warnings.str(), "");
}

// A file that is not text must not read as a file without events.
TEST(SchedulerFileText, RefusesWhatIsNotText) {
    // Writes four bytes for each character, the lowest first or last: an opening bracket is 5B 00
    // 00 00 in little-endian order, by shifts of 0, 8, 16 and 24 bits, and 00 00 00 5B in the
    // other.
    const auto utf32 = [](const std::u32string& text, bool little_endian) {
        std::string bytes;
        for (char32_t c : text)
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>(c >> (8 * (little_endian ? i : 3 - i)));
        return bytes;
    };
    std::string binary;  // the start of a program file: headers padded with NULs
    // Each round adds 20 bytes, 12 of them NUL, which is well above the quarter at which a file
    // counts as not text.
    for (int i = 0; i < 200; ++i) binary += "MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0\xB8\0\0\0"s;
    const std::u32string text = U"[event1]\r\nTaskName=\u041d\u043e\u0449\r\n";
    const std::string utf32_text = ": the file is UTF-32 text, which is not read; save it as UTF-8 or as UTF-16 with "
                                   "a byte-order mark";
    // Without a mark the encoding is a conclusion from where the NULs stand, so the message says
    // "looks like" where the one above says "is".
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
    // The calls pass no reading options, so the refusal does not depend on a setting or on a
    // stream for warnings.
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
    // The same bytes decode without an error in either code page: F1 is с in windows-1251 and ñ in
    // windows-1252. A wrong choice can be seen only in the letters, which is why an unasked choice
    // gives a warning.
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
    // The setting goes before the system's code page, and that before windows-1252. An empty
    // setting counts as none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream warnings;
        // A value that no call would give, so a name left unwritten is noticed.
        std::string used = "stale";
        const SchedulerFileReading reading{c.encoding, c.system_code_page, &warnings, &used};
        EXPECT_EQ(scheduler_file_text("dir/Admin.sdl", kWindows1251, reading), c.text);
        EXPECT_EQ(warnings.str(), c.warning.empty() ? "" : "Warning: dir/Admin.sdl is not UTF-8 text; it was " + c.warning);
        // The name is reported as it was given: CP1251 stays CP1251 and is not turned into
        // windows-1251.
        EXPECT_EQ(used, c.encoding && !c.encoding->empty() ? *c.encoding : c.system_code_page.value_or("windows-1252"));
        // UTF-8 and UTF-16 text was decoded from no code page.
        for (const std::string text : {std::string("[event1]\nTaskName=\xC3\xA9\n"), std::string("\xFF\xFEx\0", 4)}) {
            scheduler_file_text("dir/Admin.sdl", text, reading);
            // The name has to be cleared, not left alone, or a caller that reuses the variable
            // would show the code page of an earlier file. The UTF-16 text above is given with its
            // length because it ends in a NUL.
            EXPECT_EQ(used, "");
            used = "stale";
        }
    }
}

// Real text of the kind a scheduler file holds, one event per sentence.
std::string scheduler_file(std::initializer_list<const char*> names) {
    std::string text;
    int number = 0;
    for (const char* name : names) {
        const std::string id = std::to_string(++number);
        // The name goes in twice, as title and as file name, so the letters beyond ASCII stand
        // among many plain keys and line ends, as in a real file.
        text += "[event" + id + "]\r\nID=" + id + "\r\nTaskName=" + name +
                "\r\nFileName=C:\\Music\\" + name + ".mp3\r\n";
    }
    return text;
}

const std::string kBulgarian = scheduler_file(
    {"Сутрешен блок с новини и музика", "Водещ: Иван Петров", "Всеки делничен ден от шест до девет часа",
     "Нощен джаз", "Хитовете на седмицата", "Детски час", "Спортна събота", "Църковна музика", "Щастливи часове",
     "Ютията на ефира", "Юбилеен концерт", "Ъгълът на слушателя", "Жълтата подводница"});
// The letters Ё and ё lie apart from the rest of the alphabet in windows-1251 (A8 and B8) and in
// KOI8-R (B3 and A3), so the names use them often.
const std::string kRussian = scheduler_file(
    {"Утреннее шоу с Анной Сергеевной", "Ещё больше музыки, новостей и прогнозов погоды!", "Ночной джаз",
     "Хит-парад недели", "Объявления", "Её любимые песни", "Съёмочная площадка", "Подъём", "Всё о здоровье",
     "Щедрый вечер", "Чёрный квадрат", "Журнал Огонёк", "Ёлка 2026", "ЁЖИК В ТУМАНЕ", "Ъ-КОММЕРСАНТЪ"});
// Œ, the long dash and the euro sign are single bytes from 80 to 9F in windows-1252, a range that
// holds control characters in ISO-8859-1; they show that the two are not mixed up.
const std::string kFrench = scheduler_file(
    {"Le journal du matin, présenté par Hélène Dupré", "Été comme hiver", "« Café crème »", "Œuvres complètes",
     "À l'écoute", "Élégie", "Ça va bien", "Noël à Besançon", "Forêt et château", "Naïveté", "Où êtes-vous ?",
     "Hôtel Île-de-France — 5 € le ticket"});
// Here a high byte mostly stands alone between ASCII letters, such as FC for ü, which is no UTF-8
// sequence.
const std::string kGerman = scheduler_file(
    {"Guten Morgen aus München!", "Die Frühsendung mit Jürgen Größer", "Straßenverkehr für Köln und Nürnberg",
     "Öffentliche Hörspiele", "Übersicht der Woche", "Gemütlicher Abend", "Fußball am Samstag", "Märchenstunde",
     "ÄRGER IM BÜRO", "ÜBERRASCHUNG"});

// UTF-8 text in another encoding, converted by the same converters; "" for
// one this build lacks (the Windows programs carry windows-1251 and -1252).
std::string encoded(const std::string& utf8, const char* encoding) {
    // The empty result is no usable input; the table below skips its rows for a code page that is
    // not available.
    if (code_page_state(encoding) != CodePageState::available) return "";
    std::string out(utf8.size() * 4, '\0');
    // ICU functions return at once when the status they are given is already an error, so it has
    // to start at zero.
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_convert(encoding, "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                                        static_cast<int32_t>(utf8.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << encoding << ": " << u_errorName(status);
    // The buffer was made larger than needed; ucnv_convert returns the length without a
    // terminator, and this cuts off the rest.
    out.resize(static_cast<std::size_t>(std::max(length, 0)));
    return out;
}

// `text` with `bytes` put in at each place (counted from the end when
// negative), the places given in increasing order.
std::string damaged(std::string text, std::initializer_list<std::pair<long, std::string>> damage) {
    std::string out;
    std::size_t from = 0;
    for (const auto& [where, bytes] : damage) {
        // Places count in the text as it was before any bytes went in. A negative one is turned
        // into a place from the start: -2 puts the bytes before the last two.
        const auto at = static_cast<std::size_t>(where < 0 ? static_cast<long>(text.size()) + where : where);
        // The difference is unsigned, so a place before the previous one would wrap round and copy
        // the whole rest; this is why the order matters.
        out += text.substr(from, at - from) + bytes;
        from = at;
    }
    return out + text.substr(from);
}

// Where a character of two bytes or more begins in `text` after `from`: a
// place that damage can hit.
long character_at(const std::string& text, std::size_t from) {
    while (static_cast<unsigned char>(text[from]) < 0xC0) ++from;
    // Bytes below C0 are ASCII or the later bytes of a character (80 to BF), so the loop stops at
    // a first byte such as D0. The text must hold one at or after the start given, since nothing
    // else ends the loop.
    return static_cast<long>(from);
}

// What a file that is UTF-8 but for a few bytes and what a file in a code
// page look like, from real text: one stray byte, a file cut in the middle of
// a character, a pasted name in another code page, a few stray bytes in a
// long file are UTF-8 with those bytes dropped; Bulgarian, Russian, French
// and German text in windows-1251, KOI8-R and windows-1252 is read in its
// code page whole.
TEST(SchedulerFileText, TellsDamagedUtf8FromACodePage) {
    std::string long_file;
    // Forty copies make the text so long that six bad bytes are a tiny share of it.
    for (int i = 0; i < 40; ++i) long_file += kBulgarian + kRussian;
    const long middle = character_at(kBulgarian, kBulgarian.size() / 2);
    // The one added byte is the first half of a two-byte letter, so the text ends inside a
    // character. The expected result lacks that byte.
    const std::string cut = kRussian.substr(0, static_cast<std::size_t>(character_at(kRussian, 200)) + 1);
    // Six letters give six bytes from C0 up. None is followed by a byte from 80 to BF, so none can
    // pass as UTF-8 and all six are dropped.
    const std::string pasted = "[event99]\r\nTaskName=" + encoded("Новини", "windows-1251") + "\r\n";
    const long long_middle = character_at(long_file, long_file.size() / 2);
    const std::string not_utf8 = "Warning: dir/Admin.sdl is not UTF-8 text; it was read as ";
    const auto line_of = [](const std::string& text, std::size_t pos) {
        // Lines count from 1, so a place is on the line after the newlines before it.
        return 1 + std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n');
    };
    const auto dropped = [](long bytes, long line) {
        return "Warning: dir/Admin.sdl is UTF-8 text with " + std::to_string(bytes) +
               (bytes == 1 ? " damaged byte, which was" : " damaged bytes, which were") + " dropped (the first on line " +
               std::to_string(line) + ").\n";
    };
    const struct {
        const char* name;
        std::string bytes;
        std::optional<std::string> encoding;  // the setting
        std::string text;
        std::string warning;
    } cases[] = {
        // A code page the setting names reads without a warning.
        {"Bulgarian in windows-1251", encoded(kBulgarian, "windows-1251"), "windows-1251", kBulgarian,
         ""},
        {"Russian in windows-1251", encoded(kRussian, "windows-1251"), "windows-1251", kRussian,
         ""},
        {"Russian in KOI8-R", encoded(kRussian, "KOI8-R"), "KOI8-R", kRussian,
         ""},
        {"Bulgarian in KOI8-R", encoded(kBulgarian, "KOI8-R"), "KOI8-R", kBulgarian,
         ""},
        {"French in windows-1252", encoded(kFrench, "windows-1252"), std::nullopt, kFrench,
         not_utf8 + "windows-1252, the default code page (admin_sdl_encoding in settings.json can name another).\n"},
        {"German in windows-1252", encoded(kGerman, "windows-1252"), std::nullopt, kGerman,
         not_utf8 + "windows-1252, the default code page (admin_sdl_encoding in settings.json can name another).\n"},
        {"ASCII but for one byte", "[event1]\r\nTaskName=Caf\xE9\r\n", std::nullopt, "[event1]\r\nTaskName=Café\r\n",
         not_utf8 + "windows-1252, the default code page (admin_sdl_encoding in settings.json can name another).\n"},
        {"one stray byte", damaged(kBulgarian, {{middle, "\xFF"}}), "windows-1251", kBulgarian,
         dropped(1, line_of(kBulgarian, middle))},
        {"the first byte of a character lost", std::string(kBulgarian).erase(middle, 1), std::nullopt,
         std::string(kBulgarian).erase(middle, 2), dropped(1, line_of(kBulgarian, middle))},
        {"cut in the middle of a character", cut, "windows-1251", cut.substr(0, cut.size() - 1),
         dropped(1, line_of(cut, cut.size() - 1))},
        {"a name pasted in windows-1251", kGerman + pasted + kFrench, std::nullopt,
         kGerman + "[event99]\r\nTaskName=\r\n" + kFrench,
         dropped(6, line_of(kGerman, kGerman.size()) + 1)},
        {"a few stray bytes in a long file",
         damaged(long_file, {{7, "\x80"}, {long_middle, "\xC0\xAF"}, {-2, "\xF5\xE2\x82"}}), "windows-1251",
         long_file,
         dropped(6, 1)},
        {"a byte-order mark, then damage", "\xEF\xBB\xBF[event1]\nID=\xFF\n", "windows-1251",
         "\xEF\xBB\xBF[event1]\nID=\n",
         dropped(1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.encoding && code_page_state(*c.encoding) != CodePageState::available) continue;  // KOI8-R on Windows
        std::ostringstream warnings;
        const SchedulerFileReading reading{c.encoding, std::nullopt, &warnings};
        // Compared as a truth value, so a failure does not print two very long texts.
        EXPECT_TRUE(scheduler_file_text("dir/Admin.sdl", c.bytes, reading) == c.text);
        EXPECT_EQ(warnings.str(), c.warning);
    }
}

TEST(SchedulerFileText, ACodePageThatCannotBeOpenedIsAnError) {
    std::ostringstream warnings;
    try {
        // The name stands in the place of the system's code page. The decoder must stop there and
        // not fall back to windows-1252, which would give wrong letters.
        scheduler_file_text("dir/Admin.sdl", kWindows1251, {std::nullopt, "windows-99999", &warnings});
        FAIL() << "no error";
    } catch (const SchedulerFileError& error) {
        EXPECT_EQ(std::string(error.what()), "dir/Admin.sdl: the file is not UTF-8 text, and windows-99999, the "
                                             "system's code page, is no code page known here; save the file as UTF-8");
    }
    // Nothing was read, so no warning may claim that it was.
    EXPECT_EQ(warnings.str(), "");
}

// Large files are converted piece by piece, and as a whole.
TEST(SchedulerFileText, DecodesAFileOfManyPieces) {
    std::string bytes;
    std::string expected;
    // One round adds 62 bytes and expects 85, since each of its 23 Cyrillic letters grows from one
    // byte to two. The loop ends at 300,018 bytes, which decode to 411,315, so the output outgrows
    // the input.
    while (bytes.size() < 300'000) {
        bytes += kWindows1251;
        expected += "[event1]\r\nID=сутрин\r\nTaskName=Утринен блок\r\nGroupName=Новини\r\n";
    }
    std::ostringstream warnings;
    const std::string text = scheduler_file_text("a.sdl", bytes, {"windows-1251", std::nullopt, &warnings});
    // The sizes are compared first because they make a readable failure when a piece is lost or
    // doubled.
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
}

// The chooser's list, each one decoding, on both systems.
TEST(CodePages, TheOfferedOnesDecodeTheirOwnLetters) {
    const std::vector<std::string> offered = offered_code_pages();
    ASSERT_FALSE(offered.empty());
    // The order of the list is part of what is tested here, at least for its first entry.
    EXPECT_EQ(offered.front(), "windows-1250");
    // The bytes tell related code pages apart: нощ is written differently in each of the four that
    // are tested with it, and A4 is the euro sign in ISO-8859-15 but є in KOI8-U.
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
        // Even a plain ASCII letter fails, so this function does not first look whether the text
        // is UTF-8. The message speaks of the code page chosen, not of the system's.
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
    // A name is made from any number, known or not; whether it can be decoded is for
    // code_page_state to say.
    EXPECT_EQ(code_page_name(99999), "windows-99999");
    // Other names of a code page and another case are accepted, as the setting may be typed by
    // hand.
    for (const char* name : {"windows-1251", "windows-1252", "cp1251", "Windows-1251", "UTF-8"})
        EXPECT_EQ(code_page_state(name), CodePageState::available) << name;
    for (const char* name : {"", "windows-99999", "klingon"})
        EXPECT_EQ(code_page_state(name), CodePageState::unknown) << name;
#ifndef _WIN32
    // With no value here, a file without a setting is read in the default code page.
    EXPECT_EQ(system_ansi_code_page(), std::nullopt);
    EXPECT_EQ(system_code_page_name(), std::nullopt);
#endif
}

TEST(SchedulerFileText, RefusesUtf16WithoutAMark) {
    for (const bool little_endian : {true, false}) {
        // Drops the mark. Every second byte of this ASCII text is then NUL, more than the quarter
        // that means "not text", so the UTF-16 pattern has to be recognised before that share is
        // judged, or the message would not tell how to save the file.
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
    // The headers are found only if the bytes are decoded before the text is split into sections;
    // two events show that both were.
    const EventList events = Database(path).load_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->id, "7");
    EXPECT_EQ(events[0]->name, "Jazz");
    EXPECT_EQ(events[1]->id, "8");
}

}  // namespace
}  // namespace tallomar
