// The options of the two programs, read from their command lines.  A command
// line gives either the options to run with or an immediate end: the help or
// the version on standard output (exit status 0), or a usage error, one line
// and a hint on the error stream (exit status 2).
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "public/website_generator.h"

namespace tallomar {

inline constexpr int USAGE_ERROR_STATUS = 2;

// tallomar-website [--no-open] [--output DIR] [--week current|next] [--upload|--no-upload] [--allow-empty]
struct WebsiteOptions {
    bool open_browser = true;
    // Upload the files after writing them: as settings.json's upload_url
    // says when not given.
    std::optional<bool> upload;
    std::optional<std::string> output_directory;
    PublishedWeek week = PublishedWeek::current;
    // Upload a guide that holds no program too (else the upload is refused).
    bool allow_empty = false;
    bool operator==(const WebsiteOptions&) const = default;
};

// tallomar [--report]
struct ProgramOptions {
    bool report_only = false;
    bool operator==(const ProgramOptions&) const = default;
};

// A program's end before it starts: what it prints and its exit status.
struct CommandLineExit {
    int status = 0;
    std::string out;
    std::string err;
    bool operator==(const CommandLineExit&) const = default;
};

template <class Options>
using CommandLine = std::variant<Options, CommandLineExit>;

// `arguments` come without the program's name, as UTF-8 (or the system's bytes).
CommandLine<WebsiteOptions> parse_website_command_line(const std::vector<std::string>& arguments);
CommandLine<ProgramOptions> parse_program_command_line(const std::vector<std::string>& arguments);

// argv[1] to argv[argc - 1].
std::vector<std::string> command_line_arguments(int argc, const char* const* argv);

// Prints the exit's text to standard output and error; returns its status.
int finish(const CommandLineExit& exit);

}  // namespace tallomar
