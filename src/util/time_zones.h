// The computer's own time zone, and what ICU's time-zone data says of a zone
// name: whether it is known, and whether two zones keep the same clock.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/date_time.h"

namespace tallomar {

// The zone a station takes when neither its settings nor the computer name one.
inline constexpr const char* FALLBACK_TIME_ZONE = "Europe/Sofia";

// The computer's own time zone as ICU's canonical IANA name ("America/New_York"):
// from TZ or /etc/localtime, on Windows from the Windows zone setting mapped to
// its IANA name.  Nothing when ICU cannot tell (no name, "Etc/Unknown", or a
// name that is no IANA zone).
std::optional<std::string> detect_host_time_zone();

// How a caller learns the computer's zone; tests put a fixed answer in.
using HostTimeZone = std::function<std::optional<std::string>()>;

// Whether ICU knows `zone_name` as the name of a time zone.
bool is_known_time_zone(const std::string& zone_name);

// ICU's canonical zone names ("Africa/Abidjan" … "Pacific/Wallis", with the
// "Etc/" ones), sorted: one name per zone, no aliases.
std::vector<std::string> canonical_time_zones();

// Whether the known zones `zone` and `other` have the same UTC offset at every
// instant whose wall-clock time in `other` lies from `from` to `to`: checked
// at every whole hour of that span and at every change of either zone's
// offset in it.
bool same_clock(const std::string& zone, const std::string& other, const DateTime& from, const DateTime& to);

// The known zone's offset from UTC in seconds (east positive) at the
// wall-clock time `wall` of the zone; at the instant `utc` (a UTC time).
int utc_offset_seconds(const std::string& zone_name, const DateTime& wall);
int utc_offset_seconds_at_utc(const std::string& zone_name, const DateTime& utc);

}  // namespace tallomar
