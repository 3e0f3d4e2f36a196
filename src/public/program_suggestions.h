// Which scheduler events the Public Calendar tab suggests as public programs.
#pragma once

#include <set>
#include <string>

#include "public/public_calendar_config.h"
#include "source/models.h"

namespace tallomar {

// The suggested events: every event with a chain of hourly starts on one day
// (at least 2 and fewer than 18 run times at one minute past the hour, as
// :00, :05 or :30, each 50 to 70 minutes after the one before), plus the
// enabled entries of the selection.
// Run times are grouped by their event's id; those without one are passed over.
std::set<std::string> _detect_program_candidates(const RunTimeList& runtimes, const PublicCalendarConfig& config);

}  // namespace tallomar
