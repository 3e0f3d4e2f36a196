#include "app/scheduler.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <iostream>

#include "source/config.h"
#include "gui/gui.h"
#include "schedule/analyzer.h"
#include "schedule/scheduler_controller.h"
#include "source/database.h"
#include "source/file_watch.h"
#include "source/settings_store.h"
#include "util/errors.h"
#include "util/file_io.h"

namespace tallomar {
namespace {
constexpr const char* kRule = "=============================================";

// Set when the user quits from the box of an unreadable scheduler file.
std::atomic<bool> error_was_shown{false};

// The dialogs of the start, before the window opens: the window's options'
// when given, else Tk's over a hidden main window of their own, made when
// first needed; none without a display.
class StartDialogs {
public:
    explicit StartDialogs(const WindowOptions& options) : options_(options) {}

    tk::Dialogs* get() {
        if (options_.dialogs) return options_.dialogs;
        if (!tk_dialogs_ && !no_display_) {
            try {
                interp_ = std::make_unique<tk::Interpreter>(*options_.error_stream);
            } catch (const ToolkitError&) {
                no_display_ = true;
                return nullptr;
            }
            interp_->call({"wm", "withdraw", "."});
            tk_dialogs_ = std::make_unique<tk::TkDialogs>(*interp_);
        }
        return tk_dialogs_.get();
    }
    // Ends the hidden main window before the real one opens.
    void close() {
        tk_dialogs_.reset();
        interp_.reset();
    }

private:
    const WindowOptions& options_;
    std::unique_ptr<tk::Interpreter> interp_;
    std::unique_ptr<tk::TkDialogs> tk_dialogs_;
    bool no_display_ = false;
};

// The folder settings.json is in, in the desktop's file manager.
void _open_settings_folder(tk::Dialogs& dialogs, DesktopOpener& opener) {
    try {
        opener.open(path_text(std::filesystem::absolute(to_path(SETTINGS_FILE)).parent_path()));
    } catch (const std::exception& failure) {
        dialogs.show_error(START_TITLE, "The folder could not be opened.\n\n" + describe_error(failure));
    }
}

// The settings of settings.json.  When the file cannot be read and a window
// can be shown (not for a report), a box says why and offers the folder the
// file is in: the file is read again at each answer, and the folder opened
// when it still cannot be, until it reads or the user quits (the error then
// ends the start, as without a display).
std::unique_ptr<SettingsStore> _read_settings(StartDialogs& start_dialogs, const WindowOptions& options,
                                              bool report_only) {
    bool open_folder = false;
    for (;;) {
        try {
            return std::make_unique<SettingsStore>();
        } catch (const Error& error) {
            tk::Dialogs* dialogs = report_only ? nullptr : start_dialogs.get();
            if (!dialogs) throw;
            if (open_folder) _open_settings_folder(*dialogs, *options.opener);
            const std::optional<std::string> answer =
                dialogs->ask(START_TITLE, UNREADABLE_SETTINGS + describe_error(error) + SETTINGS_READ_AGAIN,
                             {OPEN_FOLDER, QUIT});
            if (answer != OPEN_FOLDER) {
                error_was_shown = true;
                throw;
            }
            open_folder = true;
        }
    }
}

// Stores the chosen scheduler file in settings.json.
void _store_scheduler_file(SettingsStore& settings, const std::string& chosen) {
    settings.save([&](Settings& changed) { changed.admin_sdl = chosen; });
}

// Asks for the scheduler file when none is configured and a window can be
// shown, after saying what is needed; a choice is stored in settings.json.
// Without a display, or when the user cancels, the settings stay as they are.
void _ask_for_scheduler_file(SettingsStore& settings, StartDialogs& start_dialogs) {
    if (!settings.settings().admin_sdl.empty()) return;
    tk::Dialogs* dialogs = start_dialogs.get();
    if (!dialogs) return;
    dialogs->show_info(START_TITLE, FIRST_START_MESSAGE);
    const std::optional<std::string> chosen = choose_scheduler_file(*dialogs, scheduler_file_folder(""));
    if (chosen) _store_scheduler_file(settings, *chosen);
}

// Errors of reading the scheduler file itself: it is missing, the system
// refuses it, or its content is no text this program reads.
bool _is_read_error(const Error& error) {
    return dynamic_cast<const FileNotFoundError*>(&error) || dynamic_cast<const FileError*>(&error) ||
           dynamic_cast<const SchedulerFileError*>(&error);
}

// The configured scheduler file could not be read: with a display, says why
// and offers another file until one is chosen (true, stored in settings.json)
// or the user quits (false); a cancelled chooser asks again.
bool _offer_another_file(SettingsStore& settings, StartDialogs& start_dialogs, const Error& error) {
    tk::Dialogs* dialogs = start_dialogs.get();
    if (!dialogs) return false;
    const std::string message = UNREADABLE_SCHEDULER_FILE + describe_error(error);
    for (;;) {
        const std::optional<std::string> answer = dialogs->ask(START_TITLE, message, {CHOOSE_ANOTHER_FILE, QUIT});
        if (answer != CHOOSE_ANOTHER_FILE) {
            error_was_shown = true;
            return false;
        }
        const std::optional<std::string> chosen =
            choose_scheduler_file(*dialogs, scheduler_file_folder(settings.settings().scheduler_file()));
        if (chosen) {
            _store_scheduler_file(settings, *chosen);
            return true;
        }
    }
}

// The scheduler file's events, noting in the window's options how the file
// was as it was read (changes from then on are the window's to notice).  A
// file without events gives none and the reason (a report ends on it).  A
// file that cannot be read ends the start, unless a window can be shown:
// then another file may be chosen instead.
EventList _load_events(SettingsStore& settings, WindowOptions& options, bool report_only,
                       StartDialogs& start_dialogs) {
    for (;;) {
        try {
            options.scheduler_file_as_read = file_signature(settings.settings().scheduler_file());
            return Database(settings.settings(), *options.warnings, &options.scheduler_file_code_page).load_events();
        } catch (const NoEventsError& error) {
            if (report_only) throw;
            options.scheduler_file_problem = describe_error(error);
            return {};
        } catch (const Error& error) {
            if (report_only || !_is_read_error(error) || !_offer_another_file(settings, start_dialogs, error)) throw;
        }
    }
}

}  // namespace

bool start_error_was_shown() { return error_was_shown; }

int main() { return start(WindowOptions{}); }

int main(const std::vector<std::string>& arguments) {
    const CommandLine<ProgramOptions> command_line = parse_program_command_line(arguments);
    if (const auto* exit = std::get_if<CommandLineExit>(&command_line)) return finish(*exit);
    return start(WindowOptions{}, std::get<ProgramOptions>(command_line));
}

int start(const WindowOptions& options, const ProgramOptions& program) {
    std::cout << kRule << "\n Tallomar v" << VERSION << "\n" << kRule << std::endl;
    try {
        StartDialogs start_dialogs(options);
        const std::unique_ptr<SettingsStore> read = _read_settings(start_dialogs, options, program.report_only);
        SettingsStore& settings = *read;
        // A report runs unattended: it asks nothing and needs no display.
        if (!program.report_only) _ask_for_scheduler_file(settings, start_dialogs);
        WindowOptions window_options = options;
        EventList events = _load_events(settings, window_options, program.report_only, start_dialogs);
        start_dialogs.close();
        std::cout << "Events loaded: " << events.size() << std::endl;

        SchedulerController controller(std::move(events), options.clock);
        controller.engine.source_path = settings.settings().scheduler_file();
        RunTimeList runtimes = controller.refresh();
        std::cout << "RunTimes generated: " << runtimes.size() << "\n"
                  << "Schedule analysis completed." << std::endl;
        if (program.report_only) {
            const bool conflicts = std::any_of(runtimes.begin(), runtimes.end(),
                                               [](const RunTimePtr& runtime) { return runtime->conflict; });
            print_conflicts(runtimes, std::cout);
            std::cout.flush();
            return conflicts ? CONFLICTS_STATUS : 0;
        }

        show_events(controller, std::move(runtimes), settings, window_options);
        return 0;
    } catch (const std::exception& error) {
        return report_failure(error);
    }
}

}  // namespace tallomar
