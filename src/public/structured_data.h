// The page's structured data for search engines: a JSON-LD block describing
// the station (schema.org RadioStation and its BroadcastService) and its
// programmes as an ItemList of RadioSeries, without single airings.
#pragma once

#include <string>
#include <vector>

#include "public/program_cards.h"
#include "public/website_page.h"

namespace tallomar {

// The JSON text (one line, every "<", ">", "&" and "'" as a \u escape so
// that it cannot end its script element): the station with its name, logo and url (the site's
// address) where set, its broadcast service in the station's time zone, and
// one RadioSeries per program of `programs` (each event once, in the order
// of its first entry) with name, description, image and url where set.
// Pictures are absolute addresses with site_url, relative ones otherwise.
std::string structured_data_json(const StationTexts& station, const std::vector<ProgramEntry>& programs,
                                 const PublishedCards& cards);

}  // namespace tallomar
