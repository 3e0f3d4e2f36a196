// programs.json: the week's program entries with the station's texts, for
// station apps and widgets.
#pragma once

#include <string>
#include <vector>

#include "public/program_cards.h"
#include "public/website_page.h"
#include "util/date_time.h"

namespace tallomar {

inline constexpr const char* PROGRAMS_FEED_FILE = "programs.json";

// What the file carries besides the entries.
struct ProgramsFeedHeader {
    std::string station_name;
    std::string station_tagline;
    std::string timezone_name;
    // The page's week label.
    std::string week_label;
    // Monday and Sunday of the week published.
    DateTime week_start;
    DateTime week_end;
};

// {"station", "tagline", "timezone", "week": {"label", "start", "end"},
// "programs": [the entries with the page's fields in the page's order]}: UTF-8
// with non-ASCII characters as they are, indented by two spaces, "\n" line
// breaks and a final one.  With `cards`, an entry whose program has them
// also carries "hosts", "image" (the page's relative address, absolute with
// site_url), "url" and "listen_again_url", and the station its "site_url",
// "stream_url" and "logo" after "timezone", each only when set.  Throws
// FileError naming `file` when a text is not valid UTF-8.
std::string build_programs_feed(const ProgramsFeedHeader& header, const std::vector<ProgramEntry>& programs,
                                const std::string& file, const PublishedCards* cards = nullptr);

}  // namespace tallomar
