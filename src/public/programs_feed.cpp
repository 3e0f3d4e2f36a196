/*
 * Turns the week's header and program entries into one JSON text and returns it; writing it to
 * disk is left to the caller. The ordered JSON type keeps keys in the order they are assigned, so
 * the order of the statements decides the order in the output.
 */
#include "public/programs_feed.h"

#include <nlohmann/json.hpp>

#include "util/errors.h"

namespace tallomar {

std::string build_programs_feed(const ProgramsFeedHeader& header, const std::vector<ProgramEntry>& programs,
                                const std::string& file) {
    using OrderedJson = nlohmann::ordered_json;
    OrderedJson entries = OrderedJson::array();
    for (const ProgramEntry& entry : programs) {
        OrderedJson object = OrderedJson::object();
        for (const auto& [key, value] : program_entry_fields(entry)) object[key] = *value;
        entries.push_back(std::move(object));
    }
    OrderedJson document = OrderedJson::object();
    document["station"] = header.station_name;
    document["tagline"] = header.station_tagline;
    document["timezone"] = header.timezone_name;
    document["week"] = OrderedJson{{"label", header.week_label},
                                   {"start", header.week_start.iso_date()},
                                   {"end", header.week_end.iso_date()}};
    document["programs"] = std::move(entries);
    // Strings go into the document unchecked. The library looks at their encoding only in dump(),
    // so that is the call to guard.
    try {
        return document.dump(2, ' ', false) + "\n";
    } catch (const OrderedJson::type_error&) {
        throw FileError(file + ": a text is not valid UTF-8");
    }
}

}  // namespace tallomar
