/*
 * Runs the file functions against real temporary folders, then checks contents, links, permissions
 * and the number of entries left behind. A write is expected to fill a temporary file beside the
 * target and rename it over the target, so that a failure before the rename leaves the old file as
 * it was. Such failures are staged by swapping functions in the table returned by
 * writer_system_calls(), which ScopedWriterCalls restores afterwards. The link, permission and
 * failure tests are POSIX only; the tests of stale temporaries and of the tilde also run on
 * Windows.
 */
#include "util/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

#include "support/temp_dir.h"
#include "util/errors.h"
#ifndef _WIN32
#include "util/file_io_posix.h"
#endif

namespace tallomar {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32  // POSIX links, permissions and file size limits; Windows: test_file_io_windows.cpp
TEST(WriteFileAtomic, ReplacesContentKeepsPermissionsAndLinks) {
    testing::TempDir dir;
    const std::string file = dir.write("real.json", "old");
    // Mode 0640 is set explicitly, so a replacement that merely took the defaults for a new file
    // could be told from one that copies the old file's mode.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real.json", dir.path() / "link.json");

    // Writing through the link must rename over real.json. A rename onto link.json itself would
    // turn the link into a file and leave real.json with "old".
    write_file_atomic(dir.file("link.json"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.json")) << "the link was replaced by a file";
    EXPECT_EQ(dir.read("real.json"), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    write_file_atomic(dir.file("fresh.txt"), "");
    EXPECT_EQ(dir.read("fresh.txt"), "");
    // The three entries are real.json, link.json and fresh.txt; a fourth would be a leftover
    // temporary.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3) << "temporary file left";
}

TEST(WriteFileAtomic, AFailedWriteKeepsThePreviousFile) {
    testing::TempDir dir;
    const std::string file = dir.write("settings.json", "previous");
    {
        // Files may grow to 16 bytes while this object lives, so writing 1000 bytes fails with
        // EFBIG after a part has gone to disk. The inner block lifts the limit before the checks
        // below.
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
    // Missing parent folders are not created by the writer; that is an error for the caller to
    // handle.
    EXPECT_THROW(write_file_atomic(dir.file("no/such/folder/x"), "x"), FileError);
}

// Counts direct children only, hidden names included, so a temporary file shows up whatever it is
// called. The contents of subfolders do not count.
std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(WriteFileAtomic, ReplacesALinkAsItselfWhenAsked) {
    testing::TempDir dir;
    const std::string other = dir.write("private/notes.txt", "the user's own file");
    fs::create_directory(dir.path() / "export");
    // The link points out of the export folder. With AtLink::follow the page would land in
    // notes.txt; with AtLink::replace the rename takes the place of the link and its target stays
    // untouched.
    fs::create_symlink(other, dir.path() / "export" / "index.html");

    write_file_atomic(dir.file("export/index.html"), "page", AtLink::replace);
    EXPECT_FALSE(fs::is_symlink(dir.path() / "export" / "index.html"));
    EXPECT_EQ(dir.read("export/index.html"), "page");
    EXPECT_EQ(dir.read("private/notes.txt"), "the user's own file");
    EXPECT_EQ(entries_in(dir.path() / "export"), 1u) << "temporary file left";
}

TEST(WriteFileAtomic, CarriesNoSetIdOrStickyBits) {
    testing::TempDir dir;
    for (const AtLink at_link : {AtLink::follow, AtLink::replace}) {
        const std::string file = dir.write("index.html", "old");
        // 07775 is 0775 plus set-user-ID, set-group-ID and sticky. The writer copies the
        // permission bits of the old file, but a new file must not inherit the three special ones.
        ASSERT_EQ(::chmod(file.c_str(), 07775), 0);
        write_file_atomic(file, "new", at_link);
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // The mask 07777 keeps the special bits in the comparison; masking with 0777 would hide
        // them.
        EXPECT_EQ(info.st_mode & 07777, 0775u);
        EXPECT_EQ(dir.read("index.html"), "new");
    }
}

// Replaces the writer's system calls for the lifetime of the object.
class ScopedWriterCalls {
public:
    // The copy is taken before a test can change the table, so real() keeps giving the original
    // functions while calls() gives the live table the writer uses. The table is shared by the
    // whole process, so two of these objects must be nested, not interleaved.
    ScopedWriterCalls() : saved_(writer_system_calls()) {}
    ~ScopedWriterCalls() { writer_system_calls() = saved_; }
    WriterSystemCalls& calls() { return writer_system_calls(); }
    const WriterSystemCalls& real() const { return saved_; }

private:
    WriterSystemCalls saved_;
};

TEST(WriteFileAtomic, TemporaryNamesAreUnpredictableAndRetriedOnCollision) {
    testing::TempDir dir;
    const std::string file = dir.write("index.html", "old");
    ScopedWriterCalls seam;
    std::vector<std::string> tried;
    // The replacement passes on to real(), not calls(): the live entry is this very lambda and
    // would call itself without end.
    seam.calls().open = [&](const char* path, int flags, mode_t mode) {
        tried.push_back(fs::path(path).filename().string());
        // The first three names are reported as taken, so the fourth attempt is the first to reach
        // the disk. That gives exactly four recorded names, all different.
        if (tried.size() <= 3) {  // names planted by someone else
            errno = EEXIST;
            return -1;
        }
        return seam.real().open(path, flags, mode);
    };
    write_file_atomic(file, "new", AtLink::replace);
    EXPECT_EQ(dir.read("index.html"), "new");
    ASSERT_EQ(tried.size(), 4u);
    EXPECT_EQ(std::set<std::string>(tried.begin(), tried.end()).size(), 4u) << "a name was tried twice";
    for (const std::string& name : tried) EXPECT_TRUE(name.starts_with("index.html.tmp-")) << name;

    // Now each name is taken. The writer must give up after some number of attempts with a
    // FileError instead of looping forever, and the earlier content "new" must survive.
    seam.calls().open = [](const char*, int, mode_t) {
        errno = EEXIST;
        return -1;
    };
    EXPECT_THROW(write_file_atomic(file, "newer"), FileError);
    EXPECT_EQ(dir.read("index.html"), "new");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(WriteFileAtomic, AFailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporaryFile) {
    // Inside this test the enumerators hide the global functions of the same name, such as write
    // and close, so real calls have to go through the saved table.
    enum Step { create, write, permissions, sync, close, rename };
    const struct {
        Step step;
        const char* name;
    } steps[] = {{create, "create"},           {write, "write"}, {permissions, "permissions"},
                 {sync, "sync"},               {close, "close"}, {rename, "rename"}};
    for (const auto& [step, name] : steps) {
        // Six steps with three error numbers make 18 runs, each with its own folder and its own
        // restored table.
        for (const int error_number : {ENOSPC, EIO, EACCES}) {
            SCOPED_TRACE(std::string(name) + " " + std::strerror(error_number));
            testing::TempDir dir;
            const std::string file = dir.write("settings.json", "previous");
            ScopedWriterCalls seam;
            // Fails as a system call does, with errno set and -1 returned. The writer has to read
            // errno before its own cleanup can overwrite it, or the message compared below would
            // name another error.
            const auto failing = [error_number] {
                errno = error_number;
                return -1;
            };
            WriterSystemCalls& calls = seam.calls();
            const WriterSystemCalls& real = seam.real();
            if (step == create) calls.open = [&](const char*, int, mode_t) { return failing(); };
            if (step == write) calls.write = [&](int, const void*, std::size_t) -> ssize_t { return failing(); };
            if (step == permissions) calls.fchmod = [&](int, mode_t) { return failing(); };
            if (step == sync) calls.fsync = [&](int) { return failing(); };
            // The descriptor is closed all the same, as a failing close does.
            if (step == close) calls.close = [&](int fd) { return real.close(fd), failing(); };
            if (step == rename) calls.rename = [&](const char*, const char*) { return failing(); };
            try {
                write_file_atomic(file, "replacement");
                ADD_FAILURE() << "no error";
            } catch (const FileError& error) {
                // The message names the target the caller asked for, not the temporary file.
                EXPECT_EQ(std::string(error.what()), file + ": " + std::strerror(error_number));
            }
            EXPECT_EQ(dir.read("settings.json"), "previous");
            EXPECT_EQ(entries_in(dir.path()), 1u) << "temporary file left";
        }
    }
}

// Three files, each "old {name}", written anew together.
class WriteFilesAtomic : public ::testing::Test {
protected:
    // The constructor body runs after all members are built, so dir can be used here although it
    // is declared last. GoogleTest makes a new fixture for each test, and with it a new folder.
    WriteFilesAtomic() {
        for (const char* name : {"schedule.ics", "programs.json", "index.html"}) dir.write(name, std::string("old ") + name);
    }
    // The order matters: the tests below count writes and renames and take the n-th one to belong
    // to the n-th file in this list.
    std::vector<FileContent> files() const {
        return {{dir.file("schedule.ics"), "new ics"}, {dir.file("programs.json"), "new json"},
                {dir.file("index.html"), "new page"}};
    }
    // The contents in the order of files().
    std::vector<std::string> contents() const {
        return {dir.read("schedule.ics"), dir.read("programs.json"), dir.read("index.html")};
    }
    const std::vector<std::string> old_contents{"old schedule.ics", "old programs.json", "old index.html"};
    testing::TempDir dir;
};

TEST_F(WriteFilesAtomic, ReplacesEveryFile) {
    write_files_atomic(files(), AtLink::replace);
    EXPECT_EQ(contents(), (std::vector<std::string>{"new ics", "new json", "new page"}));
    EXPECT_EQ(entries_in(dir.path()), 3u) << "temporary file left";
}

TEST_F(WriteFilesAtomic, AFailureWhileWritingAnyFileReplacesNone) {
    // The files are not reset between rounds, because a round that passes leaves the old contents
    // in place for the next.
    for (int failing_file = 0; failing_file < 3; ++failing_file) {
        SCOPED_TRACE(failing_file);
        ScopedWriterCalls seam;
        int writes = 0;
        seam.calls().write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
            // Each content is short enough for one write, so write number n belongs to file n.
            // With failing_file = 2 the first two temporaries are already complete; they must be
            // deleted, not renamed into place.
            if (writes++ == failing_file) {
                errno = ENOSPC;
                return -1;
            }
            return seam.real().write(fd, data, size);
        };
        try {
            write_files_atomic(files());
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), files()[failing_file].path + ": " + std::strerror(ENOSPC));
        }
        EXPECT_EQ(contents(), old_contents);
        EXPECT_EQ(entries_in(dir.path()), 3u) << "temporary file left";
    }
}

TEST_F(WriteFilesAtomic, AFolderAtTheLastTargetReplacesNone) {
    // The target becomes a folder with something in it, which a file cannot replace.
    fs::remove(dir.path() / "index.html");
    fs::create_directories(dir.path() / "index.html" / "inside");
    try {
        write_files_atomic(files(), AtLink::replace);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), dir.file("index.html") + ": Is a directory");
    }
    // The first two files are still old, so the folder was noticed before the first rename and not
    // when its own turn came.
    EXPECT_EQ(dir.read("schedule.ics"), "old schedule.ics");
    EXPECT_EQ(dir.read("programs.json"), "old programs.json");
    // Two files and the folder index.html.
    EXPECT_EQ(entries_in(dir.path()), 3u) << "temporary file left";
    EXPECT_EQ(entries_in(dir.path() / "index.html"), 1u);
}

TEST_F(WriteFilesAtomic, AFailedRenameKeepsThatFileAndTheLaterOnes) {
    ScopedWriterCalls seam;
    int renames = 0;
    seam.calls().rename = [&](const char* from, const char* to) {
        // The count starts at 0, so the second rename fails. By then schedule.ics has been
        // replaced and is not rolled back: the group is all or nothing only up to the first
        // rename. Each file on its own is still either wholly old or wholly new.
        if (renames++ == 1) {
            errno = EIO;
            return -1;
        }
        return seam.real().rename(from, to);
    };
    try {
        write_files_atomic(files());
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), dir.file("programs.json") + ": " + std::strerror(EIO));
    }
    EXPECT_EQ(contents(), (std::vector<std::string>{"new ics", "old programs.json", "old index.html"}));
    // The temporaries of the failed file and of the one after it are both removed.
    EXPECT_EQ(entries_in(dir.path()), 3u) << "temporary file left";
}

TEST(ReadFile, RefusesWhatIsNotARegularFile) {
    testing::TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero has no end,
    // so reading either like a plain file would hang the test instead of failing it.
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The links a and b point at each other, so resolving either ends in ELOOP.
    fs::create_symlink("b", dir.path() / "a");
    fs::create_symlink("a", dir.path() / "b");
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {fifo, fifo + ": not a regular file"},
        {"/dev/zero", "/dev/zero: not a regular file"},
        {"/dev/null", "/dev/null: not a regular file"},
        {dir.file("a"), dir.file("a") + ": Too many levels of symbolic links"},
        {dir.path().string(), dir.path().string() + ": Is a directory"},
    };
    for (const auto& [path, message] : cases) {
        // The link loop counts as existing too, unlike a link to a missing name, which the Paths
        // test below expects to be absent. The caller thus gets the real reason from read_file.
        EXPECT_TRUE(path_exists(path)) << path;
        try {
            read_file(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

TEST(CreateFolder, ALinkToNothingOnTheWayIsSaidToBeOne) {
    testing::TempDir dir;
    // The link's target and the folder above the target are both missing, as with a drive that is
    // not mounted.
    fs::create_symlink(dir.path() / "unplugged" / "site", dir.path() / "site");
    const struct {
        std::string folder;
        std::string message;
    } cases[] = {
        {dir.file("site"), dir.file("site") + ": the link leads nowhere: " + dir.file("unplugged/site")},
        {dir.file("site/week"),
         dir.file("site/week") + ": the link " + dir.file("site") + " leads nowhere: " + dir.file("unplugged/site")},
    };
    // When the folder asked for is itself the link, the message names it once. When the link lies
    // further up, as with site/week, the message also says which part of the path is the link.
    for (const auto& c : cases) {
        try {
            create_folder(c.folder);
            ADD_FAILURE() << "no error for " << c.folder;
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    EXPECT_FALSE(fs::exists(dir.path() / "unplugged")) << "nothing made through the link";
}

TEST(Paths, ExistenceFollowsLinksAndNulIsRefused) {
    testing::TempDir dir;
    fs::create_symlink("missing", dir.path() / "dangling");
    EXPECT_FALSE(path_exists(dir.file("dangling")));
    EXPECT_TRUE(path_exists(dir.path().string()));
    // Cut at the NUL, this path would name the existing a.sdl, so C-string handling would quietly
    // open a file other than the one asked for.
    const std::string with_nul = dir.write("a.sdl", "x") + std::string(1, '\0') + "b";
    EXPECT_THROW(path_exists(with_nul), FileError);
    try {
        read_file(with_nul);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(describe_error(error), "File error: " + dir.file("a.sdl") + "\\x00b: the path holds a NUL character");
    }
}

#endif

TEST(RemoveStaleTemporaries, RemovesOnlyOldCopiesNamedAsTheWriterNamesThem) {
    testing::TempDir dir;
    // Sets the modification time back by the given number of minutes. It must run after the file
    // is written, since writing would make it new again.
    const auto age = [&](const std::string& name, std::chrono::minutes old) {
        fs::last_write_time(dir.path() / name, fs::file_time_type::clock::now() - old);
    };
    // With a limit of 10 minutes a file goes only if its name is the target's name, ".tmp-" and
    // exactly 12 lower-case letters or digits, and it is old enough. The rows each break one of
    // these conditions: 9 minutes, capitals, 11 characters, 13 characters, another base name, no
    // suffix.
    const struct {
        std::string name;
        std::chrono::minutes old;
        bool removed;
    } cases[] = {
        {"index.html.tmp-abcdefghij12", std::chrono::minutes(11), true},
        {"index.html.tmp-0123456789zz", std::chrono::minutes(600), true},
        {"index.html.tmp-abcdefghij13", std::chrono::minutes(9), false},   // maybe being written now
        {"index.html.tmp-ABCDEFGHIJKL", std::chrono::minutes(11), false},  // not a name the writer makes
        {"index.html.tmp-abcdefghij1", std::chrono::minutes(11), false},
        {"index.html.tmp-abcdefghij123", std::chrono::minutes(11), false},
        {"index.htm.tmp-abcdefghij12", std::chrono::minutes(11), false},   // another file's
        {"index.html", std::chrono::minutes(11), false},
    };
    for (const auto& c : cases) {
        dir.write(c.name, "x");
        age(c.name, c.old);
    }
#ifndef _WIN32  // Windows does not let a folder's time be set back
    // "folder000000" has 12 fitting characters and the age is 11 minutes, so only being a folder
    // saves this entry.
    fs::create_directory(dir.path() / "index.html.tmp-folder000000");
    age("index.html.tmp-folder000000", std::chrono::minutes(11));
#endif
    remove_stale_temporaries(dir.file("index.html"), std::chrono::minutes(10));
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
#ifndef _WIN32
    EXPECT_TRUE(fs::exists(dir.path() / "index.html.tmp-folder000000"));
#endif
    remove_stale_temporaries(dir.file("missing/index.html"), std::chrono::minutes(10));  // no folder: nothing to do
}

TEST(Paths, LeadingTildeIsTheHomeFolder) {
    const std::string home = path_text(home_directory());
    EXPECT_EQ(expand_user("~/public"), home + "/public");
    EXPECT_EQ(expand_user("~"), home);
    // Only a tilde that stands alone or is followed by a separator is expanded. Another user's
    // home is not looked up, and a tilde further along is an ordinary name.
    EXPECT_EQ(expand_user("~operator/x"), "~operator/x");
    EXPECT_EQ(expand_user("a/~/b"), "a/~/b");
}

}  // namespace
}  // namespace tallomar
