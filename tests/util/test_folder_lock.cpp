#include "util/folder_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/temp_dir.h"
#include "util/errors.h"

namespace tallomar {
namespace {

using namespace std::chrono_literals;

// Returns "" when the lock was obtained; it is already released again on return, as the lock is
// local.
std::string lock_failure(const std::string& folder, std::chrono::milliseconds patience) {
    try {
        FolderLock lock(folder, patience);
        return "";
    } catch (const FileError& error) {
        return error.what();
    }
}

// Each open of the lock file excludes the others, in one process as across
// processes: the window's own publications wait for each other too.
TEST(FolderLock, ASecondHolderWaitsThenGivesUpWithTheFolderNamed) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    {
        const FolderLock first(folder);
        EXPECT_EQ(lock_failure(folder, 200ms), folder + ": another publication is in progress");
        EXPECT_TRUE(std::filesystem::exists(dir.path() / FOLDER_LOCK_FILE));
    }
    // Zero patience still makes one attempt, so a free lock is obtained.
    EXPECT_EQ(lock_failure(folder, 0ms), "") << "given back when the holder went";
}

TEST(FolderLock, AWaitingHolderGetsTheLockWhenItIsGivenBack) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    std::optional<FolderLock> first;
    first.emplace(folder);
    std::atomic<bool> started = false;
    std::atomic<bool> waiting_done = false;
    std::string failure;
    std::thread second([&] {
        started = true;
        failure = lock_failure(folder, 60s);
        waiting_done = true;
    });
    // Waits for the thread to run, for at most 10 seconds so that a thread that does not start
    // cannot hang the test.
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         !started && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::yield();
    EXPECT_TRUE(started);
    EXPECT_FALSE(waiting_done) << "got the lock while it was held";
    first.reset();
    // failure is a plain string; it may be read only after the join.
    second.join();
    EXPECT_EQ(failure, "");
}

TEST(FolderLock, AFolderThatIsMissingIsAFileError) {
    testing::TempDir dir;
    const std::string missing = (dir.path() / "missing").string();
    const std::string failure = lock_failure(missing, 0ms);
    EXPECT_EQ(failure.rfind((dir.path() / "missing" / FOLDER_LOCK_FILE).string() + ": ", 0), 0u) << failure;
}

// Where the file system keeps no locks, the folder is published into with
// one warning; a lock held elsewhere still waits, and any other failure of
// the lock call is the run's error.
TEST(FolderLock, AFileSystemWithoutLocksIsUsedWithOneWarning) {
    testing::TempDir dir;
    const std::string folder = dir.path().string();
    const struct {
        const char* name;
        LockCall lock;
        std::string failure;
        std::string warning;
    } cases[] = {
        {"taken", [](std::intptr_t, const std::string&) { return LockAttempt::taken; }, "", ""},
        {"no locks", [](std::intptr_t, const std::string&) { return LockAttempt::unsupported; }, "",
         "Warning: " + folder + ": the file system keeps no locks; published without waiting for other publications\n"},
        {"held elsewhere", [](std::intptr_t, const std::string&) { return LockAttempt::held_elsewhere; },
         folder + ": another publication is in progress", ""},
        {"another failure",
         [](std::intptr_t, const std::string& path) -> LockAttempt { throw FileError(path + ": Bad file descriptor"); },
         (dir.path() / FOLDER_LOCK_FILE).string() + ": Bad file descriptor", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream warnings;
        std::string failure;
        try {
            const FolderLock lock(folder, 100ms, &warnings, c.lock);
        } catch (const FileError& error) {
            failure = error.what();
        }
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(warnings.str(), c.warning);
    }
}

#ifndef _WIN32
// What `publish` returns in a child process run as account `uid` of group
// `gid` with `mask` as its umask: 0 when it succeeded.
template <typename Publish>
int as_account(uid_t uid, gid_t gid, mode_t mask, Publish publish) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(100);
        ::umask(mask);
        ::_exit(publish());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// Takes the folder's lock at once: 0 when taken, 1 when another holds it, 2
// on another failure (said on standard error).
int take_lock(const std::string& folder) {
    try {
        const FolderLock lock(folder, std::chrono::milliseconds(0));
        return 0;
    } catch (const FileError& error) {
        const bool busy = std::string(error.what()).ends_with("another publication is in progress");
        if (!busy) std::cerr << error.what() << "\n";
        return busy ? 1 : 2;
    }
}

// Two accounts publish into one folder in turn: the second takes the lock
// the first made, whatever the first one's umask, also from a lock file an
// earlier version made 0644 (opened for reading then, which still locks).
// Needs root to act as the two accounts.
TEST(FolderLock, AnyAccountThatMayWriteTheFolderTakesTheLock) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two accounts";
    constexpr uid_t kFirst = 42001, kSecond = 42002;
    constexpr gid_t kStaff = 42000, kOthers = 42003;
    const struct {
        const char* name;
        mode_t folder_mode;
        mode_t first_umask;
        gid_t second_group;
        std::optional<mode_t> earlier_file;  // a lock file the first account left
        mode_t file_mode;
    } cases[] = {
        {"a folder of the group", 02775, 022, kStaff, std::nullopt, 0664},
        {"a folder of the group, a strict umask", 02770, 077, kStaff, std::nullopt, 0664},
        {"a folder of the group, an earlier 0644 file", 02775, 022, kStaff, 0644, 0644},
        {"a folder open to all, a strict umask", 0777, 077, kOthers, std::nullopt, 0666},
        {"a folder of the first account alone", 0755, 022, kOthers, std::nullopt, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
        const std::filesystem::path folder = dir.path() / "site";
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), kFirst, kStaff), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
        const std::filesystem::path lock_file = folder / FOLDER_LOCK_FILE;
        if (c.earlier_file) {
            dir.write(std::string("site/") + FOLDER_LOCK_FILE, "");
            ASSERT_EQ(::chown(lock_file.c_str(), kFirst, kStaff), 0);
            ASSERT_EQ(::chmod(lock_file.c_str(), *c.earlier_file), 0);
        }
        EXPECT_EQ(as_account(kFirst, kStaff, c.first_umask, [&] { return take_lock(folder.string()); }), 0);
        struct stat made {};
        ASSERT_EQ(::lstat(lock_file.c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, c.file_mode);
        EXPECT_EQ(as_account(kSecond, c.second_group, 022, [&] { return take_lock(folder.string()); }), 0);
        // The second account's lock, taken through a descriptor it may only
        // read, keeps the first one out while it is held.
        int taken[2], done[2];
        ASSERT_EQ(::pipe(taken), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            ::close(taken[0]);
            ::close(done[1]);
            ::_exit(as_account(kSecond, c.second_group, 022, [&] {
                try {
                    const FolderLock lock(folder.string(), std::chrono::milliseconds(0));
                    char byte = 'x';
                    if (::write(taken[1], &byte, 1) != 1) return 3;
                    const ssize_t ended = ::read(done[0], &byte, 1);  // 0 when the test lets go
                    return ended == 0 ? 0 : 3;
                } catch (const FileError&) {
                    return 2;
                }
            }));
        }
        ::close(taken[1]);
        ::close(done[0]);
        char byte = 0;
        const bool held = ::read(taken[0], &byte, 1) == 1;  // else the holder ended without the lock
        EXPECT_TRUE(held);
        if (held) {
            EXPECT_EQ(as_account(kFirst, kStaff, 022, [&] { return take_lock(folder.string()); }), 1);
        }
        ::close(done[1]);  // lets the holder go
        int status = 0;
        ::waitpid(holder, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ::close(taken[0]);
    }
}

TEST(FolderLock, ALinkPlantedAtTheLockFileIsNotFollowed) {
    testing::TempDir dir;
    std::filesystem::create_symlink(dir.path() / "elsewhere", dir.path() / FOLDER_LOCK_FILE);
    const std::string failure = lock_failure(dir.path().string(), 0ms);
    EXPECT_NE(failure, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere")) << "nothing created through the link";
}
#endif

}  // namespace
}  // namespace tallomar
