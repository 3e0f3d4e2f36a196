#include "app/scheduler.h"

#include <iostream>

#include "app/config.h"
#include "gui/gui.h"
#include "schedule/scheduler_controller.h"
#include "source/database.h"
#include "util/errors.h"

namespace tallomar {
namespace {
constexpr const char* kRule = "=============================================";
}

int main() {
    std::cout << kRule << "\n Tallomar v" << VERSION << "\n" << kRule << std::endl;
    try {
        Settings settings = load_settings();
        EventList events = Database(settings).load_events();
        std::cout << "Events loaded: " << events.size() << std::endl;

        SchedulerController controller(std::move(events));
        RunTimeList runtimes = controller.refresh();
        std::cout << "RunTimes generated: " << runtimes.size() << "\n"
                  << "Schedule analysis completed." << std::endl;

        show_events(controller, std::move(runtimes), settings);
        return 0;
    } catch (const std::exception& error) {
        return report_failure(error);
    }
}

}  // namespace tallomar
