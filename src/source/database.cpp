#include "source/database.h"

#include "source/parser.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tallomar {
namespace {

Event event_from_section(const Section& section) {
    const auto text = [&](const char* key) {
        const std::string* value = section.find(key);
        return value ? *value : std::string();
    };
    const auto flag = [&](const char* key) { return to_bool(text(key)); };
    const auto number = [&](const char* key) { return to_int(text(key)); };

    Event event;
    event.id = text("ID");
    event.name = text("TaskName");
    event.filename = text("FileName");
    event.group = text("GroupName");
    event.enabled = flag("EnabledEvent");
    event.datetime = text("DateTime");
    event.use_date = flag("UseDate");
    event.every_year = flag("EveryYear");
    event.use_days_of_week = flag("UseDaysOfWeek");
    event.days = text("Days");
    event.hours = text("Hours");
    event.minutes = text("Minutes");
    event.seconds = number("Seconds");
    event.time_type = number("TimeType");
    event.immediately = flag("Immediately");
    event.repeat = number("Repeat");
    event.repeat_period = number("RepeatPeriod");
    event.repeat_count = number("RepeatCount");
    event.repeat_limit = number("RepeatLimit");
    event.back_color = text("BackColor");
    event.font_color = text("FontColor");
    event.priority = number("Priority");
    event.description = text("Description");
    event.raw_data = section;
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
    for (const Section& section : tallomar::load_events(path_))
        events.push_back(std::make_shared<const Event>(event_from_section(section)));
    return events;
}

}  // namespace tallomar
