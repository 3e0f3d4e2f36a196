#include "source/database.h"

#include <iterator>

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

// Builds one event per section while the file is read.  Fields whose key the
// section lacks keep the Event's empty values, which are those of an absent
// key; a key that comes again sets its field again, so the later value wins.
class EventBuilder {
public:
    void set(std::size_t section, std::string_view key, std::string_view value) {
        Event& event = event_at(section);
        // Files list the keys in the table's order, so the search for a key
        // starts after the field found last.
        for (std::size_t tried = 0; tried < std::size(kFields); ++tried) {
            const std::size_t at = (next_field_ + tried) % std::size(kFields);
            const Field& field = kFields[at];
            if (field.key != key) continue;
            if (field.text) event.*field.text = value;
            else if (field.flag) event.*field.flag = to_bool(value);
            else event.*field.number = to_int(value);
            next_field_ = at + 1;
            return;
        }
    }

    // The events of all the sections read, each keeping its section.
    EventList finish(std::vector<Section>&& sections) {
        for (std::size_t i = 0; i < sections.size(); ++i) event_at(i).raw_data = std::move(sections[i]);
        return {std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end())};
    }

private:
    Event& event_at(std::size_t section) {
        while (events_.size() <= section) {
            events_.push_back(std::make_shared<Event>());
            next_field_ = 0;
        }
        return *events_[section];
    }

    std::vector<std::shared_ptr<Event>> events_;
    std::size_t next_field_ = 0;
};

}  // namespace

bool to_bool(std::string_view value) { return trim_view(value) == "1"; }

std::int64_t to_int(std::string_view value, std::int64_t default_value) {
    return parse_whole_number(trim_view(value)).value_or(default_value);
}

Database::Database(std::string path, SchedulerFileReading reading)
    : path_(std::move(path)), reading_(std::move(reading)) {}

Database::Database(const Settings& settings, std::ostream& warnings, std::string* code_page_used)
    : Database(settings.scheduler_file(), SchedulerFileReading{.encoding = settings.admin_sdl_encoding,
                                                               .warnings = &warnings,
                                                               .code_page_used = code_page_used}) {}

EventList Database::load_events() const {
    if (path_.empty()) throw ConfigurationError("No Admin.sdl path configured.");
    if (!path_exists(path_)) throw FileNotFoundError(path_);
    EventBuilder builder;
    std::vector<Section> sections = tallomar::load_events(
        path_, [&](std::size_t section, std::string_view key, std::string_view value) { builder.set(section, key, value); },
        reading_);
    // Read as a week without events, such a file would replace a published
    // guide with an empty one.
    if (sections.empty()) throw NoEventsError(path_ + ": the file holds no events");
    return builder.finish(std::move(sections));
}

}  // namespace tallomar
