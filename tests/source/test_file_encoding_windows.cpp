// Windows: a scheduler file that is not UTF-8 is read in the system's ANSI
// code page, and the programs carry the tables of the code pages offered
// alone (scripts/windows-libraries).
#ifdef _WIN32

#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>

#include "source/config.h"
#include "source/file_encoding.h"
#include "support/temp_dir.h"
#include "util/errors.h"

namespace tallomar {
namespace {

TEST(CodePagesOnWindows, TheSystemsCodePageIsTheAnsiCodePage) {
    EXPECT_EQ(system_ansi_code_page(), static_cast<unsigned>(GetACP()));
    // The name is compared only when the machine uses 1251 or 1252. On any other code page, such
    // as 932, the test checks the number alone.
    if (GetACP() == 1251 || GetACP() == 1252) {
        EXPECT_EQ(system_code_page_name(), "windows-" + std::to_string(GetACP()));
    }
}

TEST(CodePagesOnWindows, EveryCodePageOfferedCanBeRead) {
    // The count is exact, so offering one more code page or one fewer means changing this number
    // too.
    EXPECT_EQ(offered_code_pages().size(), 18u);
    EXPECT_EQ(code_page_state("cp1252"), CodePageState::available);
    EXPECT_EQ(code_page_state("IBM866"), CodePageState::available);
}

TEST(CodePagesOnWindows, ACodePageWithoutItsTablesIsRefusedByName) {
    // The two refusals differ: a known name whose tables are absent is not_available, while a name
    // that stands for no code page is unknown.
    EXPECT_EQ(code_page_state("ISO-8859-4"), CodePageState::not_available);
    EXPECT_EQ(code_page_state("windows-1215"), CodePageState::unknown);

    std::ostringstream warnings;
    try {
        // In UTF-8 the byte E8 opens a three-byte sequence, but a carriage return follows it, so
        // the text is not valid UTF-8 and the code page is needed.
        scheduler_file_text("Admin.sdl", "[event1]\r\nTaskName=\xE8\r\n", {std::nullopt, "ISO-8859-4", &warnings});
        ADD_FAILURE() << "no error";
    } catch (const SchedulerFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Admin.sdl: the file is not UTF-8 text, and ISO-8859-4, the system's "
                                             "code page, is not available in this build; save the file as UTF-8");
    }
    EXPECT_EQ(warnings.str(), "");

    testing::TempDir dir;
    // Here the same name comes from the settings, and load_settings refuses it before any
    // scheduler file is read.
    const std::string settings = dir.write("settings.json", R"({"admin_sdl_encoding": "ISO-8859-4"})");
    try {
        load_settings(settings);
        ADD_FAILURE() << "no error";
    } catch (const ConfigurationError& error) {
        EXPECT_EQ(std::string(error.what()),
                  settings + ": the value of \"admin_sdl_encoding\", \"ISO-8859-4\", is a code page that this build "
                             "cannot read (save the scheduler file as UTF-8 instead)");
    }
}

}  // namespace
}  // namespace tallomar

#endif
