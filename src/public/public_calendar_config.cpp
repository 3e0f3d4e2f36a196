/*
 * Reads the operator's program selection from JSON into a map keyed by event id, offers it to the
 * calendar tab as candidates and writes it back. Loading goes from bytes to a checked document to
 * entries, and values that cannot be used travel along as JSON text in other_keys until the next
 * save. A save of the tab first merges its rows with the saved map, then the result is sorted and
 * serialized. Reading and merging share limited_text, so both cut names, descriptions and hosts
 * alike. A load empties the map first and fills it only after every item has been read.
 */
#include "public/public_calendar_config.h"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <filesystem>
#include <optional>
#include <system_error>
#include <tuple>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "util/errors.h"
#include "util/file_io.h"
#include "util/json_reader.h"
#include "util/text.h"

namespace tallomar {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// ---- reading ---------------------------------------------------------------

// A string value as it stands, any other value as its compact JSON text
// (a whole number as its digits), trimmed of white space.
std::string text_value(const Json& item, const char* key, const std::string& missing) {
    // An event_id written as the number 42 gives the text "42", the same id as the string.
    // `missing` is used only when the key is absent, not when its text is empty.
    const auto it = item.find(key);
    if (it == item.end()) return missing;
    return trim(it->is_string() ? it->get_ref<const std::string&>() : it->dump());
}

// Missing means true; null, zero, "", [] and {} are false; every other value
// is true (the string "false" included).
bool truth_value(const Json& item, const char* key) {
    const auto it = item.find(key);
    if (it == item.end()) return true;
    switch (it->type()) {
        case Json::value_t::null: return false;
        case Json::value_t::boolean: return it->get<bool>();
        case Json::value_t::number_integer: return it->get<std::int64_t>() != 0;
        case Json::value_t::number_unsigned: return it->get<std::uint64_t>() != 0;
        case Json::value_t::number_float: return it->get<double>() != 0.0;
        case Json::value_t::string: return !it->get_ref<const std::string&>().empty();
        case Json::value_t::array:
        case Json::value_t::object: return !it->empty();
        default: return true;
    }
}

// The keys an entry item is read from; every other key is kept as it is.
bool known_key(const std::string& key) {
    // A key listed here is not copied to other_keys by the general path, so it must also be read
    // by entry_from_item or read_card_key; otherwise its value would be gone after the next save.
    return key == "event_id" || key == "public_name" || key == "description" || key == "color" || key == "enabled" ||
           key == "length" || key == "hosts" || key == "url" || key == "listen_again_url" || key == "image";
}

// These keys must be in known_key as well. They are handled before the known keys are skipped,
// because a bad value among them still has to reach other_keys.
bool is_card_key(const std::string& key) {
    return key == "hosts" || key == "url" || key == "listen_again_url" || key == "image";
}

// A "url" or "listen_again_url" that is a web address goes into the card;
// any other value is kept with the unknown keys and named in `problems`.
void read_address(const std::string& key, const Json& value, std::string& field, PublicCalendarEntry& entry,
                  std::vector<std::string>& problems) {
    // The address is tested and stored trimmed, so white space around a good one does no harm. A
    // value that fails is dumped as it came, and the card's field stays empty.
    if (value.is_string() && is_web_address(trim(value.get_ref<const std::string&>()))) {
        field = trim(value.get_ref<const std::string&>());
        return;
    }
    entry.other_keys.emplace_back(key, value.dump());
    problems.push_back(key + " is not an http:// or https:// address and is not used");
}

// "image": {"source": text, "sha256": text}; anything else is kept with the
// unknown keys and named in `problems`.
void read_picture(const Json& value, PublicCalendarEntry& entry, std::vector<std::string>& problems) {
    if (value.is_object()) {
        const auto source = value.find("source");
        const auto hash = value.find("sha256");
        // Both texts are needed: a source without its hash, or a hash that is a number, sends the
        // whole object to other_keys and leaves the card without a picture.
        if (source != value.end() && source->is_string() && hash != value.end() && hash->is_string()) {
            entry.card.image = {source->get<std::string>(), hash->get<std::string>()};
            return;
        }
    }
    entry.other_keys.emplace_back("image", value.dump());
    problems.push_back("image is not an object with the texts \"source\" and \"sha256\" and is not used");
}

// The caller passes card keys only, so the last branch stands for "image". A new card key needs
// its own branch, or it would be read as a picture.
void read_card_key(const std::string& key, const Json& value, PublicCalendarEntry& entry,
                   std::vector<std::string>& problems) {
    if (key == "hosts") {
        const std::string text = trim(value.is_string() ? value.get_ref<const std::string&>() : value.dump());
        entry.card.hosts = limited_text(text, MAX_HOSTS_CHARACTERS);
        // The text is already trimmed, so a shorter result can only come from the cut and not from
        // white space. The sizes are bytes while the limit counts characters, which does not
        // matter for a plain "was it shortened" test.
        if (entry.card.hosts.size() < text.size())
            problems.push_back("hosts cut to " + std::to_string(MAX_HOSTS_CHARACTERS) + " characters");
    } else if (key == "url") {
        read_address(key, value, entry.card.url, entry, problems);
    } else if (key == "listen_again_url") {
        read_address(key, value, entry.card.listen_again_url, entry, problems);
    } else {
        read_picture(value, entry, problems);
    }
}

// The item's "length" (a text or a whole number) and the keys not known
// here; a length that cannot be read leaves the entry automatic, is kept
// with the other keys and is named in `problems`.
void read_length_and_other_keys(const Json& item, PublicCalendarEntry& entry, std::vector<std::string>& problems) {
    // Walks over all keys of the item instead of looking up single ones, since keys with unknown
    // names can only be found this way.
    for (const auto& [key, value] : item.items()) {
        if (is_card_key(key)) {
            read_card_key(key, value, entry, problems);
            continue;
        }
        if (known_key(key) && key != "length") continue;
        if (key != "length") {
            entry.other_keys.emplace_back(key, value.dump());
            continue;
        }
        // A whole number takes the same path as a text: 90 is dumped to "90" and parsed. A number
        // with a fraction part, such as 90.0, is neither string nor integer, so it stays unread
        // like a list or an object would.
        std::optional<ProgramLength> length;
        if (value.is_string()) length = parse_program_length(value.get_ref<const std::string&>());
        else if (value.is_number_integer() || value.is_number_unsigned()) length = parse_program_length(value.dump());
        if (length) {
            entry.length = *length;
        } else {
            entry.other_keys.emplace_back(key, value.dump());
            problems.push_back("length " + value.dump() +
                               " is not \"auto\", \"until_next\" or whole minutes from 1 to " +
                               std::to_string(MAX_PROGRAM_LENGTH_MINUTES) + "; automatic length used");
        }
    }
}

// The entry an item gives, its texts limited; `cut` names the texts that
// were longer than their limit.
PublicCalendarEntry entry_from_item(const Json& item, std::vector<std::string>& cut) {
    // Callers hand in text that text_value has trimmed, so a size difference means characters were
    // cut. The default colour and the ids do not pass through here.
    const auto limited = [&](std::string text, std::size_t limit, const char* what) {
        std::string stored = limited_text(text, limit);
        if (stored.size() < text.size())
            cut.push_back(std::string(what) + " cut to " + std::to_string(limit) + " characters");
        return stored;
    };
    PublicCalendarEntry entry;
    entry.event_id = text_value(item, "event_id", "");
    entry.public_name = limited(text_value(item, "public_name", ""), MAX_PUBLIC_NAME_CHARACTERS, "public name");
    entry.description = limited(text_value(item, "description", ""), MAX_DESCRIPTION_CHARACTERS, "description");
    entry.color = text_value(item, "color", DEFAULT_PUBLIC_COLOR);
    // text_value gives the default only for an absent key; a colour of "" or blanks arrives here
    // empty and gets it too.
    if (entry.color.empty()) entry.color = DEFAULT_PUBLIC_COLOR;
    entry.enabled = truth_value(item, "enabled");
    // Problems with lengths and card keys join the same list as the cut texts, so the entry gets a
    // single warning line.
    read_length_and_other_keys(item, entry, cut);
    return entry;
}

Json parse_selection(const std::string& filename, const std::string& bytes) {
    // The encoding is checked before parsing so that a wrongly encoded file is reported as that
    // and not as a syntax error. It also means that values dumped later into other_keys hold valid
    // UTF-8.
    if (!is_valid_utf8(bytes)) throw SelectionFileError(filename + ": the file is not valid UTF-8 text");
    Json document;
    try {
        document = parse_json<Json>(skip_utf8_bom(bytes));
    } catch (const InvalidJsonText& error) {
        throw SelectionFileError(invalid_json_message(filename, error));
    }
    if (!document.is_object()) throw SelectionFileError(filename + ": the top level is not a JSON object");
    return document;
}

PublicEntryMap entries_from_document(const std::string& filename, const Json& document, std::ostream& warnings) {
    PublicEntryMap entries;
    const auto programs = document.find("programs");
    // An object without "programs" is an empty selection, while a value of the wrong type there
    // stops the load.
    if (programs == document.end()) return entries;
    if (!programs->is_array()) throw SelectionFileError(filename + ": the value of \"programs\" is not a JSON array");
    std::size_t number = 0;
    for (const Json& item : *programs) {
        // Counted from 1 for the message, and raised before any item is passed over, so the number
        // matches the item's place in the file.
        ++number;
        if (!item.is_object())
            throw SelectionFileError(filename + ": item " + std::to_string(number) +
                                     " of \"programs\" is not a JSON object");
        std::vector<std::string> cut;
        PublicCalendarEntry entry = entry_from_item(item, cut);
        // The map needs an id as its key, so an item whose id is missing or blank is passed over
        // together with its collected messages.
        if (entry.event_id.empty()) continue;
        // The parts are joined with commas, as in: entry "7": public name cut to 200 characters,
        // hosts cut to 200 characters. The id and the values quoted come from the file, hence
        // one_line on the whole text.
        if (!cut.empty()) {
            std::string line = "Warning: " + filename + ": entry \"" + entry.event_id + "\": " + cut[0];
            for (std::size_t i = 1; i < cut.size(); ++i) line += ", " + cut[i];
            warnings << one_line(line) << ".\n";
        }
        // When an id occurs twice, the later item replaces the earlier one but takes its position.
        // Entries from a file are stored with set(), so marks made by keep() do not outlast a
        // load.
        entries.set(entry);
    }
    return entries;
}

// ---- writing ---------------------------------------------------------------

// The entries by lower-cased public name, compared by code point; equal names
// keep the map's order.  Kept entries keep their map order among themselves
// and are merged in, ahead of the others on equal names.
std::vector<PublicCalendarEntry> entries_in_file_order(const PublicEntryMap& entries) {
    using Keyed = std::pair<std::string, const PublicCalendarEntry*>;
    // Each name is lower-cased once, and the pairs point into the map's own entries, which must
    // not change until the copies are made at the end.
    std::vector<Keyed> sorted;
    std::vector<Keyed> kept;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PublicCalendarEntry& entry = entries.values()[i];
        (entries.kept(i) ? kept : sorted).emplace_back(unicode_lower(entry.public_name), &entry);
    }
    const auto by_name = [](const Keyed& a, const Keyed& b) { return a.first < b.first; };
    // Stability matters here: "News" and "NEWS" have equal keys and stay in map order, so saving
    // an unchanged selection gives the same text again.
    std::stable_sort(sorted.begin(), sorted.end(), by_name);
    std::vector<Keyed> merged;
    merged.reserve(entries.size());
    // Only the others are sorted. Merging takes the kept entries in sequence, which is how they
    // hold their order among themselves.
    std::merge(kept.begin(), kept.end(), sorted.begin(), sorted.end(), std::back_inserter(merged), by_name);
    std::vector<PublicCalendarEntry> ordered;
    ordered.reserve(merged.size());
    for (const auto& [key, entry] : merged) ordered.push_back(*entry);
    return ordered;
}

// The order of assignment is the order of the keys in the written file. The first five are written
// even when empty.
OrderedJson entry_object(const PublicCalendarEntry& entry) {
    OrderedJson object = OrderedJson::object();
    object["event_id"] = entry.event_id;
    object["public_name"] = entry.public_name;
    object["description"] = entry.description;
    object["color"] = entry.color;
    object["enabled"] = entry.enabled;
    // Written only when set, so files of programs without lengths stay as they were.
    if (entry.length.kind == ProgramLength::Kind::minutes) object["length"] = entry.length.minutes;
    else if (!entry.length.is_automatic()) object["length"] = program_length_text(entry.length);
    // The card's keys too, each only when set.
    const ProgramCard& card = entry.card;
    // An empty field is left out here, which leaves its key free for a value in other_keys that
    // could not be used on reading.
    if (!card.hosts.empty()) object["hosts"] = card.hosts;
    if (!card.url.empty()) object["url"] = card.url;
    if (!card.listen_again_url.empty()) object["listen_again_url"] = card.listen_again_url;
    if (!card.image.empty()) object["image"] = OrderedJson{{"source", card.image.source}, {"sha256", card.image.sha256}};
    // What was read into other_keys comes last and gives way to a proper value. A "length" of "2h"
    // is written back while the length is automatic; once the operator sets 90, 90 is written and
    // "2h" is dropped. An unusable "url" likewise lasts until the card has one.
    for (const auto& [key, value] : entry.other_keys) {
        if (key == "length" && !entry.length.is_automatic()) continue;
        if (object.contains(key)) continue;
        // The stored text came from dump(), so parsing restores the value with its type: a number
        // stays a number and does not turn into a string.
        object[key] = OrderedJson::parse(value);
    }
    return object;
}

}  // namespace

// ---- PublicEntryMap ----------------------------------------------------------

void PublicEntryMap::store(const PublicCalendarEntry& entry, bool kept) {
    // The current size is the position a new entry is about to get, so index and vector agree
    // after the push. Entries are not removed one by one, which keeps stored positions valid;
    // entries_ and kept_ must grow together.
    const auto [it, added] = index_.try_emplace(entry.event_id, entries_.size());
    if (added) {
        entries_.push_back(entry);
        kept_.push_back(kept);
    } else {
        entries_[it->second] = entry;
        kept_[it->second] = kept;
    }
}

const PublicCalendarEntry* PublicEntryMap::find(const std::string& event_id) const {
    const auto it = index_.find(event_id);
    // The pointer leads into a vector, so storing a new id can move the entries and leave it
    // dangling.
    return it != index_.end() ? &entries_[it->second] : nullptr;
}

// ---- PublicCalendarConfig ------------------------------------------------------

namespace {

// The system's reason why a symbolic link at `path` cannot be followed;
// nothing when there is no link there.
std::optional<std::string> dangling_link_reason(const std::string& path) {
    // symlink_status looks at the link itself and does not follow it. canonical then follows it
    // only to obtain the system's reason, such as a missing target or a loop of links.
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(to_path(path), error))) return std::nullopt;
    static_cast<void>(std::filesystem::canonical(to_path(path), error));
    return error ? error.message() : std::string("not found");
}

}  // namespace

PublicCalendarConfig::PublicCalendarConfig(std::string filename) : filename(std::move(filename)) {}

void PublicCalendarConfig::load(std::ostream& warnings) {
    // Cleared before anything can fail, so a failed load leaves an empty map and not the entries
    // of an earlier one.
    entries.clear();
    if (!path_exists(filename)) {
        // Only a missing file means nothing is selected: a link to nothing
        // would otherwise publish an empty week over the live page.
        if (const auto reason = dangling_link_reason(filename))
            throw SelectionFileError(filename + ": the link leads nowhere: " + *reason);
        return;
    }
    const Json document = parse_selection(filename, read_file(filename));
    // The assignment happens only after all items are read. Errors of the JSON library on the way
    // become SelectionFileError, so callers need not know the library.
    try {
        entries = entries_from_document(filename, document, warnings);
    } catch (const Json::exception& error) {
        throw SelectionFileError(filename + ": " + json_reader_detail::library_reason(error));
    }
}

void PublicCalendarConfig::save() const {
    // The whole text is built before the file is touched, so an entry that cannot be serialized
    // throws without any write.
    const std::string text = public_calendar_text(*this);
    write_file_atomic(filename, platform_line_ends(text));
}

void PublicCalendarConfig::set_entry(const PublicCalendarEntry& entry) { entries.set(entry); }

const PublicCalendarEntry* PublicCalendarConfig::get_entry(const std::string& event_id) const {
    return entries.find(event_id);
}

std::set<std::string> PublicCalendarConfig::selected_ids() const {
    std::set<std::string> ids;
    for (const PublicCalendarEntry& entry : entries.values())
        if (entry.enabled) ids.insert(entry.event_id);
    return ids;
}

std::vector<EventCandidate> PublicCalendarConfig::build_event_candidates(const EventList& events) const {
    std::set<std::string> seen;
    std::vector<std::pair<std::string, EventCandidate>> keyed;
    for (const EventPtr& event : events) {
        // The id is added to `seen` last, after the null and empty checks, and a failed insertion
        // marks a repeated id.
        if (!event || event->id.empty() || !seen.insert(event->id).second) continue;
        // An event without an entry is offered unticked, with its internal name as public name.
        // merged_selection recognizes such untouched rows by these same defaults, so the two must
        // change together.
        EventCandidate candidate{event->id, event->name, event->group, false, event->name, "", DEFAULT_PUBLIC_COLOR};
        if (const PublicCalendarEntry* entry = entries.find(event->id)) {
            candidate.selected = entry->enabled;
            candidate.public_name = entry->public_name;
            candidate.description = entry->description;
            candidate.color = entry->color;
            candidate.length = entry->length;
            candidate.card = entry->card;
        }
        keyed.emplace_back(unicode_lower(event->name), std::move(candidate));
    }
    // Ids are unique here, so equal names still have a fixed order. They compare as text: for
    // "News" with id 7 and "news" with id 12, 12 comes first.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.event_id) < std::tie(b.first, b.second.event_id);
    });
    std::vector<EventCandidate> candidates;
    candidates.reserve(keyed.size());
    for (auto& [key, candidate] : keyed) candidates.push_back(std::move(candidate));
    return candidates;
}

std::string public_calendar_text(const PublicCalendarConfig& config) {
    OrderedJson programs = OrderedJson::array();
    for (const PublicCalendarEntry& entry : entries_in_file_order(config.entries))
        programs.push_back(entry_object(entry));
    OrderedJson document = OrderedJson::object();
    document["version"] = 1;
    document["programs"] = std::move(programs);
    try {
        // Unlike the programs feed, this text has no line break at its end.
        return document.dump(2, ' ', false);
    } catch (const OrderedJson::type_error&) {
        throw SelectionFileError(config.filename + ": an entry holds text that is not valid UTF-8");
    }
}

}  // namespace tallomar

namespace tallomar {

ProgramLength ProgramLength::fixed(int minutes) {
    // Out-of-range values are moved to the nearest bound: 0 gives 1 and 2000 gives 1079.
    return {Kind::minutes, std::clamp(minutes, 1, MAX_PROGRAM_LENGTH_MINUTES)};
}

std::optional<ProgramLength> parse_program_length(std::string_view text) {
    const std::string_view value = trim_view(text);
    if (value == "auto") return ProgramLength::automatic();
    if (value == "until_next") return ProgramLength::until_next();
    // At most four characters keeps the sum below 10000, so it cannot overflow. "0090" passes and
    // gives 90, while "00090" is refused.
    if (value.empty() || value.size() > 4) return std::nullopt;
    int minutes = 0;
    for (const char c : value) {
        // Signs and decimal points are refused too, so "-5" and "1.5" give nothing.
        if (c < '0' || c > '9') return std::nullopt;
        minutes = minutes * 10 + (c - '0');
    }
    // Unlike fixed(), which clamps, a text out of range is refused: "1079" is read, "0" and "1080"
    // are not.
    if (minutes < 1 || minutes > MAX_PROGRAM_LENGTH_MINUTES) return std::nullopt;
    return ProgramLength::fixed(minutes);
}

std::string program_length_text(const ProgramLength& length) {
    switch (length.kind) {
        case ProgramLength::Kind::until_next: return "until_next";
        case ProgramLength::Kind::minutes: return std::to_string(length.minutes);
        case ProgramLength::Kind::automatic: break;
    }
    return "auto";
}

std::string limited_text(std::string_view text, std::size_t limit) {
    const std::string_view trimmed = trim_view(text);
    const std::string_view cut = first_characters(trimmed, limit);
    // A cut can end just after a space, so it is trimmed again: "News at ten" with a limit of 5
    // gives "News " and then "News".
    return std::string(cut.size() < trimmed.size() ? trim_view(cut) : cut);
}

namespace {

// An address that fails the check is emptied, not kept aside as on reading from a file. The
// picture passes unchanged.
ProgramCard limited_card(ProgramCard card) {
    card.hosts = limited_text(card.hosts, MAX_HOSTS_CHARACTERS);
    if (!is_web_address(card.url)) card.url.clear();
    if (!is_web_address(card.listen_again_url)) card.listen_again_url.clear();
    return card;
}

// The card an entry made from `row` carries: the row's, else the saved one's.
ProgramCard card_of(const SelectionRow& row, const PublicCalendarEntry* before) {
    // A card that is present but empty clears the saved one; only an absent card falls back to it.
    if (row.card) return limited_card(*row.card);
    return before ? before->card : ProgramCard{};
}

}  // namespace

PublicCalendarEntry ticked_entry(const SelectionRow& row) {
    PublicCalendarEntry entry{
        row.event_id,
        limited_text(row.public_name.empty() ? row.internal_name : row.public_name, MAX_PUBLIC_NAME_CHARACTERS),
        limited_text(row.description, MAX_DESCRIPTION_CHARACTERS),
        row.color.empty() ? DEFAULT_PUBLIC_COLOR : row.color, true, row.length};
    // Without an edited card the entry has an empty one, since the saved entry is not known here.
    // merged_selection fills that in through card_of.
    if (row.card) entry.card = limited_card(*row.card);
    return entry;
}

PublicEntryMap merged_selection(const PublicEntryMap& saved, const std::vector<SelectionRow>& rows) {
    PublicEntryMap merged;
    std::unordered_set<std::string> listed;
    for (const SelectionRow& row : rows) {
        listed.insert(row.event_id);
        // Points into `saved`, which stays unchanged during the merge, so it remains valid while
        // `merged` grows.
        const PublicCalendarEntry* before = saved.find(row.event_id);
        if (row.ticked) {
            PublicCalendarEntry entry = ticked_entry(row);
            // Replaces the card set by ticked_entry, so that a row whose card was not edited keeps
            // the saved one.
            entry.card = card_of(row, before);
            if (before) entry.other_keys = before->other_keys;
            merged.set(entry);
            continue;
        }
        // Here an empty public name stays empty; only ticked rows take the internal name in its
        // place.
        PublicCalendarEntry entry{row.event_id, limited_text(row.public_name, MAX_PUBLIC_NAME_CHARACTERS),
                                  limited_text(row.description, MAX_DESCRIPTION_CHARACTERS),
                                  row.color.empty() ? DEFAULT_PUBLIC_COLOR : row.color, false, row.length};
        entry.card = card_of(row, before);
        if (before) entry.other_keys = before->other_keys;
        // Both names are cut to the same limit, so an internal name of 250 characters still counts
        // as untouched.
        const bool as_without_entry = entry.public_name == limited_text(row.internal_name, MAX_PUBLIC_NAME_CHARACTERS) &&
                                      entry.description.empty() && entry.color == DEFAULT_PUBLIC_COLOR &&
                                      entry.length.is_automatic() && entry.card.empty();
        // A saved entry is kept even when its details are back at the defaults, because it may
        // carry other_keys. A new untouched row adds nothing, so the file does not fill up with
        // every event of the scheduler.
        if (before || !as_without_entry) merged.set(entry);
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const PublicCalendarEntry& entry = saved.values()[i];
        // `listed` holds unticked rows as well, so a saved entry with a row is not added again
        // here and cannot overwrite what the row gave.
        if (!listed.count(entry.event_id)) merged.keep(entry);
    }
    return merged;
}

}  // namespace tallomar
