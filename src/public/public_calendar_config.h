// The public selection: which scheduler events are public programs, with the
// public name, description and colour of each (public_calendar.json).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "source/models.h"
#include "source/picture_choice.h"
#include "source/radiodns_forms.h"
#include "util/errors.h"

namespace tallomar {

inline constexpr const char* DEFAULT_PUBLIC_COLOR = "#4EA3FF";
inline constexpr const char* PUBLIC_CALENDAR_FILE = "public_calendar.json";
// The longest public name and description kept, in characters (code points):
// each text goes into every block of its program in all three published
// files, so an unbounded one would multiply by the number of blocks.
inline constexpr std::size_t MAX_PUBLIC_NAME_CHARACTERS = 200;
inline constexpr std::size_t MAX_DESCRIPTION_CHARACTERS = 2000;
inline constexpr std::size_t MAX_HOSTS_CHARACTERS = 200;
// The longest web address kept, in bytes.
// The longest length an operator can give a program, in minutes: a block of
// 1080 minutes (18 hours) or more is not shown.
inline constexpr int MAX_PROGRAM_LENGTH_MINUTES = 1079;

// How long each block of a program lasts: as its starts give it (cut where
// another published program starts), until the next published program
// starts, or a fixed number of minutes from each start of a block.  Stored
// as the entry's "length": "auto" (also when absent), "until_next" or the
// whole minutes.
struct ProgramLength {
    enum class Kind { automatic, until_next, minutes };
    Kind kind = Kind::automatic;
    int minutes = 0;  // 1..MAX_PROGRAM_LENGTH_MINUTES when kind is minutes

    static ProgramLength automatic() { return {}; }
    static ProgramLength until_next() { return {Kind::until_next, 0}; }
    // `minutes` brought into 1..MAX_PROGRAM_LENGTH_MINUTES.
    static ProgramLength fixed(int minutes);
    bool is_automatic() const { return kind == Kind::automatic; }
    bool operator==(const ProgramLength&) const = default;
};

// The length a "length" text stands for ("auto", "until_next" or whole
// minutes 1..1079, white space around ignored); nothing for any other text.
std::optional<ProgramLength> parse_program_length(std::string_view text);
// The text of a length as stored: "auto", "until_next" or the minutes.
std::string program_length_text(const ProgramLength& length);

// What a program's card shows besides its name and description: the hosts
// ("hosts", a line of at most MAX_HOSTS_CHARACTERS), the show's page
// ("url") and its past episodes ("listen_again_url"), both http(s)
// addresses (is_web_address), and its picture ("image").  All optional:
// an empty text or picture is not written.
struct ProgramCard {
    std::string hosts = "";
    std::string url = "";
    std::string listen_again_url = "";
    PictureChoice image = {};
    bool empty() const { return hosts.empty() && url.empty() && listen_again_url.empty() && image.empty(); }
    bool operator==(const ProgramCard&) const = default;
};

struct PublicCalendarEntry {
    std::string event_id;
    std::string public_name;
    std::string description = "";
    std::string color = DEFAULT_PUBLIC_COLOR;
    bool enabled = true;
    ProgramLength length = {};
    ProgramCard card = {};
    // Keys of the entry's item that this program does not know, in their
    // order, each with the compact JSON text of its value: written back
    // as they came, so a file of a newer version loses nothing on save.
    // A "length" that could not be read is kept here too, while the length
    // stays automatic.
    std::vector<std::pair<std::string, std::string>> other_keys = {};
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
    ProgramLength length = {};
    ProgramCard card = {};
    bool operator==(const EventCandidate&) const = default;
};

// Entries keyed by event id, in order of first insertion; storing under a
// present id replaces the entry in its place.  An entry stored with keep()
// holds its place among the other kept entries in the written file (see
// public_calendar_text); set() stores it to be sorted by its public name.
class PublicEntryMap {
public:
    void set(const PublicCalendarEntry& entry) { store(entry, false); }
    void keep(const PublicCalendarEntry& entry) { store(entry, true); }
    const PublicCalendarEntry* find(const std::string& event_id) const;
    const std::vector<PublicCalendarEntry>& values() const { return entries_; }
    // Whether the entry at this position of values() was stored with keep().
    bool kept(std::size_t position) const { return kept_[position]; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        kept_.clear();
        index_.clear();
    }

private:
    void store(const PublicCalendarEntry& entry, bool kept);

    std::vector<PublicCalendarEntry> entries_;
    std::vector<bool> kept_;
    std::unordered_map<std::string, std::size_t> index_;  // event id -> position in entries_
};

class PublicCalendarConfig {
public:
    explicit PublicCalendarConfig(std::string filename = PUBLIC_CALENDAR_FILE);

    // Empties the map and fills it from the file; without a file the map stays
    // empty.  A public name, description or hosts longer than its limit is
    // cut to it, and a "url" or "listen_again_url" that is not a web address
    // (is_web_address) or an "image" that is not an object of two strings is
    // left out of the card (and kept as an unknown key), with one line for
    // the entry on `warnings`.  Throws
    // SelectionFileError naming the file and the problem (not UTF-8, not
    // JSON, not an object, "programs" not an array, an item not an object),
    // FileError when the file cannot be read.  After a failure the map is
    // empty.
    void load(std::ostream& warnings = *standard_error());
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
// public name (equal names in map order), 2-space indent, non-ASCII text as
// UTF-8.  Kept entries (PublicEntryMap::keep) stay in their map order among
// themselves and are merged into the sorted others by the same key, ahead of
// those on equal names: where they were sorted already, as in every file
// this program writes, the whole list is sorted.  Throws SelectionFileError
// if an entry holds text that is not valid UTF-8.
std::string public_calendar_text(const PublicCalendarConfig& config);

// A public name or description as stored: trimmed, and if it has more than
// `limit` characters, cut to the first `limit` and trimmed again.
std::string limited_text(std::string_view text, std::size_t limit);

// One row of the public calendar tab as a save sees it: the event, its
// Publish tick and its public details as they stand.
struct SelectionRow {
    std::string event_id;
    std::string internal_name;
    bool ticked = false;
    std::string public_name;
    std::string description;
    std::string color;
    ProgramLength length = {};
    // The card as edited; nothing when the tab did not edit it, and the
    // saved entry's card is kept.
    std::optional<ProgramCard> card = std::nullopt;
};

// The enabled entry a ticked row stands for: the internal name for an empty
// public name, the default colour for an empty colour, the texts limited.
PublicCalendarEntry ticked_entry(const SelectionRow& row);

// The selection a save of the tab writes, from the entries as last loaded or
// saved and the tab's rows, so that nothing the tab does not show as ticked
// is lost:
// - a ticked row gives its enabled entry (ticked_entry);
// - a row that is not ticked gives a disabled entry with its details when
//   `saved` has an entry for it, or when its details are not those of an
//   event without entry (its internal name, no description, the default
//   colour, the automatic length), so that details edited on an unticked
//   row are kept too;
// - an entry made from a row keeps the keys of `saved`'s entry for it that
//   this program does not know (other_keys);
// - every entry of `saved` whose event has no row stays as it is, kept in
//   its place among those (PublicEntryMap::keep): an event missing from the
//   scheduler file read at start (a file half-written, emptied, or an event
//   left out for a season) loses nothing;
// - a row without a card keeps the card of `saved`'s entry.
// Rows come first, in row order, then the entries without row in map order.
PublicEntryMap merged_selection(const PublicEntryMap& saved, const std::vector<SelectionRow>& rows);

}  // namespace tallomar
