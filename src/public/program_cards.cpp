/*
 * Gathers what is published about each program and the station, and turns picture trouble into
 * warnings instead of failures. read_picture_files runs first and loads the source files into a
 * map, keeping either bytes or a problem for each. published_cards then builds one card per event
 * id from that map and the selection, without reading the pictures again, and collects the output
 * files and warnings in the same PublishedCards. Pages can afterwards look up cards, make
 * addresses absolute and ask whether there is anything to show.
 */
#include "public/program_cards.h"


#include "public/program_pictures.h"
#include "public/program_slugs.h"
#include "util/errors.h"
#include "util/text.h"

namespace tallomar {
namespace {

struct PictureNames {
    std::string image;
    std::string small_image;
};

// The picture's two files added to `pictures`; nothing (and a warning) when
// it cannot be published.
PictureNames add_picture(const PictureChoice& choice, const std::string& slug, const std::string& owner,
                         const PictureFiles& files, PublishedCards& cards) {
    if (choice.empty()) return {};
    // Each failure leaves through here, so it adds one warning and returns empty names, which the
    // card then shows as having no picture.
    const auto without = [&](const std::string& problem) {
        cards.warnings.push_back(one_line("Warning: " + problem + "; " + owner + " is published without picture"));
        return PictureNames{};
    };
    // A source is missing from the map when read_picture_files did not visit it, for example
    // because its entry is not enabled.
    const auto file = files.find(choice.source);
    if (file == files.end()) return without(choice.source + ": the picture was not read");
    if (!file->second.problem.empty()) return without(file->second.problem);
    const std::string& bytes = file->second.bytes;
    try {
        // This call comes before anything is added to `cards`: if it throws, neither file of the
        // pair is left behind and no "has changed" warning appears beside the failure.
        PublishedPicture published = published_picture(choice.source, bytes, slug);
        // A choice without a stored hash skips the comparison.
        if (!choice.sha256.empty() && sha256_hex(bytes) != choice.sha256)
            cards.warnings.push_back(one_line("Warning: " + choice.source + ": the picture of " + owner +
                                              " has changed since it was chosen; published as it is now"));
        // Only the bytes are moved out; the names are still needed for the return value below.
        cards.pictures.push_back({published.name, std::move(published.bytes)});
        cards.pictures.push_back({published.small_name, std::move(published.small_bytes)});
        return {published.name, published.small_name};
    } catch (const Error& error) {
        return without(error.what());
    }
}

// An unset or empty setting gives "" silently, since leaving it out is allowed. A warning is added
// only for a value that, once trimmed, is not a web address.
std::string web_address_or_none(const std::optional<std::string>& value, const char* key,
                                std::vector<std::string>& warnings) {
    if (!value || value->empty()) return {};
    const std::string address = trim(*value);
    if (is_web_address(address)) return address;
    warnings.push_back(std::string("Warning: settings: ") + key +
                       " is not an http:// or https:// address and is not used");
    return {};
}

void read_once(const PictureChoice& choice, PictureFiles& files) {
    if (choice.empty() || files.count(choice.source)) return;
    // The map entry is created before reading, so a failed read is remembered too: programs
    // sharing a bad file do not try it again.
    PictureFile& file = files[choice.source];
    try {
        file.bytes = read_picture_file(choice.source);
    } catch (const Error& error) {
        file.problem = error.what();
    }
}

}  // namespace

// The pointer leads into `programs` and is valid only while that entry exists; nullptr means the
// id has no card.
const PublishedCard* PublishedCards::find(const std::string& event_id) const {
    const auto it = programs.find(event_id);
    return it != programs.end() ? &it->second : nullptr;
}

// Puts exactly one "/" at the join when site_url ends with one or none. An empty `relative` stays
// empty, so a missing picture does not turn into the site's own address.
std::string PublishedCards::address(const std::string& relative) const {
    if (station.site_url.empty() || relative.empty()) return relative;
    const std::string& site = station.site_url;
    return site.back() == '/' ? site + relative : site + "/" + relative;
}

PictureFiles read_picture_files(const PublicCalendarConfig& selection, const Settings& settings) {
    PictureFiles files;
    if (settings.logo) read_once(*settings.logo, files);
    for (const PublicCalendarEntry& entry : selection.entries.values())
        if (entry.enabled) read_once(entry.card.image, files);
    return files;
}

PublishedCards published_cards(const PublicCalendarConfig& selection, const std::vector<std::string>& event_ids,
                               const Settings& settings, const PictureFiles& files) {
    PublishedCards cards;
    cards.station.site_url = web_address_or_none(settings.site_url, "site_url", cards.warnings);
    cards.station.stream_url = web_address_or_none(settings.stream_url, "stream_url", cards.warnings);
    if (settings.logo) {
        const PictureNames logo = add_picture(*settings.logo, LOGO_SLUG, "the station", files, cards);
        cards.station.logo = logo.image;
        cards.station.small_logo = logo.small_image;
    }
    for (const std::string& id : event_ids) {
        // A repeated id would otherwise add its pictures and warnings a second time.
        if (cards.programs.count(id)) continue;
        PublishedCard card;
        card.slug = program_slug(id);
        card.feed = std::string(PROGRAM_FEEDS_FOLDER) + "/" + card.slug + ".ics";
        // An id without an entry still gets a card, holding just its slug and feed.
        if (const PublicCalendarEntry* entry = selection.get_entry(id)) {
            card.hosts = entry->card.hosts;
            card.url = is_web_address(entry->card.url) ? entry->card.url : "";
            card.listen_again_url = is_web_address(entry->card.listen_again_url) ? entry->card.listen_again_url : "";
            const PictureNames picture =
                add_picture(entry->card.image, card.slug, "\"" + entry->public_name + "\"", files, cards);
            card.image = picture.image;
            card.small_image = picture.small_image;
        }
        cards.programs.emplace(id, std::move(card));
    }
    return cards;
}

// Slug and feed are not counted, because each card has them. The small pictures need no test, as
// add_picture sets both names or neither.
bool has_card_details(const PublishedCards& cards) {
    if (!cards.station.site_url.empty() || !cards.station.stream_url.empty() || !cards.station.logo.empty())
        return true;
    for (const auto& [id, card] : cards.programs)
        if (!card.hosts.empty() || !card.url.empty() || !card.listen_again_url.empty() || !card.image.empty())
            return true;
    return false;
}

}  // namespace tallomar
