#include "source/file_watch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace tallomar {
namespace {

using testing::TempDir;

// Changes the file's modification time by a whole second, as a later save would.
void touch_later(const std::filesystem::path& file) {
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(1));
}

TEST(FileWatch, ReportsAChangeOnceItHasLastedOverTwoLooks) {
    TempDir dir;
    dir.write("Admin.sdl", "[1]\n");
    const std::filesystem::path file = dir.path() / "Admin.sdl";
    FileWatch watch(file.string());

    // Nothing changed: nothing to read, look after look.
    EXPECT_FALSE(watch.look());
    EXPECT_FALSE(watch.look());

    // Truncated, then written in full before the next look: only the full file is read.
    dir.write("Admin.sdl", "");
    EXPECT_FALSE(watch.look());
    dir.write("Admin.sdl", "[1]\nName=A\n");
    touch_later(file);
    EXPECT_FALSE(watch.look());
    EXPECT_TRUE(watch.look());
    EXPECT_FALSE(watch.look());

    // The same size and time but another file (saved by rename) is a change
    // too.
    const auto time = std::filesystem::last_write_time(file);
    dir.write("Admin.sdl.new", "[1]\nName=B\n");
    std::filesystem::last_write_time(dir.path() / "Admin.sdl.new", time);
    std::filesystem::rename(dir.path() / "Admin.sdl.new", file);
    EXPECT_FALSE(watch.look());
    EXPECT_TRUE(watch.look());
}

TEST(FileWatch, AMissingFileIsReportedOnceAndItsReturnAgain) {
    TempDir dir;
    dir.write("Admin.sdl", "[1]\n");
    FileWatch watch((dir.path() / "Admin.sdl").string());
    std::filesystem::remove(dir.path() / "Admin.sdl");
    EXPECT_FALSE(watch.look());
    EXPECT_TRUE(watch.look());  // read, and fail
    EXPECT_FALSE(watch.look());  // not tried again while it stays away
    EXPECT_EQ(file_signature((dir.path() / "Admin.sdl").string()).error, "No such file or directory");
    dir.write("Admin.sdl", "[1]\n");
    EXPECT_FALSE(watch.look());
    EXPECT_TRUE(watch.look());
}

TEST(FileWatch, WatchingAnotherPathStartsFromThatFileAsItIs) {
    TempDir dir;
    dir.write("Admin.sdl", "[1]\n");
    dir.write("Other.sdl", "");
    FileWatch watch((dir.path() / "Admin.sdl").string());
    dir.write("Admin.sdl", "[1]\nName=A\n");
    EXPECT_FALSE(watch.look());
    watch.reset((dir.path() / "Other.sdl").string());
    EXPECT_EQ(watch.path(), (dir.path() / "Other.sdl").string());
    EXPECT_FALSE(watch.look());
    EXPECT_FALSE(watch.look());
}

}  // namespace
}  // namespace tallomar
