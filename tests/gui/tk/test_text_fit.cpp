/*
 * Checks two ways of shortening text with an ellipsis. first_lines limits the number of lines and
 * the characters in each, with no interpreter needed. fit_text limits the width in pixels, which
 * the test measures again with Tk's own font measure command.
 */
#include "gui/tk/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/text.h"

namespace tallomar::tk {
namespace {

TEST(FirstLines, KeepsTheFirstLinesEachCutToItsLength) {
    struct Case {
        std::string text;
        std::size_t lines;
        std::size_t characters;
        std::string expected;
    };
    // Limits count characters, not bytes. The last case holds 5000 line breaks: its first three
    // lines are empty, so two breaks join them and one ellipsis stands for the rest.
    const std::vector<Case> cases = {
        {"abc", 2, 10, "abc"},
        {"", 2, 10, ""},
        {"a\nb", 2, 10, "a\nb"},
        {"a\nb\nc", 2, 10, "a\nb\u2026"},              // lines left out
        {"abcdef\nx", 3, 3, "abc\u2026\nx"},            // a long line cut, the next kept
        {"abcdef\nx\ny", 1, 3, "abc\u2026"},            // cut and lines left out: one ellipsis
        {"\xD0\xAF\xD0\xAF\xD0\xAF", 1, 2, "\xD0\xAF\xD0\xAF\u2026"},  // whole characters
        {std::string(5000, '\n'), 3, 10, "\n\n\u2026"},
    };
    for (const Case& c : cases) EXPECT_EQ(first_lines(c.text, c.lines, c.characters), c.expected) << c.text;
}

TEST(FitText, ShortensToTheWidthWithAnEllipsis) {
    Interpreter interp;
    const Obj font("TkDefaultFont");
    const auto width = [&](const std::string& text) { return interp.call({"font", "measure", font, text}).to_int(); };
    EXPECT_EQ(fit_text(interp, font, "Morning Show  [Shows]", 400), "Morning Show  [Shows]");
    EXPECT_EQ(fit_text(interp, font, "", 400), "");
    std::string cyrillic;
    // Each letter takes two bytes, so a cut at an arbitrary byte could leave half a letter.
    for (int i = 0; i < 20000; ++i) cyrillic += "\xD0\xAF";
    for (const std::string& text : {std::string(10000, 'W'), std::string(100000, 'i'), cyrillic}) {
        const std::string shown = fit_text(interp, font, text, 400);
        ASSERT_TRUE(shown.ends_with("\u2026"));
        // The ellipsis is three bytes in UTF-8; removing them leaves the part taken from the text.
        const std::string kept = shown.substr(0, shown.size() - 3);
        EXPECT_TRUE(text.starts_with(kept));
        EXPECT_TRUE(is_valid_utf8(shown));
        EXPECT_LE(width(shown), 400);
        // The longest that fits: one character more would not.
        const std::string next(first_characters(text, to_code_points(kept).size() + 1));
        // The ellipsis is measured too, because it is part of what is shown. The check needs texts
        // far wider than 400 pixels, so that a next character exists.
        EXPECT_GT(width(next + "\u2026"), 400);
    }
}

}  // namespace
}  // namespace tallomar::tk
