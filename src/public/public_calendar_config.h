// The public selection: which scheduler events are public programs, with the
// public name, description and colour of each (public_calendar.json).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "source/models.h"

namespace tallomar {

inline constexpr const char* DEFAULT_PUBLIC_COLOR = "#4EA3FF";
inline constexpr const char* PUBLIC_CALENDAR_FILE = "public_calendar.json";

struct PublicCalendarEntry {
    std::string event_id;
    std::string public_name;
    std::string description = "";
    std::string color = DEFAULT_PUBLIC_COLOR;
    bool enabled = true;
    bool operator==(const PublicCalendarEntry&) const = default;
};

// One event as offered to the public calendar tab.
struct EventCandidate {
    std::string event_id;
    std::string internal_name;
    std::string group_name;
    bool selected = false;
    std::string public_name;
    std::string description;
    std::string color;
    bool operator==(const EventCandidate&) const = default;
};

// Entries keyed by event id, in order of first insertion; storing under a
// present id replaces the entry in its place.
class PublicEntryMap {
public:
    void set(const PublicCalendarEntry& entry);
    void erase(const std::string& event_id);
    const PublicCalendarEntry* find(const std::string& event_id) const;
    const std::vector<PublicCalendarEntry>& values() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

private:
    std::vector<PublicCalendarEntry> entries_;
};

class PublicCalendarConfig {
public:
    explicit PublicCalendarConfig(std::string filename = PUBLIC_CALENDAR_FILE);

    // Empties the map and fills it from the file; without a file the map stays
    // empty.  Throws SelectionFileError naming the file and the problem.
    void load();
    // Writes the whole map, replacing the file atomically; throws FileError.
    void save() const;
    void set_entry(const PublicCalendarEntry& entry);
    void remove_entry(const std::string& event_id);
    // The stored entry (disabled ones included), or nullptr.
    const PublicCalendarEntry* get_entry(const std::string& event_id) const;
    bool is_selected(const std::string& event_id) const;
    std::set<std::string> selected_ids() const;
    std::vector<EventCandidate> build_event_candidates(const EventList& events) const;

    std::string filename;
    PublicEntryMap entries;
};

// The text save() writes, with "\n" line breaks.
std::string public_calendar_text(const PublicCalendarConfig& config);

}  // namespace tallomar
