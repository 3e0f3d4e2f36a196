// Runs a program to its end and captures what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tallomar::testing {

struct ProcessResult {
    int exit_status = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::filesystem::path working_directory;
    // Variables set (or replaced) on top of this process's environment.
    std::vector<std::pair<std::string, std::string>> environment;
};

// Starts argv[0] (searched on PATH) with the arguments, stdin from /dev/null.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

}  // namespace tallomar::testing
