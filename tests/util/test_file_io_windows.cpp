// Windows: files are replaced with MoveFileExW; a file that cannot be replaced
// (held by another program, a folder in its place) keeps its content and no
// temporary file is left; paths are UTF-8, whatever the system's code page.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <windows.h>

#include "support/temp_dir.h"
#include "util/errors.h"
#include "util/file_io.h"

namespace tallomar {
namespace {

namespace fs = std::filesystem;

TEST(WriteFileAtomicOnWindows, ReplacesTheFileUnderAnyUnicodeName) {
    testing::TempDir dir;
    // The last four escaped bytes are U+1F4FB in UTF-8, a character that takes two UTF-16 units,
    // so the conversion is tested beyond the simple one-unit case.
    const std::string name = "Настройки \xF0\x9F\x93\xBB.json";
    const std::string file = path_text(dir.path() / to_path(name));
    write_file_atomic(file, "first");
    write_file_atomic(file, "second\r\n");
    // The second write had to replace an existing file, and \r\n must come back unchanged: neither
    // writing nor reading may translate line ends.
    EXPECT_EQ(read_file(file), "second\r\n");
    // Looks the file up by a wide literal, independently of to_path. Had the UTF-8 bytes been read
    // in the system's code page, the file would exist under a different name.
    EXPECT_TRUE(fs::is_regular_file(dir.path() / fs::path(L"Настройки \U0001F4FB.json")));
    EXPECT_EQ(testing::entry_count(dir.path()), 1u) << "temporary file left";
}

// (A read-only file refuses replacement on Windows, not under Wine: untested.)
TEST(WriteFileAtomicOnWindows, AFileThatAnotherProgramHoldsKeepsItsContent) {
    testing::TempDir dir;
    const std::string file = dir.write("index.html", "the earlier page");
    // Share mode 0 denies others reading, writing and deleting for as long as the handle is open,
    // so the replacement is refused.
    const HANDLE held = CreateFileW(fs::path(file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(write_file_atomic(file, "the new page"), FileError);
    // The handle must go before the read below, which it would block as well.
    CloseHandle(held);
    EXPECT_EQ(read_file(file), "the earlier page");
    EXPECT_EQ(testing::entry_count(dir.path()), 1u) << "temporary file left";
}

TEST(WriteFileAtomicOnWindows, AFolderInTheWayIsAFileErrorNamingThePath) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "index.html");
    const std::string file = path_text(dir.path() / "index.html");
    try {
        write_file_atomic(file, "page");
        FAIL() << "no error";
    } catch (const FileError& error) {
        // rfind with position 0 tests for a prefix. Only the path is compared, because the rest is
        // the system's text and can vary.
        EXPECT_EQ(std::string(error.what()).rfind(file + ": ", 0), 0u) << error.what();
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "index.html"));
    EXPECT_EQ(testing::entry_count(dir.path()), 1u) << "temporary file left";
}

TEST(WriteFilesAtomicOnWindows, AFolderAtALaterTargetReplacesNone) {
    testing::TempDir dir;
    dir.write("schedule.ics", "old ics");
    fs::create_directories(dir.path() / "index.html");
    try {
        write_files_atomic({{dir.file("schedule.ics"), "new ics"}, {dir.file("index.html"), "page"}});
        FAIL() << "no error";
    } catch (const FileError& error) {
        // The error names the second target, the one that is blocked, while the first one stays
        // unreplaced.
        EXPECT_EQ(std::string(error.what()).rfind(dir.file("index.html") + ": ", 0), 0u) << error.what();
    }
    EXPECT_EQ(dir.read("schedule.ics"), "old ics");
    // schedule.ics and the folder index.html.
    EXPECT_EQ(testing::entry_count(dir.path()), 2u) << "temporary file left";
}

TEST(PathsOnWindows, TildeIsTheUserProfile) {
    const std::string profile = path_text(home_directory());
    EXPECT_FALSE(profile.empty());
    // Both separators are accepted after the tilde, and the rest is appended as written, without
    // changing the separator.
    EXPECT_EQ(expand_user("~\\Site"), profile + "\\Site");
    EXPECT_EQ(expand_user("~/Site"), profile + "/Site");
}

}  // namespace
}  // namespace tallomar

#endif
