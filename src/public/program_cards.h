// What a publication shows of each program besides its blocks (hosts,
// links, picture, its own calendar) and of the station (its address, live
// stream and logo), with the picture files to write into the export folder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "public/public_calendar_config.h"
#include "source/config.h"
#include "util/file_io.h"

namespace tallomar {

// The folder of the programs' own calendars, programs/{slug}.ics.
inline constexpr const char* PROGRAM_FEEDS_FOLDER = "programs";
// The name the station's logo is published under, images/_logo.{ext}: no
// program's slug starts with "_".
inline constexpr const char* LOGO_SLUG = "_logo";

struct PublishedCard {
    std::string slug;
    std::string hosts;
    std::string url;
    std::string listen_again_url;
    // Relative to the page ("images/{slug}.png"); "" without a picture.
    std::string image;
    std::string small_image;
    // "programs/{slug}.ics".
    std::string feed;
};

struct StationLinks {
    // "" when not set or not an http(s) address.
    std::string site_url;
    std::string stream_url;
    // Relative to the page; "" without a logo.
    std::string logo;
    std::string small_logo;
};

// A picture file as read for a publication: its bytes, or why it could not
// be read; by source path.
struct PictureFile {
    std::string bytes;
    std::string problem;
};
using PictureFiles = std::map<std::string, PictureFile>;

// The pictures of the enabled entries and the station's logo, each read once
// (read_picture_file); a file that cannot be read gives its problem.
PictureFiles read_picture_files(const PublicCalendarConfig& selection, const Settings& settings);

struct PublishedCards {
    // By event id, for every program published.
    std::map<std::string, PublishedCard> programs;
    StationLinks station;
    // Paths relative to the export folder ("images/x.png") and their bytes.
    std::vector<FileContent> pictures;
    // One line for each picture or address that is not used as it stands.
    std::vector<std::string> warnings;

    const PublishedCard* find(const std::string& event_id) const;
    // `relative` (a page's address of a published file) as an absolute one
    // below site_url, or as it is without site_url.
    std::string address(const std::string& relative) const;
};

// The cards of the programs `event_ids` (each once), from the selection's
// entries and the settings, the pictures' bytes from `files`.  A picture
// that could not be read or is not a picture leaves its program without
// picture, and a source changed since it was chosen is published as it is
// now, each with a warning; an address of the settings that is not http(s)
// is not used and said so.  Never throws for a picture.
PublishedCards published_cards(const PublicCalendarConfig& selection, const std::vector<std::string>& event_ids,
                               const Settings& settings, const PictureFiles& files);

// Whether any card or the station has a text, a link or a picture to show.
bool has_card_details(const PublishedCards& cards);

}  // namespace tallomar
