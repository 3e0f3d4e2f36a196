/*
 * Pins the single line that describe_error makes of an exception: a prefix chosen by its type,
 * then the message with control characters escaped.
 */
#include "util/errors.h"

#include <gtest/gtest.h>

namespace tallomar {
namespace {

TEST(DescribeError, NamesTheKindOnOneLine) {
    EXPECT_EQ(describe_error(FileNotFoundError("/srv/radio/Admin.sdl")), "File not found: /srv/radio/Admin.sdl");
    EXPECT_EQ(describe_error(ConfigurationError("No Admin.sdl path configured.")),
              "Configuration error: No Admin.sdl path configured.");
    EXPECT_EQ(describe_error(std::runtime_error("boom")), "Error: boom");
    EXPECT_EQ(describe_error(FileNotFoundError("A\nB\r\t\x01\x7F")),
              "File not found: A\\nB\\r\\t\\x01\\x7f");
    // Bytes from 0x80 up are not escaped, so UTF-8 names stay readable.
    EXPECT_EQ(describe_error(FileNotFoundError("/home/\xC3\xA9mile")), "File not found: /home/\xC3\xA9mile");
}

TEST(DescribeError, AMessageHoldingNulIsKeptWholeWithTheNulEscaped) {
    // The explicit length keeps the text past the NUL: 6 + 1 + 17 = 24 characters.
    const FileError error(std::string("/srv/a\0/b: no such thing", 24));
    EXPECT_EQ(std::string(error.what()), "/srv/a\\x00/b: no such thing");
    // The backslash what() already holds is not escaped again.
    EXPECT_EQ(describe_error(error), "File error: /srv/a\\x00/b: no such thing");
}

}  // namespace
}  // namespace tallomar
