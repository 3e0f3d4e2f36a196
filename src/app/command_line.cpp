/*
 * Reads the arguments of the two programs into an options structure, or into an exit that carries
 * a status and the text for each output stream. Each entry point binds options to a CLI11 app,
 * adds the shared help and version flags last, and hands app and arguments to one parse step. That
 * step first scans the arguments by hand, looking each option up in the app, so all options must
 * be registered before it runs. Help, version and usage errors come back as values; printing waits
 * until a caller passes the exit to finish().
 */
#include "app/command_line.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include <CLI/CLI.hpp>

#include "util/version.h"
#include "util/errors.h"

namespace tallomar {
namespace {

// Used for the version line and the hint in usage errors. The synopsis strings further down spell
// the name again, so a rename has to change both.
constexpr const char* kWebsiteName = "tallomar-website";
constexpr const char* kProgramName = "tallomar";

// The usage line names every option, as the programs' documentation does.
class Formatter : public CLI::Formatter {
public:
    explicit Formatter(std::string synopsis) : synopsis_(std::move(synopsis)) { column_width(24); }
    // Ignores the app it is given: the text is the handwritten synopsis, so a new option shows up
    // in the usage line only when it is added there too.
    std::string make_usage(const CLI::App*, std::string) const override { return "Usage: " + synopsis_ + "\n"; }
    // An option's value name alone: the usage line shows which options
    // exclude each other ("[--upload|--no-upload]").
    std::string make_option_opts(const CLI::Option* option) const override {
        const std::string& value = option->get_type_name();
        // Flags have type size 0 and get no suffix; --output, with type name DIR, is listed as
        // "--output DIR".
        return option->get_type_size() != 0 && !value.empty() ? " " + value : "";
    }

private:
    std::string synopsis_;
};

// Adds --help and --version after the program's own options, the usage line
// and the exit statuses; arguments the App does not know are left for `parse`
// to report.  --help and --version end the parse where they stand, so a bad
// value after them is not reported.
void add_help_and_version(CLI::App& app, const std::string& synopsis, const std::string& exit_statuses) {
    app.allow_extras();
    // Without arguments this removes CLI11's built-in help flag, whose --help would clash with the
    // one added next.
    app.set_help_flag();
    // The callback throws to leave the parser; trigger_on_parse makes it run as soon as the flag
    // is met, not after the whole line is read. disable_flag_override refuses a value, as in
    // "--help=false".
    app.add_flag_callback("--help", [] { throw CLI::CallForHelp(); }, "print this help and exit")
        ->trigger_on_parse()
        ->disable_flag_override();
    const std::string version = app.get_name() + " " + std::string(VERSION);
    app.add_flag_callback("--version", [version] { throw CLI::CallForVersion(version, 0); },
                          "print the version and exit")
        ->trigger_on_parse()
        ->disable_flag_override();
    app.formatter(std::make_shared<Formatter>(synopsis));
    app.footer("Exit status: " + exit_statuses);
}

CommandLineExit usage_error(const std::string& name, const std::string& message) {
    return {USAGE_ERROR_STATUS, "",
            describe_error(UsageError(message)) + "\nRun \"" + name + " --help\" for the options.\n"};
}

// A lone "-" and the separator "--" count as plain arguments; "-x" and "--week" count as options.
bool looks_like_option(const std::string& argument) { return argument.size() > 1 && argument[0] == '-' && argument != "--"; }

// What the parser would let through because --version ends the parse where
// it stands: an unknown option, or an option's value that is itself written
// as an option ("--output --week", where --week was surely meant as an
// option; "--output=--week" names such a folder).  Asking for --help shows
// the help whatever else is there.
std::optional<std::string> misused_option(const CLI::App& app, const std::vector<std::string>& arguments) {
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()) return std::nullopt;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!looks_like_option(argument)) continue;
        // Cuts off an attached value, so "--week=next" is looked up as "--week".
        const std::string name = argument.substr(0, argument.find('='));
        const CLI::Option* option = app.get_option_no_throw(name);
        if (!option) return "unknown option " + argument;
        // Flags expect no value, and a name shorter than its argument has the value attached:
        // "--output=--week" has 15 characters against 8 for the name. Neither uses up the next
        // argument.
        if (option->get_expected_min() == 0 || name.size() < argument.size()) continue;
        if (i + 1 < arguments.size() && arguments[i + 1].starts_with("--"))
            return name + ": the value " + arguments[i + 1] + " looks like an option (write " + name + "=" +
                   arguments[i + 1] + " if it is meant)";
        // Steps over the option's value, so that it is not itself looked up as an option. When the
        // option stands last there is no value, the loop ends, and the missing value is left to
        // the parser.
        ++i;
    }
    return std::nullopt;
}

// Parses into the options bound to `app`; an exit when the command line ends
// the program at once.
std::optional<CommandLineExit> parse(CLI::App& app, const std::vector<std::string>& arguments) {
    const std::string name = app.get_name();
    if (const auto misuse = misused_option(app, arguments)) return usage_error(name, *misuse);
    // CLI11 takes the first element for the program's name, so the name fills that place. The
    // pointers borrow from `name` and `arguments`, which both outlive the parse.
    std::vector<const char*> argv{name.c_str()};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    try {
        // The help and version exceptions derive from ParseError, so their handlers must stay
        // ahead of the general one; otherwise --help would end as a usage error.
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        return CommandLineExit{0, app.help(), ""};
    } catch (const CLI::CallForVersion& version) {
        return CommandLineExit{0, std::string(version.what()) + "\n", ""};
    } catch (const CLI::ParseError& error) {
        return usage_error(name, error.what());
    }
    // Holds what allow_extras let pass, such as a stray word. Only the first leftover is reported.
    const std::vector<std::string> extra = app.remaining();
    if (extra.empty()) return std::nullopt;
    return usage_error(name, (looks_like_option(extra[0]) ? "unknown option " : "unexpected argument ") + extra[0]);
}

}  // namespace

CommandLine<WebsiteOptions> parse_website_command_line(const std::vector<std::string>& arguments) {
    CLI::App app("Writes the public program page (index.html) of the week into the export folder,\n"
                 "with its calendar feed (schedule.ics) and programs.json beside it, and opens\n"
                 "the page in the web browser.\n",
                 kWebsiteName);
    // The app keeps references to these locals and writes to them during the parse, so they are
    // copied into the options only after it succeeds.
    bool no_open = false;
    std::string output;
    std::string week = "current";
    app.add_flag("--no-open", no_open, "write the page without opening a web browser")->disable_flag_override();
    // The check refuses an empty name, so an empty `output` after the parse can only mean that the
    // option was not given.
    app.add_option("--output", output, "write into DIR instead of the export folder of settings.json")
        ->type_name("DIR")
        ->check([](const std::string& value) { return value.empty() ? "the folder name is empty" : ""; });
    app.add_option("--week", week, "the week of today (the default) or the week after it")
        ->type_name("current|next")
        ->check([](const std::string& value) {
            // An empty string tells CLI11 that the value is valid; any other string becomes the
            // error message.
            return value == "current" || value == "next" ? "" : "\"" + value + "\" is neither current nor next";
        });
    // Two flags give three outcomes: on, off, or neither, which leaves the default of
    // WebsiteOptions in place. Giving both is a parse error, so the order of the two assignments
    // below does not matter.
    bool upload = false;
    bool no_upload = false;
    CLI::Option* upload_flag =
        app.add_flag("--upload", upload, "upload the files to upload_url of settings.json after writing them")
            ->disable_flag_override();
    app.add_flag("--no-upload", no_upload, "do not upload, even when settings.json sets upload_url")
        ->disable_flag_override()
        ->excludes(upload_flag);
    bool allow_empty = false;
    app.add_flag("--allow-empty", allow_empty, "upload the guide even when it holds no program")
        ->disable_flag_override();
    add_help_and_version(app,
                         "tallomar-website [--no-open] [--output DIR] [--week current|next] [--upload|--no-upload]\n"
                         "                 [--allow-empty] [--help] [--version]",
                         "0 written (and uploaded), 1 failed (the reason on one line), 2 a bad option,\n"
                         "4 written but the upload failed or was refused (the reason on one line).");
    if (auto exit = parse(app, arguments)) return *exit;
    WebsiteOptions options;
    options.open_browser = !no_open;
    if (!output.empty()) options.output_directory = output;
    // The check has already limited `week` to two values, so whatever is not "next" is "current",
    // including the untouched default.
    options.week = week == "next" ? PublishedWeek::next : PublishedWeek::current;
    if (upload) options.upload = true;
    if (no_upload) options.upload = false;
    options.allow_empty = allow_empty;
    return options;
}

CommandLine<ProgramOptions> parse_program_command_line(const std::vector<std::string>& arguments) {
    CLI::App app("Shows the week of the RadioBOSS scheduler file named in settings.json, with its\n"
                 "conflicts, in a window.\n",
                 kProgramName);
    ProgramOptions options;
    // Bound straight to the result, as the flag needs no translation; on an early exit the options
    // are dropped.
    app.add_flag("--report", options.report_only, "print the start-up report and end without opening the window")
        ->disable_flag_override();
    add_help_and_version(app, "tallomar [--report] [--help] [--version]",
                         "0 success, 1 failed (the reason on one line), 2 a bad option,\n"
                         "3 the week has conflicts (--report).");
    if (auto exit = parse(app, arguments)) return *exit;
    return options;
}

std::vector<std::string> command_line_arguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program's name, which parse() puts back from the app.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

// Returns the status for the caller to end with and does not end the process itself. An empty text
// prints nothing, so help goes to standard output alone and a usage error to standard error alone.
int finish(const CommandLineExit& exit) {
    std::cout << exit.out << std::flush;
    std::cerr << exit.err << std::flush;
    return exit.status;
}

}  // namespace tallomar
