// schedule.ics: the week's program blocks as an iCalendar file (RFC 5545) for
// listeners' calendar apps, one event per block, times in the station's zone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "public/program_cards.h"
#include "public/public_calendar_engine.h"
#include "util/date_time.h"

namespace tallomar {

inline constexpr const char* CALENDAR_FEED_FILE = "schedule.ics";
inline constexpr const char* CALENDAR_FEED_PRODUCT = "-//Tallomar//Public Calendar//EN";

// What the feed carries besides the blocks.
struct CalendarFeedHeader {
    std::string station_name;
    // IANA zone name of the blocks' wall-clock times.
    std::string timezone_name;
    // That zone's VTIMEZONE component, CR LF lines (vtimezone_component).
    std::string vtimezone;
    // When the feed is made, in UTC: every event's DTSTAMP.
    DateTime stamp_utc;
};

// The whole file: a VCALENDAR with the zone and one VEVENT per block, in the
// order given.  Every line ends in CR LF and is folded at 75 octets.  With
// `cards`, an event of a program with hosts starts its DESCRIPTION with
// "Hosts: {hosts}", one with a page has its URL, and one with a picture its
// IMAGE (RFC 7986), only as an absolute address (with site_url).
std::string build_calendar_feed(const CalendarFeedHeader& header, const std::vector<PublicProgramBlock>& blocks,
                                const PublishedCards* cards = nullptr);

// The calendar of each program of `cards` that has blocks: the blocks of its
// event alone, with the same zone, UIDs and details as build_calendar_feed
// gives them, named "{station} – {program}"; under the card's feed name
// (programs/{slug}.ics), in the order of the programs' first blocks.
std::vector<FileContent> build_program_feeds(const CalendarFeedHeader& header,
                                             const std::vector<PublicProgramBlock>& blocks,
                                             const PublishedCards& cards);

// A TEXT value: "\" ";" "," escaped with a backslash, each line break (CR LF,
// CR or LF) as "\n"; other control characters but the tab, which the format
// does not allow, are left out.
std::string ical_text(std::string_view text);

// One content line, folded so that no line holds more than 75 octets (a
// continuation starts with a space), never inside a UTF-8 character, each
// line ended by CR LF.
std::string ical_content_line(std::string_view line);

// The same event at the same start keeps its UID from one publication to the
// next, so a subscribed calendar updates it instead of adding a copy:
// "{event id}-{YYYYMMDDTHHMMSS}@{station}.tallomar", the event id with every
// byte but ASCII letters, digits and "-.~" as _XX, the station as its ASCII
// letters and digits in lower case, runs of anything else as one "-"
// ("station" when nothing is left).  A second, third... block of the same
// event and start gets "-2", "-3"... after its start.
std::string ical_event_uid(const std::string& event_id, const DateTime& start, const std::string& station_name,
                           int occurrence = 1);

}  // namespace tallomar
