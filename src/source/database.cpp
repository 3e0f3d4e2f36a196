#include "source/database.h"

#include "source/parser.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tallomar {
namespace {

// How a section's key fills an Event field.
struct Field {
    std::string_view key;
    std::string Event::*text = nullptr;
    bool Event::*flag = nullptr;
    std::int64_t Event::*number = nullptr;
};

const Field kFields[] = {
    {"ID", &Event::id},
    {"TaskName", &Event::name},
    {"FileName", &Event::filename},
    {"GroupName", &Event::group},
    {"EnabledEvent", nullptr, &Event::enabled},
    {"DateTime", &Event::datetime},
    {"UseDate", nullptr, &Event::use_date},
    {"EveryYear", nullptr, &Event::every_year},
    {"UseDaysOfWeek", nullptr, &Event::use_days_of_week},
    {"Days", &Event::days},
    {"Hours", &Event::hours},
    {"Minutes", &Event::minutes},
    {"Seconds", nullptr, nullptr, &Event::seconds},
    {"TimeType", nullptr, nullptr, &Event::time_type},
    {"Immediately", nullptr, &Event::immediately},
    {"Repeat", nullptr, nullptr, &Event::repeat},
    {"RepeatPeriod", nullptr, nullptr, &Event::repeat_period},
    {"RepeatCount", nullptr, nullptr, &Event::repeat_count},
    {"RepeatLimit", nullptr, nullptr, &Event::repeat_limit},
    {"BackColor", &Event::back_color},
    {"FontColor", &Event::font_color},
    {"Priority", nullptr, nullptr, &Event::priority},
    {"Description", &Event::description},
};

// Fields whose key the section lacks keep the Event's empty values, which are
// those of an absent key.  Each key occurs once in a section, so one pass over
// its items fills every field.
Event event_from_section(Section&& section) {
    Event event;
    for (const auto& [key, value] : section.items()) {
        for (const Field& field : kFields) {
            if (field.key != key) continue;
            if (field.text) event.*field.text = value;
            else if (field.flag) event.*field.flag = to_bool(value);
            else event.*field.number = to_int(value);
            break;
        }
    }
    event.raw_data = std::move(section);
    return event;
}

}  // namespace

bool to_bool(std::string_view value) { return trim(value) == "1"; }

std::int64_t to_int(std::string_view value, std::int64_t default_value) {
    return parse_whole_number(trim(value)).value_or(default_value);
}

Database::Database(const Settings& settings) : path_(setting_text(settings, "admin_sdl")) {}

EventList Database::load_events() const {
    if (path_.empty()) throw ConfigurationError("No Admin.sdl path configured.");
    if (!path_exists(path_)) throw FileNotFoundError(path_);
    EventList events;
    std::vector<Section> sections = tallomar::load_events(path_);
    events.reserve(sections.size());
    for (Section& section : sections) events.push_back(std::make_shared<const Event>(event_from_section(std::move(section))));
    return events;
}

}  // namespace tallomar
