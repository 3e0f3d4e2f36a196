// The two records shared across the program: a scheduler event as read from
// the scheduler file, and one start of an event within a computed week.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "util/date_time.h"

namespace tallomar {

// Keys and values in order of first appearance; setting a present key replaces
// its value in place.
class OrderedStringMap {
public:
    using Item = std::pair<std::string, std::string>;

    void set(const std::string& key, const std::string& value);
    const std::string* find(const std::string& key) const;
    const std::vector<Item>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool operator==(const OrderedStringMap&) const = default;

private:
    std::vector<Item> items_;
};

// One scheduler event.  Created once by the loader and never changed.
struct Event {
    std::string id;
    std::string name;
    std::string filename;
    std::string group;
    bool enabled = false;
    std::string datetime;
    bool use_date = false;
    bool every_year = false;
    bool use_days_of_week = false;
    std::string days;
    std::string hours;
    std::string minutes;
    std::int64_t seconds = 0;
    std::int64_t time_type = 0;
    bool immediately = false;
    std::int64_t repeat = 0;
    std::int64_t repeat_period = 0;
    std::int64_t repeat_count = 0;
    std::int64_t repeat_limit = 0;
    std::string back_color;
    std::string font_color;
    std::int64_t priority = 0;
    std::string description;
    OrderedStringMap raw_data;
};

// Events are shared, never copied: every run time refers to its event.
using EventPtr = std::shared_ptr<const Event>;
using EventList = std::vector<EventPtr>;

// One start of an event within the computed week.
struct RunTime {
    RunTime(EventPtr event, DateTime start, DateTime end) : event(std::move(event)), start(start), end(end) {}

    EventPtr event;
    DateTime start;
    DateTime end;

    // Conflict marks, written only by the analyser.
    bool conflict = false;
    std::int64_t conflict_count = 0;
    // The other run times of the same list with the same start; they belong to
    // the same list, so they live exactly as long as this record does.
    std::vector<const RunTime*> conflict_events;
};

// Run times have identity: lists hold shared records, so copies of a list (a
// view's sorted order, a tab's kept week) refer to the very same records.
using RunTimePtr = std::shared_ptr<RunTime>;
using RunTimeList = std::vector<RunTimePtr>;

}  // namespace tallomar
