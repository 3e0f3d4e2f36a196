/*
 * Turns a service and its blocks into the text of SPI XML files, each built as a pugixml tree and
 * serialised in memory. spi_service() gathers the settings into the record the rest reads;
 * spi_documents() sorts the blocks by start, numbers them all together and then writes the service
 * file and one file per day. Names and descriptions are cleaned and cut only as they are written,
 * through shared helpers. Elements appear in a file in the order in which they are appended, so
 * the order of the calls is part of the output.
 */
#include "public/spi_documents.h"

#include <pugixml.hpp>

#include <algorithm>
#include <unordered_map>
#include <sstream>

#include "util/sha1.h"
#include "util/text.h"
#include "util/time_zones.h"

namespace tallomar {
namespace {

constexpr const char* kDefaultStreamMime = "audio/mpeg";
// Lower costs are preferred: a broadcast before the stream.
constexpr int kDabCost = 20;
constexpr int kFmCost = 30;
constexpr int kStreamCost = 100;

// The exact lower-case prefix decides, and any other address gets the stream's cost: "dab:..."
// gives 20, "fm:..." 30 and "https:..." 100.
int bearer_cost(const std::string& id) {
    if (id.starts_with("dab:")) return kDabCost;
    if (id.starts_with("fm:")) return kFmCost;
    return kStreamCost;
}


// The cast to unsigned needs a value of zero or more; spi_time() drops the sign of an offset
// before it comes here.
std::string two_digits(int value) { return zero_padded(static_cast<std::uint64_t>(value), 2); }

// 2026-12-14T06:05:00 -> 20261214T060500
std::string compact(const DateTime& t) {
    return zero_padded(static_cast<std::uint64_t>(t.year()), 4) + two_digits(t.month()) + two_digits(t.day()) + "T" +
           two_digits(t.hour()) + two_digits(t.minute()) + two_digits(t.second());
}

// The offset is looked up for each wall time separately, so a week with a clock change carries
// both offsets.
std::string local_time(const SpiService& service, const DateTime& wall) {
    return spi_time(wall, utc_offset_seconds(service.time_zone, wall));
}

// The UTC instant `created` as the station's wall clock shows it, with its offset.
std::string creation_time(const SpiService& service, const DateTime& created) {
    // Here the offset comes from the UTC instant and is then added to it: 05:00 UTC at 7200
    // seconds is written as 07:00 with +02:00.
    const int offset = utc_offset_seconds_at_utc(service.time_zone, created);
    return spi_time(created.add_seconds(offset), offset);
}

// Raised with every publication: the seconds from 1970 to its creation.
std::string version_of(const DateTime& created) {
    // An instant at or before the start of 1970 would give zero or a negative number, so the
    // version is held at 1 or more. One day after it gives 86400.
    return std::to_string(std::max<std::int64_t>(1, created.seconds_since(DateTime::of(1970, 1, 1))));
}

// Callers pass raw text: spi_text() cleans and cuts it here, and pugixml escapes the markup
// characters when the document is saved.
void text_child(pugi::xml_node parent, const char* name, std::string_view text, std::size_t limit) {
    parent.append_child(name).text().set(spi_text(text, limit).c_str());
}

// A programme passes no short name and the same title twice, which is then cut to 16 characters
// for the one element and to 128 for the other.
void names(pugi::xml_node parent, const std::optional<std::string_view>& short_name, std::string_view medium,
           std::string_view long_name) {
    if (short_name) text_child(parent, "shortName", *short_name, SPI_SHORT_NAME_LIMIT);
    text_child(parent, "mediumName", medium, SPI_MEDIUM_NAME_LIMIT);
    text_child(parent, "longName", long_name, SPI_LONG_NAME_LIMIT);
}

// Blank text adds nothing at all, not even an empty mediaDescription. Trimming serves the test
// alone; the text is written with its outer spaces.
void short_description(pugi::xml_node parent, std::string_view text) {
    if (trim(text).empty()) return;
    text_child(parent.append_child("mediaDescription"), "shortDescription", text, SPI_SHORT_DESCRIPTION_LIMIT);
}

// The encoding must match the one root() declares. A string stream does not translate line ends,
// which keeps "\n" the same on every platform.
std::string document_text(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

// The declaration goes in first because it must open the document, and save() then adds none of
// its own. The returned node is only a handle into `document`, which has to outlive it.
pugi::xml_node root(pugi::xml_document& document, const char* name, const SpiService& service) {
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node node = document.append_child(name);
    node.append_attribute("xmlns") = SPI_NAMESPACE;
    node.append_attribute("xml:lang") = service.language.c_str();
    return node;
}

// The service file is stamped on its root, a day's file on its schedule element. All files of one
// run get the same `created` and so the same version. pugixml copies the characters on assignment,
// so the temporary strings may end with each statement.
void stamp(pugi::xml_node node, const SpiService& service, const DateTime& created) {
    node.append_attribute("version") = version_of(created).c_str();
    node.append_attribute("creationTime") = creation_time(service, created).c_str();
    node.append_attribute("originator") = spi_text(service.long_name, SPI_ORIGINATOR_LIMIT).c_str();
}

std::string service_information(const SpiService& service, const DateTime& created) {
    pugi::xml_document document;
    pugi::xml_node information = root(document, "serviceInformation", service);
    stamp(information, service, created);
    pugi::xml_node entry = information.append_child("services").append_child("service");
    names(entry, std::string_view(service.short_name), service.medium_name, service.long_name);
    short_description(entry, service.description);
    for (const SpiLogo& logo : service.logos) {
        pugi::xml_node multimedia = entry.append_child("mediaDescription").append_child("multimedia");
        multimedia.append_attribute("url") = logo.url.c_str();
        multimedia.append_attribute("mimeValue") = logo.mime.c_str();
        multimedia.append_attribute("width") = logo.width;
        multimedia.append_attribute("height") = logo.height;
    }
    for (const SpiBearer& bearer : service.bearers) {
        pugi::xml_node node = entry.append_child("bearer");
        node.append_attribute("id") = bearer.id.c_str();
        node.append_attribute("cost") = bearer.cost;
        // spi_service() gives a MIME type to the stream alone, so its other bearers are written
        // with just an id and a cost.
        if (bearer.mime) node.append_attribute("mimeValue") = bearer.mime->c_str();
        if (bearer.bitrate) node.append_attribute("bitrate") = *bearer.bitrate;
    }
    pugi::xml_node radiodns = entry.append_child("radiodns");
    radiodns.append_attribute("fqdn") = service.fqdn.c_str();
    radiodns.append_attribute("serviceIdentifier") = service.service_id.c_str();
    return document_text(document);
}

// A block with the number it got among all the blocks. The pointer owns nothing: it points into
// `sorted` in spi_documents(), which must not change while these exist.
struct DayProgramme {
    const PublicProgramBlock* block;
    std::uint32_t short_id;
};

// The programme's own id includes the start, while memberOf is derived from the event id alone, so
// all airings of a program name the same group.
void programme(pugi::xml_node schedule, const SpiService& service, const DayProgramme& item) {
    const PublicProgramBlock& block = *item.block;
    pugi::xml_node node = schedule.append_child("programme");
    node.append_attribute("id") = programme_crid(service.fqdn, block.event_id, block.start).c_str();
    node.append_attribute("shortId") = item.short_id;
    // A blank public name gives way to the event id, so the entry still has something to show.
    const std::string title = trim(block.public_name).empty() ? block.event_id : block.public_name;
    names(node, std::nullopt, title, title);
    pugi::xml_node time = node.append_child("location").append_child("time");
    time.append_attribute("time") = local_time(service, block.start).c_str();
    time.append_attribute("duration") = spi_duration(block.end.seconds_since(block.start)).c_str();
    short_description(node, block.description);
    pugi::xml_node group = node.append_child("memberOf");
    group.append_attribute("id") = program_group_crid(service.fqdn, block.event_id).c_str();
    group.append_attribute("shortId") = program_group_short_id(block.event_id);
    const auto link = service.program_links.find(block.event_id);
    if (link != service.program_links.end() && !link->second.empty())
        node.append_child("link").append_attribute("uri") = link->second.c_str();
}

std::string programme_information(const SpiService& service, const DateTime& day,
                                  const std::vector<DayProgramme>& programmes, const DateTime& created) {
    pugi::xml_document document;
    pugi::xml_node schedule = root(document, "epg", service).append_child("schedule");
    stamp(schedule, service, created);
    if (!service.bearers.empty()) {
        // The scope covers at least the whole day and stretches to the latest end: a programme
        // from 23:00 to 01:30 moves the stop to 01:30 on the next day.
        DateTime stop = day.add_days(1);
        for (const DayProgramme& item : programmes) stop = std::max(stop, item.block->end);
        pugi::xml_node scope = schedule.append_child("scope");
        scope.append_attribute("startTime") = local_time(service, day).c_str();
        scope.append_attribute("stopTime") = local_time(service, stop).c_str();
        for (const SpiBearer& bearer : service.bearers)
            scope.append_child("serviceScope").append_attribute("id") = bearer.id.c_str();
    }
    for (const DayProgramme& item : programmes) programme(schedule, service, item);
    return document_text(document);
}

}  // namespace

// program_links and logos stay empty here; a caller that wants them in the files sets them on the
// result.
SpiService spi_service(const Settings& settings, const StationTexts& station) {
    SpiService service;
    service.fqdn = settings.radiodns_fqdn.value_or("");
    service.service_id = settings.radiodns_service_id.value_or("");
    // A name made only of blanks counts as missing; a usable one is kept untrimmed.
    const auto or_name = [&](const std::optional<std::string>& name) {
        return name && !trim(*name).empty() ? *name : station.name;
    };
    service.short_name = or_name(settings.station_short_name);
    service.medium_name = or_name(settings.station_medium_name);
    service.long_name = station.name;
    service.description = station.tagline;
    // The place in the list is not the preference: the stream comes first but costs 100, so a
    // "dab:" bearer at 20 is still preferred.
    if (settings.stream_url && !settings.stream_url->empty())
        service.bearers.push_back({*settings.stream_url, kStreamCost, settings.stream_mime.value_or(kDefaultStreamMime),
                                   settings.stream_bitrate});
    for (const std::string& bearer : settings.radiodns_bearers.value_or(std::vector<std::string>{}))
        service.bearers.push_back({bearer, bearer_cost(bearer), std::nullopt, std::nullopt});
    service.language = settings.page_language_or_default();
    service.time_zone = station.timezone_name;
    return service;
}

// compact() begins with the date, so its first eight characters name the day: 20261214T000000
// gives 20261214_PI.xml.
std::string programme_information_path(const SpiService& service, const DateTime& day) {
    return std::string(SPI_FOLDER) + "/id/" + service.fqdn + "/" + service.service_id + "/" +
           compact(day).substr(0, 8) + "_PI.xml";
}

std::vector<SpiDocument> spi_documents(const SpiService& service, const std::vector<PublicProgramBlock>& blocks,
                                       const DateTime& monday, const DateTime& created) {
    std::vector<const PublicProgramBlock*> ordered;
    for (const PublicProgramBlock& block : blocks) ordered.push_back(&block);
    // The sort is stable so that blocks with the same start keep their given order, which decides
    // which of them keeps the minute's own shortId.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto* a, const auto* b) { return a->start < b->start; });
    std::vector<PublicProgramBlock> sorted;
    for (const auto* block : ordered) sorted.push_back(*block);
    // Numbered over all blocks rather than day by day, so that no shortId comes twice in the
    // week's files. ids[i] belongs to sorted[i].
    const std::vector<std::uint32_t> ids = programme_short_ids(sorted);

    std::vector<SpiDocument> documents{{SPI_SERVICE_FILE, service_information(service, created)}};
    const DateTime first = monday.date();
    // A day without programmes still gets its file. A block that starts outside the seven days is
    // written to none, though it took part in the numbering.
    for (int offset = 0; offset < 7; ++offset) {
        const DateTime day = first.add_days(offset);
        std::vector<DayProgramme> programmes;
        for (std::size_t i = 0; i < sorted.size(); ++i)
            if (sorted[i].start.same_date(day)) programmes.push_back({&sorted[i], ids[i]});
        documents.push_back({programme_information_path(service, day),
                             programme_information(service, day, programmes, created)});
    }
    return documents;
}

std::string spi_time(const DateTime& wall, int offset_seconds) {
    // The sign is taken off before dividing, so that hours and minutes both come out positive:
    // -12600 seconds is 210 minutes, written "-03:30". Zero is written "+00:00".
    const int minutes = (offset_seconds < 0 ? -offset_seconds : offset_seconds) / 60;
    return wall.iso() + (offset_seconds < 0 ? "-" : "+") + two_digits(minutes / 60) + ":" + two_digits(minutes % 60);
}

// A unit that is zero is left out, so 3605 gives "PT1H5S"; zero itself gives "PT0S", since "PT"
// needs a part after it. Hours are not folded into days: 90000 gives "PT25H".
std::string spi_duration(std::int64_t seconds) {
    std::string out = "PT";
    if (seconds >= 3600) out += std::to_string(seconds / 3600) + "H";
    if (seconds % 3600 >= 60) out += std::to_string(seconds % 3600 / 60) + "M";
    if (seconds % 60 != 0 || seconds == 0) out += std::to_string(seconds % 60) + "S";
    return out;
}

// An airing's address extends its program's, so a new start time gives a new address under the
// same group.
std::string programme_crid(const std::string& fqdn, const std::string& event_id, const DateTime& start) {
    return program_group_crid(fqdn, event_id) + "/" + compact(start);
}

std::string program_group_crid(const std::string& fqdn, const std::string& event_id) {
    return "crid://" + fqdn + "/" + percent_encoded(event_id);
}

namespace {

// The numbers taken so far, and for each taken one a step towards the next
// free number after it (path halving keeps the walks short: linear overall).
class FreeNumbers {
public:
    // False when the number was already taken; emplace() then leaves the existing step as it is.
    // The step after the last number, 16777215, wraps to 0.
    bool take(std::uint32_t id) { return next_.emplace(id, (id + 1) % SPI_SHORT_ID_RANGE).second; }
    // The first number from `id` on that is not taken, now taken.
    std::uint32_t take_from(std::uint32_t id) {
        // With 5, 6 and 7 taken, a request for 5 shortens its step from 6 to 7 and goes there; the
        // step from 7 leads to 8, which is free and is returned. The walk ends only when it meets
        // a free number, so at least one must remain.
        for (auto it = next_.find(id); it != next_.end(); it = next_.find(id)) {
            const auto after = next_.find(it->second);
            if (after != next_.end()) it->second = after->second;
            id = it->second;
        }
        take(id);
        return id;
    }

private:
    std::unordered_map<std::uint32_t, std::uint32_t> next_;
};

}  // namespace

std::vector<std::uint32_t> programme_short_ids(const std::vector<PublicProgramBlock>& blocks) {
    static const DateTime kEpoch = DateTime::of(2020, 1, 1);
    const auto minute_id = [](const DateTime& start) {
        const std::int64_t seconds = start.seconds_since(kEpoch);
        // Before the epoch the division must round down, not towards zero: -30 seconds gives -((30
        // + 59) / 60) = -1, so that minute stays apart from minute 0.
        const std::int64_t minutes = seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
        const std::int64_t range = SPI_SHORT_ID_RANGE;
        // The remainder of a negative number is negative or zero in C++, so the range is added
        // once: minute -1 becomes 16777215.
        return static_cast<std::uint32_t>(((minutes % range) + range) % range);
    };
    std::vector<std::uint32_t> ids(blocks.size());
    FreeNumbers numbers;
    std::vector<bool> first_in_minute(blocks.size(), false);
    // Every minute's own number is claimed before any replacement is handed out. With starts at
    // 06:00, 06:00 and 06:01 the numbers are n, n and n+1; the second block then takes n+2,
    // whereas a single pass would give it n+1, the third block's number.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        ids[i] = minute_id(blocks[i].start);
        first_in_minute[i] = numbers.take(ids[i]);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (!first_in_minute[i]) ids[i] = numbers.take_from(ids[i]);
    return ids;
}

// The first three bytes of the hash make 24 bits, which keeps the number in range: bytes 1, 2, 3
// give 66051. It depends on nothing but the id, so it is the same in every run without a stored
// table.
std::uint32_t program_group_short_id(const std::string& event_id) {
    const auto digest = sha1(event_id);
    return (static_cast<std::uint32_t>(digest[0]) << 16) | (static_cast<std::uint32_t>(digest[1]) << 8) | digest[2];
}

// Cutting comes last, so that dropped characters do not count towards the limit.
std::string spi_text(std::string_view text, std::size_t limit) {
    std::string clean;
    for (const char c : sanitize_utf8(text)) {
        // Where char is signed, the bytes of a multi-byte character are negative and would fall
        // below 0x20; as unsigned they are 0x80 or more and pass.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        clean += c;
    }
    return std::string(first_characters(clean, limit));
}

}  // namespace tallomar
