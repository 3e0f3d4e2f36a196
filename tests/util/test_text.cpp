#include "util/text.h"

#include <gtest/gtest.h>

#include <limits>

namespace tallomar {
namespace {

struct SanitizeCase {
    std::string input;
    std::string expected;
};

TEST(SanitizeUtf8, DropsEachBadByteAndKeepsTheCharacterAfterIt) {
    const SanitizeCase cases[] = {
        {"plain", "plain"},
        {"\xE2\x41", "A"},                           // truncated sequence, then ASCII
        {"[ev\xFF" "ent1]", "[event1]"},             // stray byte inside a word
        {"\xC0\xAF", ""},                            // overlong "/"
        {"\xE0\x80\xAF", ""},                        // overlong three-byte form
        {"\xED\xA0\x80x", "x"},                      // UTF-16 surrogate U+D800
        {"\xF4\x90\x80\x80", ""},                    // above U+10FFFF
        {"\xE2\x82\x41", "A"},                       // two bytes of a three-byte form
        {"\xC3\xA9t\xC3", "\xC3\xA9t"},              // é kept, cut-off tail dropped
        {"\xF0\x9F\x93\xBB", "\xF0\x9F\x93\xBB"},    // emoji kept
        {"\x80\xBF\xC3\xA9", "\xC3\xA9"},            // stray continuation bytes
        {"long ASCII run\xFF and on and on", "long ASCII run and on and on"},  // bad byte between long runs
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sanitize_utf8(c.input), c.expected) << "input: " << c.input;
        EXPECT_TRUE(is_valid_utf8(sanitize_utf8(c.input)));
    }
    EXPECT_FALSE(is_valid_utf8("\xE2\x41"));
}

TEST(Trim, RemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim("  \t value \r\n"), "value");
    EXPECT_EQ(trim("\xC2\xA0value\xE3\x80\x80"), "value");                   // U+00A0, U+3000
    EXPECT_EQ(trim("\xE2\x80\x80\xE2\x80\x8Avalue\x1C\x1D\x1E\x1F"), "value");  // U+2000, U+200A, U+001C-1F
    EXPECT_EQ(trim("\xE2\x80\x8Bvalue"), "\xE2\x80\x8Bvalue");               // U+200B is no white space
    EXPECT_EQ(trim("a b"), "a b");
    EXPECT_EQ(trim(" \xC2\x85 "), "");
    // Bytes that are no well-formed character count as text, at either end.
    EXPECT_EQ(trim(" \xA0value\xC2 "), "\xA0value\xC2");
    EXPECT_EQ(trim("value\x80\x80\x80\xA0\xE3\x80\x80"), "value\x80\x80\x80\xA0");
    EXPECT_EQ(trim("value\xE3\x80"), "value\xE3\x80");
    EXPECT_EQ(trim_view("  in place "), "in place");
}

TEST(OneLine, WritesControlCharactersAsEscapes) {
    EXPECT_EQ(one_line("a\nb\rc\td\x1b[31m\x7f\x01 \xC3\xA9"), "a\\nb\\rc\\td\\x1b[31m\\x7f\\x01 \xC3\xA9");
    EXPECT_EQ(one_line(""), "");
}

TEST(FirstCharacters, CutsAfterWholeCharacters) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 2, "ab"},
        {"abc", 3, "abc"},
        {"abc", 10, "abc"},
        {"abc", 0, ""},
        {"", 5, ""},
        {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t"},                                // é is one character of two bytes
        {"\xD0\x9C\xD0\xB8\xD1\x80", 1, "\xD0\x9C"},                          // Cyrillic
        {"\xF0\x9F\x8E\x99\xF0\x9F\x8E\x99x", 1, "\xF0\x9F\x8E\x99"},         // an emoji of four bytes
        {"e\xCC\x81x", 1, "e"},                                                  // a combining mark is a character
    };
    for (const Case& c : cases) EXPECT_EQ(first_characters(c.text, c.limit), c.expected) << c.text << " " << c.limit;
    // Long text: the cut lands on the limit, whatever the text's length.
    std::string long_text;
    for (int i = 0; i < 100000; ++i) long_text += "\xD0\xAF";
    EXPECT_EQ(first_characters(long_text, 2000).size(), 4000u);
}

TEST(ZeroPadded, WritesTheLowestDigitsWithLeadingZeros) {
    EXPECT_EQ(zero_padded(7, 2), "07");
    EXPECT_EQ(zero_padded(0, 4), "0000");
    EXPECT_EQ(zero_padded(2026, 4), "2026");
    EXPECT_EQ(zero_padded(123, 2), "23");  // a fixed width: the lowest digits
    EXPECT_EQ(zero_padded(18446744073709551615u, 20), "18446744073709551615");
    char id[] = "I..........";
    put_digits(id + 1, 42, 10);
    EXPECT_STREQ(id, "I0000000042");
}

TEST(UnicodeLower, UsesFullUnicodeMapping) {
    EXPECT_EQ(unicode_lower("ABC"), "abc");
    EXPECT_EQ(unicode_lower("\xD0\x9C\xD0\xA3\xD0\x97\xD0\x98\xD0\x9A\xD0\x90"), "\xD0\xBC\xD1\x83\xD0\xB7\xD0\xB8\xD0\xBA\xD0\xB0");  // МУЗИКА
    EXPECT_EQ(unicode_lower("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");         // ΟΣ: final sigma
    EXPECT_EQ(unicode_lower("\xC4\xB0"), "i\xCC\x87");                       // İ: i + combining dot
}

TEST(ParseWholeNumber, AcceptsSignedAsciiDigitsOnly) {
    EXPECT_EQ(parse_whole_number("42"), 42);
    EXPECT_EQ(parse_whole_number("-5"), -5);
    EXPECT_EQ(parse_whole_number("+007"), 7);
    for (const char* bad : {"", "-", "+", "1.5", "12x", "abc", " 1", "1 ", "\xD9\xA3" /* Arabic-Indic 3 */, "--1"})
        EXPECT_FALSE(parse_whole_number(bad)) << bad;
}

TEST(ParseWholeNumber, SaturatesBeyondTheSixtyFourBitRange) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(parse_whole_number("9223372036854775807"), kMax);
    EXPECT_EQ(parse_whole_number("-9223372036854775808"), kMin);
    EXPECT_EQ(parse_whole_number("18446744073709551675"), kMax);  // would wrap to 59
    EXPECT_EQ(parse_whole_number("-99999999999999999999999"), kMin);
}

}  // namespace
}  // namespace tallomar
