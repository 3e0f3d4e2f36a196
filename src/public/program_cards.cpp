#include "public/program_cards.h"

#include <ostream>
#include <set>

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
                         std::vector<FileContent>& pictures, std::ostream& warnings) {
    if (choice.empty()) return {};
    try {
        const std::string bytes = read_picture_file(choice.source);
        if (!choice.sha256.empty() && sha256_hex(bytes) != choice.sha256)
            warnings << one_line("Warning: " + choice.source + ": the picture of " + owner +
                                 " has changed since it was chosen; published as it is now")
                     << "\n";
        PublishedPicture published = published_picture(choice.source, bytes, slug);
        pictures.push_back({published.name, std::move(published.bytes)});
        pictures.push_back({published.small_name, std::move(published.small_bytes)});
        return {published.name, published.small_name};
    } catch (const Error& error) {
        warnings << one_line("Warning: " + std::string(error.what()) + "; " + owner + " is published without picture")
                 << "\n";
        return {};
    }
}

std::string web_address_or_none(const std::optional<std::string>& value, const char* key, std::ostream& warnings) {
    if (!value || value->empty()) return {};
    const std::string address = trim(*value);
    if (is_web_address(address)) return address;
    warnings << "Warning: " << key << " is not an http:// or https:// address and is not used\n";
    return {};
}

}  // namespace

const PublishedCard* PublishedCards::find(const std::string& event_id) const {
    const auto it = programs.find(event_id);
    return it != programs.end() ? &it->second : nullptr;
}

std::string PublishedCards::address(const std::string& relative) const {
    if (station.site_url.empty() || relative.empty()) return relative;
    const std::string& site = station.site_url;
    return site.back() == '/' ? site + relative : site + "/" + relative;
}

PublishedCards published_cards(const PublicCalendarConfig& selection, const std::vector<std::string>& event_ids,
                               const Settings& settings, std::ostream& warnings) {
    PublishedCards cards;
    cards.station.site_url = web_address_or_none(settings.site_url, "site_url", warnings);
    cards.station.stream_url = web_address_or_none(settings.stream_url, "stream_url", warnings);
    if (settings.logo) {
        const PictureNames logo = add_picture(*settings.logo, LOGO_SLUG, "the station", cards.pictures, warnings);
        cards.station.logo = logo.image;
        cards.station.small_logo = logo.small_image;
    }
    for (const std::string& id : event_ids) {
        if (cards.programs.count(id)) continue;
        PublishedCard card;
        card.slug = program_slug(id);
        card.feed = std::string(PROGRAM_FEEDS_FOLDER) + "/" + card.slug + ".ics";
        if (const PublicCalendarEntry* entry = selection.get_entry(id)) {
            card.hosts = entry->card.hosts;
            card.url = is_web_address(entry->card.url) ? entry->card.url : "";
            card.listen_again_url = is_web_address(entry->card.listen_again_url) ? entry->card.listen_again_url : "";
            const PictureNames picture = add_picture(entry->card.image, card.slug,
                                                     "\"" + entry->public_name + "\"", cards.pictures, warnings);
            card.image = picture.image;
            card.small_image = picture.small_image;
        }
        cards.programs.emplace(id, std::move(card));
    }
    return cards;
}

bool has_card_details(const PublishedCards& cards) {
    if (!cards.station.site_url.empty() || !cards.station.stream_url.empty() || !cards.station.logo.empty())
        return true;
    for (const auto& [id, card] : cards.programs)
        if (!card.hosts.empty() || !card.url.empty() || !card.listen_again_url.empty() || !card.image.empty())
            return true;
    return false;
}

}  // namespace tallomar
