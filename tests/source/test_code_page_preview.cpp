/*
 * Checks that first_event_names takes TaskName values from the leading sections of a scheduler
 * file and decodes them from the given code page. The same bytes go in under different code pages,
 * so the results show what a wrong choice looks like.
 */
#include "source/code_page_preview.h"

#include <gtest/gtest.h>

#include "util/errors.h"

namespace tallomar {
namespace {

// TaskName=Нощен джаз, Утринен блок, Новини, Спорт in windows-1251, a section
// without a name among them.
const std::string kFile =
    "[event1]\r\nID=1\r\nTaskName=\xCD\xEE\xF9\xE5\xED \xE4\xE6\xE0\xE7\r\n"
    "[event2]\r\nID=2\r\n"
    "[event3]\r\nTaskName=\xD3\xF2\xF0\xE8\xED\xE5\xED \xE1\xEB\xEE\xEA\r\n"
    "[event4]\r\nTaskName=\xCD\xEE\xE2\xE8\xED\xE8\r\n";

TEST(CodePagePreview, TheFirstNamesReadInEachCodePage) {
    EXPECT_EQ(first_event_names("Admin.sdl", kFile, "windows-1251"),
              (std::vector<std::string>{"Нощен джаз", "Утринен блок"}));
    EXPECT_EQ(first_event_names("Admin.sdl", kFile, "windows-1251", 4),
              (std::vector<std::string>{"Нощен джаз", "Утринен блок", "Новини"}));
    // Byte CD is U+00CD in windows-1252, so it comes back as the UTF-8 pair C3 8D and not as
    // Cyrillic.
    EXPECT_EQ(first_event_names("Admin.sdl", kFile, "windows-1252", 1),
              (std::vector<std::string>{"\xC3\x8D\xC3\xAE\xC3\xB9\xC3\xA5\xC3\xAD \xC3\xA4\xC3\xA6\xC3\xA0\xC3\xA7"}));
    EXPECT_TRUE(first_event_names("Admin.sdl", "no sections", "windows-1251").empty());
    // Only the start of a large file is read.
    std::string large = kFile;
    while (large.size() < 200'000) large += "[eventN]\r\nTaskName=x\r\n";
    large += "[last]\r\nTaskName=never\r\n";
    const std::vector<std::string> names = first_event_names("Admin.sdl", large, "windows-1251", 1'000'000);
    // A repeated section is 22 bytes, so under 3000 names means less than about 66,000 of the
    // 200,000 bytes were read.
    EXPECT_LT(names.size(), 3000u);
    EXPECT_EQ(names.back(), "x");
    EXPECT_THROW(first_event_names("Admin.sdl", kFile, "no-such-code-page"), SchedulerFileError);
}

}  // namespace
}  // namespace tallomar
