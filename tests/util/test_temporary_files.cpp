/*
 * Checks the list of temporary files that are to be deleted when the program is stopped.
 * hold_temporary enters a path and returns a ticket, release_temporary takes it off the list, and
 * remove_held_temporaries deletes the files still on it. The signal tests use a child process,
 * since the signal is meant to end it.
 */
#include "util/temporary_files.h"

#include <gtest/gtest.h>

#include <csignal>

#include "support/temp_dir.h"
#include "util/file_io.h"
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include "util/file_io_posix.h"
#endif

namespace tallomar {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryFiles, OnlyTheFilesHeldNowAreRemoved) {
    testing::TempDir dir;
    const fs::path held = dir.write("held.tmp-1", "x");
    const fs::path released = dir.write("released.tmp-2", "x");
    const int ticket = hold_temporary(held);
    const int other = hold_temporary(released);
    ASSERT_GE(ticket, 0);
    ASSERT_GE(other, 0);
    // Releasing only forgets the path; the file itself stays.
    release_temporary(other);
    remove_held_temporaries();
    release_temporary(ticket);
    EXPECT_FALSE(fs::exists(held));
    EXPECT_TRUE(fs::exists(released));
}

TEST(TemporaryFiles, ANameTooLongToKeepIsNotHeld) {
    // A negative ticket reports that the path was not entered, and it may be released like any
    // other.
    EXPECT_EQ(hold_temporary(fs::path(std::string(5000, 'a'))), -1);
    release_temporary(-1);  // does nothing
}

#ifndef _WIN32
// A child process that installs the handlers and is stopped by `signal_number`
// while writing three files; returns the child's wait status.
int stopped_while_writing(const fs::path& folder, int signal_number, bool ignore_first) {
    const pid_t child = ::fork();
    if (child == 0) {
        // Must come before the handlers are installed, so that the installer finds the signal
        // ignored and leaves it so.
        if (ignore_first) ::signal(signal_number, SIG_IGN);
        remove_temporaries_when_stopped();
        WriterSystemCalls& calls = writer_system_calls();
        int writes = 0;
        // real is copied before the assignment, so it holds the original function and not this
        // lambda.
        calls.write = [&, real = calls.write](int fd, const void* data, std::size_t size) {
            // Stopped in the middle of the second file, the first one written.
            if (++writes != 2) return real(fd, data, size);
            // Half the data is on disk when the signal comes. If the signal is ignored, the writer
            // sees a short write and has to write the rest itself.
            const ssize_t written = real(fd, data, size / 2);
            ::raise(signal_number);
            return written;
        };
        try {
            write_files_atomic({{(folder / "programs.json").string(), std::string(100000, 'p')},
                                {(folder / "schedule.ics").string(), std::string(100000, 's')},
                                {(folder / "index.html").string(), std::string(100000, 'i')}});
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(TemporaryFiles, AProgramStoppedWhileWritingLeavesNoTemporaryFile) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        testing::TempDir dir;
        const int status = stopped_while_writing(dir.path(), signal_number, false);
        // The child must die of the signal itself, not exit normally, so that its parent can see
        // why it ended.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the stop went on: " << signal_number;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        // No targets exist either, as renaming starts only after all three files are written.
        EXPECT_EQ(testing::entry_count(dir.path()), 0u) << "signal " << signal_number;
    }
}

TEST(TemporaryFiles, ASignalTheProgramIgnoresStaysIgnored) {
    testing::TempDir dir;
    const int status = stopped_while_writing(dir.path(), SIGHUP, true);
    ASSERT_TRUE(WIFEXITED(status));
    // The child exits with 0 only if the writing finished; an exception gives 3.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testing::entry_count(dir.path()), 3u);
}
#endif

}  // namespace
}  // namespace tallomar
