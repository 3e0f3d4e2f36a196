/*
 * Takes the lock of a folder from several holders and checks who waits, who gives up and with what
 * message. FolderLock locks on construction, waiting up to the given patience, and gives the lock
 * back on destruction, so the tests steer it through scopes and an optional. Failures arrive as
 * FileError, which lock_failure turns into text.
 */
#include "util/folder_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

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

#ifndef _WIN32
TEST(FolderLock, ALinkPlantedAtTheLockFileIsNotFollowed) {
    testing::TempDir dir;
    // The target does not exist, so opening the lock file through the link with creation would
    // make it.
    std::filesystem::create_symlink(dir.path() / "elsewhere", dir.path() / FOLDER_LOCK_FILE);
    const std::string failure = lock_failure(dir.path().string(), 0ms);
    EXPECT_NE(failure, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere")) << "nothing created through the link";
}
#endif

}  // namespace
}  // namespace tallomar
