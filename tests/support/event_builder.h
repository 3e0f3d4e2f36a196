// Small builders for events and fixed clocks in tests.
#pragma once

#include <initializer_list>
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

// An enabled event with a name and a group, and no times of its own.
inline EventPtr named_event(std::string id, std::string name, std::string group = "") {
    Event event;
    event.id = std::move(id);
    event.name = std::move(name);
    event.group = std::move(group);
    event.enabled = true;
    return share(std::move(event));
}

// Run times of one event at the given starts, each an hour long.
inline void add_runs(RunTimeList& list, const EventPtr& event, std::initializer_list<DateTime> starts) {
    for (const DateTime& start : starts) list.push_back(std::make_shared<RunTime>(event, start, start.add_seconds(3600)));
}

// Hourly starts from `first` for `count` hours.
inline void add_hourly(RunTimeList& list, const EventPtr& event, DateTime first, int count) {
    for (int i = 0; i < count; ++i) add_runs(list, event, {first.add_seconds(3600L * i)});
}

// The text of a selection file with these program items.
inline std::string selection_file(const std::string& programs) {
    return "{\"version\": 1, \"programs\": [" + programs + "]}";
}

inline Clock fixed_clock(DateTime now) {
    return [now] { return now; };
}

}  // namespace tallomar::testing
