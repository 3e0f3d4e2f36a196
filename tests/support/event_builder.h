// Small builders for events and fixed clocks in tests.
#pragma once

#include <memory>
#include <string>

#include "source/models.h"
#include "util/date_time.h"

namespace tallomar::testing {

// An enabled event that runs by its day mask at `hours` and `minutes` (time type 1).
inline Event hourly_event(std::string id, std::string hours, std::string minutes = "", std::string days = "1111111") {
    Event event;
    event.id = id;
    event.name = "Event " + id;
    event.enabled = true;
    event.use_days_of_week = true;
    event.days = std::move(days);
    event.time_type = 1;
    event.hours = std::move(hours);
    event.minutes = std::move(minutes);
    return event;
}

// An enabled event with one start at the time of its date-time text (time type 0).
inline Event dated_event(std::string id, std::string datetime) {
    Event event;
    event.id = id;
    event.name = "Event " + id;
    event.enabled = true;
    event.datetime = std::move(datetime);
    return event;
}

// Hour mask selecting the given hours.
inline std::string hours_mask(std::initializer_list<int> hours) {
    std::string mask(24, '0');
    for (int hour : hours) mask[static_cast<std::size_t>(hour)] = '1';
    return mask;
}

inline EventPtr share(Event event) { return std::make_shared<const Event>(std::move(event)); }

inline Clock fixed_clock(DateTime now) {
    return [now] { return now; };
}

}  // namespace tallomar::testing
