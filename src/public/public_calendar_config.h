// The public selection: which scheduler events are public programs, with the
// public name, description and colour of each (public_calendar.json).
#pragma once

#include <set>
#include <string>
#include <unordered_map>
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
    const PublicCalendarEntry* find(const std::string& event_id) const;
    const std::vector<PublicCalendarEntry>& values() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }

private:
    std::vector<PublicCalendarEntry> entries_;
    std::unordered_map<std::string, std::size_t> index_;  // event id -> position in entries_
};

class PublicCalendarConfig {
public:
    explicit PublicCalendarConfig(std::string filename = PUBLIC_CALENDAR_FILE);

    // Empties the map and fills it from the file; without a file the map stays
    // empty.  Throws SelectionFileError naming the file and the problem (not
    // UTF-8, not JSON, not an object, "programs" not an array, an item not an
    // object), FileError when the file cannot be read.  After a failure the
    // map is empty.
    void load();
    // Writes the whole map, replacing the file atomically, so a failed write
    // leaves the previous file as it was; throws FileError with the system's
    // text.  The map is not changed.
    void save() const;
    void set_entry(const PublicCalendarEntry& entry);
    // The stored entry (disabled ones included), or nullptr; valid until the
    // map is next changed.
    const PublicCalendarEntry* get_entry(const std::string& event_id) const;
    std::set<std::string> selected_ids() const;
    // One candidate per event id (the first event of an id wins; events
    // without an id give none), sorted by lower-cased internal name, then id,
    // both by code point.
    std::vector<EventCandidate> build_event_candidates(const EventList& events) const;

    std::string filename;
    PublicEntryMap entries;
};

// The text save() writes, with "\n" line breaks: entries sorted by lower-cased
// public name, 2-space indent, non-ASCII text as UTF-8.  Throws
// SelectionFileError if an entry holds text that is not valid UTF-8.
std::string public_calendar_text(const PublicCalendarConfig& config);

}  // namespace tallomar
