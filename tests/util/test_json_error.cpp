/*
 * Checks that a parse error of the JSON library becomes a message with file, line and column.
 */
#include "util/json_error.h"

#include <gtest/gtest.h>

namespace tallomar {
namespace {

TEST(JsonError, MessageNamesTheFileLineAndColumn) {
    try {
        // The stray bracket follows two spaces on the third line, hence column 3.
        const auto parsed = nlohmann::json::parse("{\n  \"a\": 1,\n  ]");
        FAIL() << "parse should fail, gave " << parsed.dump();
    } catch (const nlohmann::json::parse_error& error) {
        const std::string message = invalid_json_message("dir/file.json", error);
        const std::string expected = "dir/file.json: invalid JSON at line 3, column 3: syntax error while parsing";
        EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
    }
}

}  // namespace
}  // namespace tallomar
