/*
 * Describes a station and its programs as schema.org JSON for a script element. Station, broadcast
 * service and program list are built as separate objects, joined in one graph and escaped as
 * finished text. The ordered JSON type writes keys in the order they were set.
 */
#include "public/structured_data.h"

#include <unordered_set>

#include <nlohmann/json.hpp>

#include "util/text.h"

namespace tallomar {
namespace {

using OrderedJson = nlohmann::ordered_json;

// `card` may be null. The title is always written, the other properties only when they have a
// value.
OrderedJson series_of(const ProgramEntry& entry, const PublishedCard* card, const PublishedCards& cards) {
    OrderedJson series{{"@type", "RadioSeries"}, {"name", entry.title}};
    if (!entry.description.empty()) series["description"] = entry.description;
    if (card && !card->image.empty()) series["image"] = cards.address(card->image);
    if (card && !card->url.empty()) series["url"] = card->url;
    return series;
}

}  // namespace

std::string structured_data_json(const StationTexts& station, const std::vector<ProgramEntry>& programs,
                                 const PublishedCards& cards) {
    OrderedJson radio{{"@type", "RadioStation"}, {"@id", "#station"}, {"name", station.name}};
    if (!cards.station.logo.empty()) radio["logo"] = cards.address(cards.station.logo);
    if (!cards.station.site_url.empty()) radio["url"] = cards.station.site_url;
    // The broadcaster is a reference to the station's "@id" above, so the two strings must stay
    // equal.
    OrderedJson service{{"@type", "BroadcastService"},
                        {"name", station.name},
                        {"broadcaster", {{"@id", "#station"}}},
                        {"broadcastTimezone", station.timezone_name}};
    if (!cards.station.site_url.empty()) service["url"] = cards.station.site_url;
    OrderedJson items = OrderedJson::array();
    std::unordered_set<std::string> seen;
    for (const ProgramEntry& entry : programs) {
        // A program is listed once, from its first entry, and skipped ones use up no position:
        // entries a, a, b give positions 1 and 2.
        if (!seen.insert(entry.event_id).second) continue;
        items.push_back({{"@type", "ListItem"},
                         {"position", items.size() + 1},
                         {"item", series_of(entry, cards.find(entry.event_id), cards)}});
    }
    OrderedJson list{{"@type", "ItemList"}, {"name", station.name}, {"itemListElement", std::move(items)}};
    const OrderedJson document{{"@context", "https://schema.org"},
                               {"@graph", OrderedJson::array({std::move(radio), std::move(service), std::move(list)})}};
    // Every character that means something in HTML as a \u escape: the
    // block cannot end its script element, and no text stands there raw.
    std::string text = document.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    // In JSON these four characters occur only inside strings, so replacing them in the dumped
    // text keeps its meaning. Escapes put into the values earlier would have their backslash
    // escaped by dump().
    text = replace_char(text, '<', "\\u003c");
    text = replace_char(text, '>', "\\u003e");
    text = replace_char(text, '&', "\\u0026");
    return replace_char(text, '\'', "\\u0027");
}

}  // namespace tallomar
