#include "public/public_calendar_config.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <tuple>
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

PublicCalendarEntry entry_from_item(const Json& item) {
    PublicCalendarEntry entry;
    entry.event_id = text_value(item, "event_id", "");
    entry.public_name = text_value(item, "public_name", "");
    entry.description = text_value(item, "description", "");
    entry.color = text_value(item, "color", DEFAULT_PUBLIC_COLOR);
    if (entry.color.empty()) entry.color = DEFAULT_PUBLIC_COLOR;
    entry.enabled = truth_value(item, "enabled");
    return entry;
}

Json parse_selection(const std::string& filename, const std::string& bytes) {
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

PublicEntryMap entries_from_document(const std::string& filename, const Json& document) {
    PublicEntryMap entries;
    const auto programs = document.find("programs");
    if (programs == document.end()) return entries;
    if (!programs->is_array()) throw SelectionFileError(filename + ": the value of \"programs\" is not a JSON array");
    std::size_t number = 0;
    for (const Json& item : *programs) {
        ++number;
        if (!item.is_object())
            throw SelectionFileError(filename + ": item " + std::to_string(number) +
                                     " of \"programs\" is not a JSON object");
        PublicCalendarEntry entry = entry_from_item(item);
        if (!entry.event_id.empty()) entries.set(entry);
    }
    return entries;
}

// ---- writing ---------------------------------------------------------------

// The entries by lower-cased public name, compared by code point; equal names
// keep the map's order.
std::vector<PublicCalendarEntry> entries_in_file_order(const PublicEntryMap& entries) {
    std::vector<std::pair<std::string, const PublicCalendarEntry*>> keyed;
    keyed.reserve(entries.size());
    for (const PublicCalendarEntry& entry : entries.values())
        keyed.emplace_back(unicode_lower(entry.public_name), &entry);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PublicCalendarEntry> sorted;
    sorted.reserve(keyed.size());
    for (const auto& [key, entry] : keyed) sorted.push_back(*entry);
    return sorted;
}

OrderedJson entry_object(const PublicCalendarEntry& entry) {
    OrderedJson object = OrderedJson::object();
    object["event_id"] = entry.event_id;
    object["public_name"] = entry.public_name;
    object["description"] = entry.description;
    object["color"] = entry.color;
    object["enabled"] = entry.enabled;
    return object;
}

}  // namespace

// ---- PublicEntryMap ----------------------------------------------------------

void PublicEntryMap::set(const PublicCalendarEntry& entry) {
    const auto [it, added] = index_.try_emplace(entry.event_id, entries_.size());
    if (added) entries_.push_back(entry);
    else entries_[it->second] = entry;
}

const PublicCalendarEntry* PublicEntryMap::find(const std::string& event_id) const {
    const auto it = index_.find(event_id);
    return it != index_.end() ? &entries_[it->second] : nullptr;
}

// ---- PublicCalendarConfig ------------------------------------------------------

namespace {

// The system's reason why a symbolic link at `path` cannot be followed;
// nothing when there is no link there.
std::optional<std::string> dangling_link_reason(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(to_path(path), error))) return std::nullopt;
    static_cast<void>(std::filesystem::canonical(to_path(path), error));
    return error ? error.message() : std::string("not found");
}

}  // namespace

PublicCalendarConfig::PublicCalendarConfig(std::string filename) : filename(std::move(filename)) {}

void PublicCalendarConfig::load() {
    entries.clear();
    if (!path_exists(filename)) {
        // Only a missing file means nothing is selected: a link to nothing
        // would otherwise publish an empty week over the live page.
        if (const auto reason = dangling_link_reason(filename))
            throw SelectionFileError(filename + ": the link leads nowhere: " + *reason);
        return;
    }
    const Json document = parse_selection(filename, read_file(filename));
    try {
        entries = entries_from_document(filename, document);
    } catch (const Json::exception& error) {
        throw SelectionFileError(filename + ": " + json_reader_detail::library_reason(error));
    }
}

void PublicCalendarConfig::save() const {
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
        if (!event || event->id.empty() || !seen.insert(event->id).second) continue;
        EventCandidate candidate{event->id, event->name, event->group, false, event->name, "", DEFAULT_PUBLIC_COLOR};
        if (const PublicCalendarEntry* entry = entries.find(event->id)) {
            candidate.selected = entry->enabled;
            candidate.public_name = entry->public_name;
            candidate.description = entry->description;
            candidate.color = entry->color;
        }
        keyed.emplace_back(unicode_lower(event->name), std::move(candidate));
    }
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
        return document.dump(2, ' ', false);
    } catch (const OrderedJson::type_error&) {
        throw SelectionFileError(config.filename + ": an entry holds text that is not valid UTF-8");
    }
}

}  // namespace tallomar
