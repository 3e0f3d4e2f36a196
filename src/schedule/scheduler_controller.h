// Holds the loaded events and the shown week; hands out analysed run-time lists.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "schedule/schedule_engine.h"
#include "source/models.h"

namespace tallomar {

class SchedulerController {
public:
    // The report goes to `report`, lines about ignored timing values to
    // `warnings`: standard output and error when not given.
    explicit SchedulerController(EventList events, Clock clock = system_clock());
    SchedulerController(EventList events, Clock clock, std::ostream& report, std::ostream& warnings);

    RunTimeList get_runtimes();
    RunTimeList current_week();
    RunTimeList previous_week();
    RunTimeList next_week();
    RunTimeList refresh();
    std::int64_t get_week_offset() const { return week_offset; }

    // Takes the events of the scheduler file read again; the week offset stays.
    void replace_events(EventList new_events) { events = std::move(new_events); }

    // The events read at start, or at the last replace_events.
    EventList events;
    std::int64_t week_offset = 0;
    ScheduleEngine engine;

private:
    std::ostream& report_;
};

}  // namespace tallomar
