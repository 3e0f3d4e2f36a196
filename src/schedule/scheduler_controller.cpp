/*
 * Keeps the events and a week offset, and on each request has the engine build that week's list
 * and the analyzer go through it before the caller gets it.
 */
#include "schedule/scheduler_controller.h"

#include <iostream>

#include "schedule/analyzer.h"

namespace tallomar {

SchedulerController::SchedulerController(EventList events, Clock clock)
    : SchedulerController(std::move(events), std::move(clock), std::cout, std::cerr) {}

SchedulerController::SchedulerController(EventList events, Clock clock, std::ostream& report, std::ostream& warnings)
    : events(std::move(events)), engine(std::move(clock), warnings), report_(report) {}

RunTimeList SchedulerController::get_runtimes() {
    // The offset is read here, so the week methods change it before they call this. Both output
    // streams must outlive the controller.
    RunTimeList runtimes = engine.generate(events, week_offset);
    Analyzer(runtimes, report_).analyze();
    return runtimes;
}

RunTimeList SchedulerController::current_week() {
    week_offset = 0;
    return get_runtimes();
}

RunTimeList SchedulerController::previous_week() {
    --week_offset;
    return get_runtimes();
}

RunTimeList SchedulerController::next_week() {
    ++week_offset;
    return get_runtimes();
}

RunTimeList SchedulerController::refresh() { return get_runtimes(); }

}  // namespace tallomar
