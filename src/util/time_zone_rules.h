// A time zone's rules as iCalendar text, from ICU's time-zone data.
#pragma once

#include <string>

#include "util/date_time.h"

namespace tallomar {

// The iCalendar (RFC 5545) VTIMEZONE component of the IANA zone `zone_name`
// with the rules in force around the wall-clock time `around` (the standard
// and daylight-saving rules of that year, as yearly rules where the zone has
// them): lines from "BEGIN:VTIMEZONE" to "END:VTIMEZONE", each ended by CR LF.
// Throws ConfigurationError "Unknown time zone: {zone_name}" for a name that
// ICU does not know.
std::string vtimezone_component(const std::string& zone_name, const DateTime& around);

}  // namespace tallomar
