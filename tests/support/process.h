// Runs a program and captures what it printed: to its end, or in the
// background while the test does something else.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tallomar::testing {

struct ProcessResult {
    int exit_status = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
    bool timed_out = false;  // the program was killed after the time allowed
};

struct ProcessOptions {
    std::filesystem::path working_directory;
    // Variables set (or replaced) on top of this process's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // A file the program writes its standard output to instead of the pipe
    // (its output is then not collected): /dev/full for a disk that is full.
    std::string stdout_file = {};
    // Variables taken out of the environment the program gets.
    std::vector<std::string> unset_environment = {};
};

// A program started in its own process group, stdin from /dev/null, its
// output collected by wait().  A program still running when the object goes
// away is killed together with everything it started.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Reads the output until the program closes it and waits for its end; after
    // `timeout`, kills its process group and returns what there is.
    ProcessResult wait(std::chrono::milliseconds timeout = std::chrono::minutes(2));

private:
    void kill_group();

    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    bool reaped_ = false;
};

// Starts argv[0] (searched on PATH) with the arguments and waits for its end.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// True when `output` is `expected`, or begins with it when `expected` ends in
// "…" (for output whose rest the test leaves open).
bool output_matches(const std::string& output, const std::string& expected);

}  // namespace tallomar::testing
