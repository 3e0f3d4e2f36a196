/*
 * Feeds text to parse_json and checks its two sides: the position and reason in InvalidJsonText
 * when it refuses, and the same tree as nlohmann's own parser when it accepts. Nesting is capped
 * at kMaxJsonDepth, and nested() builds texts just at, just over and far over that limit.
 */
#include "util/json_reader.h"

#include <gtest/gtest.h>

namespace tallomar {
namespace {

using namespace std::string_literals;

// With depth 2 and the default brackets the result is "[[]]".
std::string nested(std::size_t depth, const std::string& open = "[", const std::string& close = "]") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

// The reason parse_json gives, or "" when the text parses.
std::string failure(const std::string& text) {
    try {
        parse_json<nlohmann::ordered_json>(text);
        return "";
    } catch (const InvalidJsonText& error) {
        return error.what();
    }
}

TEST(ParseJson, EveryFailureSaysWhereAndWhy) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"{\n  \"a\": 1,\n  ]", "line 3, column 3: syntax error while parsing object key - unexpected ']'; "
                                 "expected string literal"},
        {"[1e999]", "line 1, column 6: number overflow parsing '1e999'"},
        {"{\"a\":\n -1e400}", "line 2, column 7: number overflow parsing '-1e400'"},
        {"{} \0 {\"more\": 1}"s, "line 1, column 4: unexpected NUL character"},
        {"\"a\0b\""s, "line 1, column 3: syntax error while parsing value - invalid string: control character U+0000 (NUL) must be escaped to "
                      "\\u0000; last read: '\"a<U+0000>'"},
        {"", "line 1, column 1: syntax error while parsing value - unexpected end of input; "
             "expected '[', '{', or a literal"},
        {nested(kMaxJsonDepth + 1), "line 1, column 513: nested too deeply"},
        {"{\"[\\\"{\":\n" + nested(100000, "{\"a\":", "}"), "line 2, column 2556: nested too deeply"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(failure(text), expected) << text.substr(0, 40);
}

TEST(ParseJson, NestingUpToTheLimitIsRead) {
    const auto value = parse_json<nlohmann::json>(nested(kMaxJsonDepth));
    EXPECT_EQ(value.dump(), nested(kMaxJsonDepth));
    EXPECT_EQ(parse_json<nlohmann::json>(" {\"b\": [1, 2.5, \"x\"]} \n").dump(), "{\"b\":[1,2.5,\"x\"]}");
}

TEST(ParseJson, BuildsTheSameTreeAsTheLibrary) {
    // Repeated keys keep the place of their first appearance and the value of
    // their last, in insertion-ordered and in sorted objects alike.
    const std::string texts[] = {
        "{\"b\": 1, \"a\": [true, null, {\"z\": 1, \"y\": 2}], \"b\": {\"c\": -3}}",
        "[{\"k\": 1, \"k\": 2, \"j\": 3, \"k\": 4}, [], {}, 18446744073709551615, -1, 1.5e3, \"\\u00e9\"]",
        "\"just a string\"",
        "{\"\": 0, \"x\": {\"x\": {\"x\": [[\"deep\"]]}}, \"\": 1}",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(parse_json<nlohmann::ordered_json>(text).dump(), nlohmann::ordered_json::parse(text).dump()) << text;
        EXPECT_EQ(parse_json<nlohmann::json>(text).dump(), nlohmann::json::parse(text).dump()) << text;
    }
}

TEST(ParseJson, ManyKeysKeepTheirOrder) {
    std::string text = "{";
    // Each entry ends in a comma, which the repeated k7 after the loop completes into valid JSON.
    for (int i = 50000; i > 0; --i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    text += "\"k7\": \"again\"}";
    const auto value = parse_json<nlohmann::ordered_json>(text);
    // The repeated key adds no entry: it changes the value of k7 but not its place. Keys count
    // down from 50000, so key number n sits at index n places before 50000, which puts k7 at
    // 49993.
    ASSERT_EQ(value.size(), 50000u);
    EXPECT_EQ(value.begin().key(), "k50000");
    EXPECT_EQ(std::prev(value.end()).key(), "k1");
    EXPECT_EQ(value.at("k7"), "again");
    EXPECT_EQ(std::next(value.begin(), 50000 - 7).key(), "k7");
}

TEST(JsonError, MessageNamesTheFileLineAndColumn) {
    // The reason already begins with the position, so only the file name and "invalid JSON at" go
    // in front.
    EXPECT_EQ(invalid_json_message("dir/file.json", InvalidJsonText("line 3, column 3: nested too deeply")),
              "dir/file.json: invalid JSON at line 3, column 3: nested too deeply");
}

}  // namespace
}  // namespace tallomar
