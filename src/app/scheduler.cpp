#include "app/scheduler.h"

#include <iostream>

#include "app/config.h"
#include "gui/gui.h"
#include "schedule/scheduler_controller.h"
#include "source/database.h"
#include "util/errors.h"
#include "util/file_io.h"

namespace tallomar {
namespace {
constexpr const char* kRule = "=============================================";

// Asks for the scheduler file when none is configured and a window can be
// shown; a choice is stored in settings.json.  Without a display, or when the
// user cancels, the settings stay as they are.
void _ask_for_scheduler_file(Settings& settings, const WindowOptions& options) {
    if (!setting_text(settings, "admin_sdl").empty()) return;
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
    settings["admin_sdl"] = *chosen;
    save_settings(settings);
}

}  // namespace

int main() { return start(WindowOptions{}); }

int start(const WindowOptions& options) {
    std::cout << kRule << "\n Tallomar v" << VERSION << "\n" << kRule << std::endl;
    try {
        Settings settings = load_settings();
        _ask_for_scheduler_file(settings, options);
        EventList events = Database(settings).load_events();
        std::cout << "Events loaded: " << events.size() << std::endl;

        SchedulerController controller(std::move(events), options.clock);
        RunTimeList runtimes = controller.refresh();
        std::cout << "RunTimes generated: " << runtimes.size() << "\n"
                  << "Schedule analysis completed." << std::endl;

        show_events(controller, std::move(runtimes), settings, options);
        return 0;
    } catch (const std::exception& error) {
        return report_failure(error);
    }
}

}  // namespace tallomar
