// The two programs' command lines: each option, combinations, bad values,
// --help and --version, as the parsed options or the immediate end.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallomar {
namespace {

using Arguments = std::vector<std::string>;

// Joins the status and both streams into one string, so that one comparison checks all three. The
// texts go in unchanged: the line break that ends the version text shows up as the blank line
// before "err: " in the expected strings.
std::string described(const CommandLineExit& exit) {
    return "exit " + std::to_string(exit.status) + "\nout: " + exit.out + "\nerr: " + exit.err;
}

// Writes the options in a fixed order and leaves out the defaults, so different spellings of the
// same request compare equal: no arguments and "--week current" both give "run". An early end goes
// through the overload above, so a row that expected a run shows the whole error when it fails.
std::string described(const CommandLine<WebsiteOptions>& command_line) {
    if (const auto* exit = std::get_if<CommandLineExit>(&command_line)) return described(*exit);
    const auto& options = std::get<WebsiteOptions>(command_line);
    // The brackets make the exact extent of the folder name visible, spaces included. `upload` has
    // three states: unset prints nothing, true prints --upload and false prints --no-upload.
    return std::string("run") + (options.open_browser ? "" : " --no-open") +
           (options.output_directory ? " --output [" + *options.output_directory + "]" : "") +
           (options.week == PublishedWeek::next ? " --week next" : "") +
           (options.upload ? (*options.upload ? " --upload" : " --no-upload") : "") +
           (options.allow_empty ? " --allow-empty" : "");
}

std::string described(const CommandLine<ProgramOptions>& command_line) {
    if (const auto* exit = std::get_if<CommandLineExit>(&command_line)) return described(*exit);
    return std::get<ProgramOptions>(command_line).report_only ? "run --report" : "run";
}

// A usage error as described(): no output, the line and the hint on stderr.
std::string usage_error(const std::string& program, const std::string& line) {
    // Has to match the layout of described(CommandLineExit) character for character; a change to
    // one needs the same change to the other. The program's name appears only in the hint.
    return "exit 2\nout: \nerr: Usage error: " + line + "\nRun \"" + program + " --help\" for the options.\n";
}

// One row of a table: the words after the program's name and the text their parse must give. The
// rows fill it by position, so the order of the fields matters.
struct Case {
    Arguments arguments;
    std::string expected;  // described()
};

// Among the rules the rows fix: a flag may be repeated, but --week and --output may not. --version
// wins over a bad value of --week, yet not over an unknown option, whichever of the two comes
// first. The values of --week are case-sensitive. After --output, "-site" is taken as a folder
// while "--week" is refused unless joined with "=".
TEST(WebsiteCommandLine, OptionsAndTheirErrors) {
    // Binds the program's name, so a row holds only the line that differs while the hint is still
    // compared in full.
    const auto error = [](const std::string& line) { return usage_error("tallomar-website", line); };
    const Case cases[] = {
        {{}, "run"},
        {{"--no-open"}, "run --no-open"},
        {{"--no-open", "--no-open"}, "run --no-open"},
        {{"--output", "site"}, "run --output [site]"},
        {{"--output=~/public site"}, "run --output [~/public site]"},
        {{"--output", "C:\\Users\\Radio\\Сайт 🎙"}, "run --output [C:\\Users\\Radio\\Сайт 🎙]"},
        {{"--week", "current"}, "run"},
        {{"--week=next"}, "run --week next"},
        {{"--week", "next", "--output", "out", "--no-open"}, "run --no-open --output [out] --week next"},
        {{"--no-open", "--week=current", "--output=out"}, "run --no-open --output [out]"},
        {{"--upload"}, "run --upload"},
        {{"--no-upload", "--week", "next"}, "run --week next --no-upload"},
        {{"--upload", "--no-upload"}, error("--upload excludes --no-upload")},
        {{"--allow-empty", "--upload"}, "run --upload --allow-empty"},
        {{"--allow-empty=yes"}, error("allow-empty was given a disallowed flag override")},
        {{"--upload=false"}, error("upload was given a disallowed flag override")},
        {{"--bogus"}, error("unknown option --bogus")},
        {{"-h"}, error("unknown option -h")},
        {{"--no-open", "site"}, error("unexpected argument site")},
        {{"--", "site"}, error("unexpected argument --")},
        {{"--no-open=false"}, error("no-open was given a disallowed flag override")},
        {{"--week"}, error("--week: 1 required current|next missing")},
        {{"--week", "tomorrow"}, error("--week: \"tomorrow\" is neither current nor next")},
        {{"--week", "NEXT"}, error("--week: \"NEXT\" is neither current nor next")},
        {{"--week", ""}, error("--week: \"\" is neither current nor next")},
        {{"--week", "next", "--week", "current"}, error("--week: At Most 1 required but received 2")},
        {{"--output"}, error("--output: 1 required DIR missing")},
        {{"--output", ""}, error("--output: the folder name is empty")},
        {{"--output", "a", "--output", "b"}, error("--output: At Most 1 required but received 2")},
        // A control character in an argument stays on the one line.
        {{"--bo\ngus"}, error("unknown option --bo\\ngus")},
        {{"--version"}, "exit 0\nout: tallomar-website 4.5.0\n\nerr: "},
        {{"--week", "tomorrow", "--version"}, "exit 0\nout: tallomar-website 4.5.0\n\nerr: "},
        {{"--version", "--help"}, "exit 0\nout: tallomar-website 4.5.0\n\nerr: "},
        // An unknown option is reported however the parse would end.
        {{"--bogus", "--version"}, error("unknown option --bogus")},
        {{"--version", "--bogus"}, error("unknown option --bogus")},
        // A value written as an option is taken for the option it looks like.
        {{"--output", "--week", "next"},
         error("--output: the value --week looks like an option (write --output=--week if it is meant)")},
        {{"--output=--week"}, "run --output [--week]"},
        {{"--output", "-site"}, "run --output [-site]"},
    };
    for (const Case& c : cases) {
        // All rows fail at the same source line, so the trace prints the arguments to tell them
        // apart. EXPECT_EQ lets the remaining rows run after a failure.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(described(parse_website_command_line(c.arguments)), c.expected);
    }
}

// The website's options are unknown to this program, as --no-open shows, and a file name is
// refused even next to --report.
TEST(ProgramCommandLine, OptionsAndTheirErrors) {
    const auto error = [](const std::string& line) { return usage_error("tallomar", line); };
    const Case cases[] = {
        {{}, "run"},
        {{"--report"}, "run --report"},
        {{"--report", "--report"}, "run --report"},
        {{"--no-open"}, error("unknown option --no-open")},
        {{"--report", "Admin.sdl"}, error("unexpected argument Admin.sdl")},
        {{"--report=yes"}, error("report was given a disallowed flag override")},
        {{"--version"}, "exit 0\nout: tallomar 4.5.0\n\nerr: "},
        {{"--report", "--version"}, "exit 0\nout: tallomar 4.5.0\n\nerr: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // The parser's return type picks the described() overload, which prints only "run" or "run
        // --report" for a parse that succeeds.
        EXPECT_EQ(described(parse_program_command_line(c.arguments)), c.expected);
    }
}

// The help names every option with its synopsis and the exit statuses, and
// wins over everything else on the line.
TEST(CommandLineHelp, NamesEveryOptionAndWinsOverTheRest) {
    const struct {
        // std::get throws if the parse gave options instead of an end, which fails the test while
        // the table is being built.
        CommandLineExit help;
        // Texts that must occur somewhere in the help; their order is not checked. The two spaces
        // before an option name keep the bracketed names of the usage line from matching, and an
        // entry with a line break at both ends fixes a whole line.
        std::vector<std::string> lines;
    } cases[] = {
        {std::get<CommandLineExit>(parse_website_command_line({"--help"})),
         {"Usage: tallomar-website [--no-open] [--output DIR] [--week current|next] [--upload|--no-upload]\n"
          "                 [--allow-empty] [--help] [--version]\n",
          "  --no-open ", "  --output DIR ", "  --week current|next ",
          "\n  --upload              upload the files to upload_url of settings.json after writing them\n",
          "\n  --no-upload           do not upload, even when settings.json sets upload_url\n",
          "\n  --allow-empty         upload the guide even when it holds no program\n", "  --help ",
          "  --version ",
          "Exit status: 0 written (and uploaded), 1 failed (the reason on one line), 2 a bad option,\n"
          "4 written but the upload failed or was refused (the reason on one line).\n"}},
        {std::get<CommandLineExit>(parse_program_command_line({"--help"})),
         {"Usage: tallomar [--report] [--help] [--version]\n", "  --report ", "  --help ", "  --version ",
          "Exit status: 0 success, 1 failed (the reason on one line), 2 a bad option,\n"
          "3 the week has conflicts (--report).\n"}},
    };
    for (const auto& c : cases) {
        // Help that was asked for is a success: status 0, with nothing on the error stream.
        EXPECT_EQ(c.help.status, 0);
        EXPECT_EQ(c.help.err, "");
        for (const std::string& line : c.lines) EXPECT_NE(c.help.out.find(line), std::string::npos) << line;
        // Only the value names follow the options, not the parser's own terms.
        for (const char* term : {"Excludes", "Needs", "REQUIRED", "TEXT"})
            EXPECT_EQ(c.help.out.find(term), std::string::npos) << term << " in\n" << c.help.out;
    }
    // The reference for the loop below, which compares whole ends with it: status, output and
    // error text.
    const CommandLineExit website_help = std::get<CommandLineExit>(parse_website_command_line({"--help"}));
    // --help wins over an unknown option, which --version does not. Between the two, the rows show
    // the first one given winning: here --help comes first, while the website table has
    // "--version", "--help" printing the version.
    for (const Arguments& arguments : {Arguments{"--no-open", "--help"}, Arguments{"--bogus", "--help"},
                                       Arguments{"--week", "tomorrow", "--help"}, Arguments{"--help", "--version"}})
        EXPECT_EQ(described(parse_website_command_line(arguments)), described(website_help))
            << ::testing::PrintToString(arguments);
    EXPECT_EQ(described(parse_program_command_line({"--report", "--help"})),
              described(parse_program_command_line({"--help"})));
}

// The count includes the program's name, so 4 gives three words. An empty word and one with a
// space come through as they are.
TEST(CommandLineArguments, AreTheWordsAfterTheProgramsName) {
    const char* argv[] = {"/opt/tallomar/tallomar-website", "--output", "a b", ""};
    // The parentheses keep the macro from splitting its argument at the commas inside the braces.
    EXPECT_EQ(command_line_arguments(4, argv), (Arguments{"--output", "a b", ""}));
    // The same array with a count of 1 gives no words: the count decides where the arguments end,
    // and the array has no closing null pointer.
    EXPECT_EQ(command_line_arguments(1, argv), Arguments{});
}

}  // namespace
}  // namespace tallomar
