/*
 * Turns a week's program entries and the station's texts into one JSON document, returned as text
 * and not written to disk. Keys appear in the order they are assigned, so moving an assignment
 * changes the layout of the result. Cards are optional: with a null pointer neither the programs
 * nor the station get card keys.
 */
#include "public/programs_feed.h"

#include <nlohmann/json.hpp>

#include "util/errors.h"

namespace tallomar {

namespace {

using OrderedJson = nlohmann::ordered_json;

// An empty text leaves the key out, so a reader meets a missing key and not an empty string.
void set_when_given(OrderedJson& object, const char* key, const std::string& value) {
    if (!value.empty()) object[key] = value;
}

void add_card(OrderedJson& object, const PublishedCard& card, const PublishedCards& cards) {
    set_when_given(object, "hosts", card.hosts);
    set_when_given(object, "image", cards.address(card.image));
    set_when_given(object, "url", card.url);
    set_when_given(object, "listen_again_url", card.listen_again_url);
}

}  // namespace

std::string build_programs_feed(const ProgramsFeedHeader& header, const std::vector<ProgramEntry>& programs,
                                const std::string& file, const PublishedCards* cards) {
    OrderedJson entries = OrderedJson::array();
    for (const ProgramEntry& entry : programs) {
        OrderedJson object = OrderedJson::object();
        for (const auto& [key, value] : program_entry_fields(entry)) object[key] = *value;
        if (const PublishedCard* card = cards ? cards->find(entry.event_id) : nullptr) add_card(object, *card, *cards);
        entries.push_back(std::move(object));
    }
    OrderedJson document = OrderedJson::object();
    document["station"] = header.station_name;
    document["tagline"] = header.station_tagline;
    document["timezone"] = header.timezone_name;
    if (cards) {
        set_when_given(document, "site_url", cards->station.site_url);
        set_when_given(document, "stream_url", cards->station.stream_url);
        set_when_given(document, "logo", cards->address(cards->station.logo));
    }
    document["week"] = OrderedJson{{"label", header.week_label},
                                   {"start", header.week_start.iso_date()},
                                   {"end", header.week_end.iso_date()}};
    document["programs"] = std::move(entries);
    try {
        // Strict dumping throws on the first byte sequence that is not UTF-8, so this one place
        // covers the header, the entries and the cards alike.
        return document.dump(2, ' ', false) + "\n";
    } catch (const OrderedJson::type_error&) {
        throw FileError(file + ": a text is not valid UTF-8");
    }
}

}  // namespace tallomar
