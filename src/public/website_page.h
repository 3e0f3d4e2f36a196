// The public page, index.html: one self-contained document with the station's
// texts, the week label and the week's program entries.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "public/page_texts.h"
#include "public/program_cards.h"
#include "util/date_time.h"

namespace tallomar {

// One card of the page.  Date-times are "YYYY-MM-DDTHH:MM:SS", times "HH:MM"
// (an end at the following midnight is "24:00"), day an English day name.
struct ProgramEntry {
    std::string event_id;
    std::string title;
    std::string description;
    std::string color;
    std::string start;
    std::string end;
    std::string day;
    std::string start_time;
    std::string end_time;
    bool operator==(const ProgramEntry&) const = default;
};

// The fields of an entry under their names in the page's data, in its order.
std::array<std::pair<const char*, const std::string*>, 9> program_entry_fields(const ProgramEntry& entry);

// The station as the page, the feeds and the preview name it.
struct StationTexts {
    std::string name;
    std::string tagline;
    // The IANA time zone the page's live marks and the feeds use.
    std::string timezone_name;
    // The page's heading in place of its language's ("" for that one); a
    // page with a heading of its own has no word above it, and the tagline as
    // its description for search engines.
    std::string heading = "";
    // The clock of the pages' times: "24h" or "12h".
    std::string time_format = "24h";
};

// The week a page covers: from `monday` 00:00 for seven days, named by
// `label` (the texts' week label of that Monday).
struct PageWeek {
    DateTime monday;
    std::string label;
};

// The complete page text, with "\n" line breaks: the week's entries under the
// heading `week_label` ("No programs selected" without entries), in the
// language of `texts`, each program's details (hosts, picture, links and its
// own calendar, programs/{slug}.ics) from `cards` (a program missing there
// has its calendar alone), the station's structured data and its live
// stream.  With a `radioepg_href`, the head links the station's RadioDNS
// service information there (<link rel="radioepg">).
std::string build_page(const StationTexts& station, const std::vector<ProgramEntry>& programs,
                       const std::string& week_label, const PageWeek& week, const PageTexts& texts,
                       const PublishedCards& cards = PublishedCards{}, const std::string& radioepg_href = "");

// The text of now.html, the small page of the program on air and the next
// one for a frame on the station's own site, with "\n" line breaks.  The
// program's small picture, its hosts and a "Listen live" link come with
// the cards when any card or the station has details (has_card_details);
// without, the page is as it was before programs had them.
std::string build_now_page(const StationTexts& station, const std::vector<ProgramEntry>& programs,
                           const PageTexts& texts, const PublishedCards& cards = PublishedCards{});

}  // namespace tallomar
