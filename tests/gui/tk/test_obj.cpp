#include "gui/tk/obj.h"

#include <gtest/gtest.h>

#include "gui/tk/interpreter.h"
#include "util/errors.h"
#include "util/text.h"

namespace tallomar::tk {
namespace {

// Texts that must come back from Tcl byte for byte.
const std::vector<std::string> kTexts = {
    "",
    "plain ASCII",
    "Grüße, ΣΊΣΥΦΟΣ, İstanbul",          // two-byte letters
    "◀ Previous Week ▶ ✓ ⚠",            // three-byte symbols
    "\U0001F504 Refresh",                // outside the Basic Multilingual Plane
    "🎙️ Morning 👩‍👩‍👧 Show 🇩🇪",  // emoji sequences with joiners and flags
    std::string("nul\0inside", 10),      // Tcl keeps NUL in its own form
    "[exec touch pwned] $x { \\ \"",     // Tcl syntax, as data
};

TEST(Obj, TextRoundTripsThroughTcl) {
    Interpreter interp;
    for (const std::string& text : kTexts) {
        EXPECT_EQ(Obj(text).text(), text);
        // Through a variable and a widget option, where Tcl copies and converts the value.
        interp.call({"set", "value", text});
        EXPECT_EQ(interp.call({"set", "value"}).text(), text);
        interp.call({"ttk::label", ".probe", "-text", text});
        EXPECT_EQ(interp.call({".probe", "cget", "-text"}).text(), text);
        interp.call({"destroy", ".probe"});
    }
}

TEST(Obj, CharactersOutsideTheBmpAreOneCharacterPairInTcl) {
    Interpreter interp;
    // Tcl 8.6 counts a surrogate pair as two characters; the point is that the
    // text is Tcl's own form, which its string functions handle without harm.
    const Obj length = interp.call({"string", "length", "a\U0001F504b"});
    EXPECT_GE(length.to_int(), 3);
    EXPECT_EQ(interp.call({"string", "range", "a\U0001F504b", 0, 0}).text(), "a");
    EXPECT_EQ(interp.call({"string", "toupper", "\U0001F504 ok"}).text(), "\U0001F504 OK");
    // Half a pair, cut off inside Tcl, never comes back as malformed UTF-8.
    const std::string half = interp.call({"string", "range", "a\U0001F504b", 0, 1}).text();
    EXPECT_TRUE(is_valid_utf8(half)) << half.size();
    EXPECT_EQ(half.substr(0, 1), "a");
}

TEST(Obj, ListsAndNumbers) {
    Interpreter interp;
    const Obj list = Obj::list({"a b", "{", 7, 2.5, Obj::boolean(true)});
    EXPECT_EQ(interp.call({"llength", list}).to_int(), 5);
    const std::vector<Obj> items = list.elements();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].text(), "a b");
    EXPECT_EQ(items[1].text(), "{");
    EXPECT_EQ(items[2].to_int(), 7);
    EXPECT_DOUBLE_EQ(items[3].to_double(), 2.5);
    EXPECT_TRUE(items[4].to_bool());
    EXPECT_EQ(Obj::list(std::vector<std::string>{"x", "🎙"}).elements()[1].text(), "🎙");
    EXPECT_THROW(Obj("seven").to_int(), ToolkitError);
    EXPECT_THROW(Obj("maybe").to_bool(), ToolkitError);
    EXPECT_THROW(Obj("{unbalanced").elements(), ToolkitError);
}

}  // namespace
}  // namespace tallomar::tk
