#include "app/scheduler.h"

#include <algorithm>
#include <iostream>

#include "source/config.h"
#include "gui/gui.h"
#include "schedule/scheduler_controller.h"
#include "source/database.h"
#include "source/file_watch.h"
#include "util/errors.h"
#include "util/file_io.h"

namespace tallomar {
namespace {
constexpr const char* kRule = "=============================================";

// Asks for the scheduler file when none is configured and a window can be
// shown; a choice is stored in settings.json.  Without a display, or when the
// user cancels, the settings stay as they are.
void _ask_for_scheduler_file(Settings& settings, const WindowOptions& options) {
    if (!settings.admin_sdl.empty()) return;
    std::optional<std::string> chosen;
    const std::string home = expand_user("~");
    if (options.dialogs) {
        chosen = choose_scheduler_file(*options.dialogs, home);
    } else {
        std::unique_ptr<tk::Interpreter> interp;
        try {
            interp = std::make_unique<tk::Interpreter>(*options.error_stream);
        } catch (const ToolkitError&) {
            return;  // no display: the start ends as without a chooser
        }
        interp->call({"wm", "withdraw", "."});
        tk::TkDialogs dialogs(*interp);
        chosen = choose_scheduler_file(dialogs, home);
    }
    if (!chosen) return;
    settings.admin_sdl = *chosen;
    save_settings(settings);
}

}  // namespace

int main() { return start(WindowOptions{}); }

int main(const std::vector<std::string>& arguments) {
    const CommandLine<ProgramOptions> command_line = parse_program_command_line(arguments);
    if (const auto* exit = std::get_if<CommandLineExit>(&command_line)) return finish(*exit);
    return start(WindowOptions{}, std::get<ProgramOptions>(command_line));
}

int start(const WindowOptions& options, const ProgramOptions& program) {
    std::cout << kRule << "\n Tallomar v" << VERSION << "\n" << kRule << std::endl;
    try {
        Settings settings = load_settings();
        // A report runs unattended: it asks nothing and needs no display.
        if (!program.report_only) _ask_for_scheduler_file(settings, options);
        // Changes from here on are the window's to notice.
        WindowOptions window_options = options;
        window_options.scheduler_file_as_read = file_signature(settings.admin_sdl);
        EventList events;
        try {
            events = Database(settings, *options.warnings).load_events();
        } catch (const NoEventsError& error) {
            // A report ends on it; the window opens on the empty week and
            // says why, and shows the file's events once it has some.
            if (program.report_only) throw;
            window_options.scheduler_file_problem = describe_error(error);
        }
        std::cout << "Events loaded: " << events.size() << std::endl;

        SchedulerController controller(std::move(events), options.clock);
        controller.engine.source_path = settings.admin_sdl;
        RunTimeList runtimes = controller.refresh();
        std::cout << "RunTimes generated: " << runtimes.size() << "\n"
                  << "Schedule analysis completed." << std::endl;
        if (program.report_only) {
            const bool conflicts = std::any_of(runtimes.begin(), runtimes.end(),
                                               [](const RunTimePtr& runtime) { return runtime->conflict; });
            return conflicts ? CONFLICTS_STATUS : 0;
        }

        show_events(controller, std::move(runtimes), settings, window_options);
        return 0;
    } catch (const std::exception& error) {
        return report_failure(error);
    }
}

}  // namespace tallomar
