#include "util/file_io.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_dir.h"
#include "util/errors.h"

namespace tallomar {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32  // POSIX links, permissions and file size limits; Windows: test_file_io_windows.cpp
TEST(WriteFileAtomic, ReplacesContentKeepsPermissionsAndLinks) {
    testing::TempDir dir;
    const std::string file = dir.write("real.json", "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real.json", dir.path() / "link.json");

    write_file_atomic(dir.file("link.json"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.json")) << "the link was replaced by a file";
    EXPECT_EQ(dir.read("real.json"), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    write_file_atomic(dir.file("fresh.txt"), "");
    EXPECT_EQ(dir.read("fresh.txt"), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3) << "temporary file left";
}

TEST(WriteFileAtomic, AFailedWriteKeepsThePreviousFile) {
    testing::TempDir dir;
    const std::string file = dir.write("settings.json", "previous");
    {
        testing::ScopedFileSizeLimit limit(16);
        try {
            write_file_atomic(file, std::string(1000, 'x'));
            FAIL() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), file + ": File too large");
        }
    }
    EXPECT_EQ(dir.read("settings.json"), "previous");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << "temporary file left";
    EXPECT_THROW(write_file_atomic(dir.file("no/such/folder/x"), "x"), FileError);
}

TEST(Paths, ExistenceFollowsLinksAndNulIsRefused) {
    testing::TempDir dir;
    fs::create_symlink("missing", dir.path() / "dangling");
    EXPECT_FALSE(path_exists(dir.file("dangling")));
    EXPECT_TRUE(path_exists(dir.path().string()));
    const std::string with_nul = dir.write("a.sdl", "x") + std::string(1, '\0') + "b";
    EXPECT_THROW(path_exists(with_nul), FileError);
    EXPECT_THROW(read_file(with_nul), FileError);
}

#endif

TEST(Paths, LeadingTildeIsTheHomeFolder) {
    const std::string home = path_text(home_directory());
    EXPECT_EQ(expand_user("~/public"), home + "/public");
    EXPECT_EQ(expand_user("~"), home);
    EXPECT_EQ(expand_user("~operator/x"), "~operator/x");
    EXPECT_EQ(expand_user("a/~/b"), "a/~/b");
}

}  // namespace
}  // namespace tallomar
