#include "util/temporary_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <chrono>
#include <csignal>
#include <iostream>
#include <random>
#include <thread>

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

// The four files of a publication, each saying which run wrote it.
std::vector<FileContent> publication(const fs::path& folder, int run) {
    std::vector<FileContent> files;
    for (const char* name : {"schedule.ics", "programs.json", "now.html", "index.html"})
        files.push_back({(folder / name).string(), "run " + std::to_string(run) + "\n" + std::string(20000, 'x')});
    return files;
}

// The run that wrote each of the four files, in their order; -1 for a file
// that is missing.
std::vector<int> runs_of(const fs::path& folder) {
    std::vector<int> runs;
    for (const FileContent& file : publication(folder, 0)) {
        std::ifstream in(file.path);
        std::string word;
        int run = -1;
        in >> word >> run;
        runs.push_back(in ? run : -1);
    }
    return runs;
}

// Signals at random moments of a publication whose renames are slowed down
// (3 ms each, 1 ms after each file's creation and 2 ms for its flush, as
// under memory load): the folder always holds one run's whole
// set, the earlier one or the new one, and never a temporary copy.  The
// counts of the outcomes go to standard output.
TEST(TemporaryFiles, RandomSignalsNeverLeaveAMixedSetOrACopy) {
    constexpr int kRuns = 200;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, 30000);
    std::uniform_int_distribution<int> which(0, 2);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    testing::TempDir dir;
    write_files_atomic(publication(dir.path(), 0));
    int earlier = 0;
    int before_switch = 0, after_switch = 0, finished = 0, mixed = 0, copies = 0;
    for (int run = 1; run <= kRuns; ++run) {
        const pid_t child = ::fork();
        if (child == 0) {
            remove_temporaries_when_stopped();
            WriterSystemCalls& calls = writer_system_calls();
            calls.open = [real = calls.open](const char* path, int flags, mode_t mode) {
                const int fd = real(path, flags, mode);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return fd;
            };
            calls.fsync = [real = calls.fsync](int fd) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return real(fd);
            };
            calls.rename = [real = calls.rename](const char* from, const char* to) {
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                return real(from, to);
            };
            try {
                write_files_atomic(publication(dir.path(), run));
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ::kill(child, signals[which(random)]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        const std::vector<int> runs = runs_of(dir.path());
        const bool whole = std::all_of(runs.begin(), runs.end(), [&](int r) { return r == runs[0]; }) &&
                           (runs[0] == earlier || runs[0] == run);
        if (!whole) ++mixed;
        if (testing::entry_count(dir.path()) != 4) {
            ++copies;
            for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
                if (entry.path().filename().string().find(".tmp-") != std::string::npos) fs::remove(entry.path());
        }
        if (whole && runs[0] == earlier) ++before_switch;
        if (whole && runs[0] == run) ++(WIFSIGNALED(status) ? after_switch : finished);
        earlier = runs[0];
        if (!whole) write_files_atomic(publication(dir.path(), earlier = run));  // a whole set for the next run
    }
    std::cout << "seed " << seed << ": " << kRuns << " runs, " << before_switch << " stopped before the switch (old set), "
              << after_switch << " stopped during or after it (new set), " << finished << " finished first, " << mixed
              << " mixed sets, " << copies << " left copies\n";
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(copies, 0);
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
