/*
 * Answers questions about time zones from ICU's data: the host's zone, whether a name is known,
 * the canonical names, offsets from UTC and whether two zones agree. A DateTime becomes
 * milliseconds in wall_millis, and offset_at reads that number either as the zone's wall clock or
 * as a true instant, as its flag says. The offset functions and same_clock do not check their
 * names, so a caller passes names that is_known_time_zone accepts. No state is kept between calls.
 */
#include "util/time_zones.h"

#include <algorithm>
#include <memory>

#include <unicode/basictz.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>

namespace tallomar {
namespace {

constexpr double kMillisPerHour = 3600.0 * 1000.0;

// The caller owns the zone. ICU answers an unknown name with a zone at offset 0 rather than null,
// so a misspelt name reads as UTC.
std::unique_ptr<icu::TimeZone> zone_of(const std::string& zone_name) {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone_name)));
}

// Milliseconds since 1970 of a wall-clock time read as UTC.
double wall_millis(const DateTime& t) {
    return static_cast<double>(t.seconds_since(DateTime::of(1970, 1, 1))) * 1000.0;
}

// The zone's offset from UTC at an instant (`local`: the wall-clock time in
// the zone), in milliseconds.
std::int32_t offset_at(const icu::TimeZone& zone, double millis, bool local) {
    std::int32_t raw = 0;
    std::int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(millis, local, raw, daylight, status);
    // A failed lookup counts as UTC, the same value as a true offset of 0.
    return U_SUCCESS(status) ? raw + daylight : 0;
}

}  // namespace

std::optional<std::string> detect_host_time_zone() {
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (!host) return std::nullopt;
    icu::UnicodeString id;
    host->getID(id);
    icu::UnicodeString canonical;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(id, canonical, status);
    if (U_FAILURE(status) || canonical.isEmpty() || canonical == icu::UnicodeString(u"Etc/Unknown"))
        return std::nullopt;
    std::string name;
    canonical.toUTF8String(name);
    return name;
}

bool is_known_time_zone(const std::string& zone_name) {
    // A zone of the time-zone database; not ICU's own "GMT+05:00" forms,
    // which a browser does not take.
    icu::UnicodeString canonical;
    UBool system = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8(zone_name), canonical, system, status);
    // An alias passes too: "US/Eastern" is known here although canonical_time_zones lists only
    // "America/New_York".
    return U_SUCCESS(status) && system && canonical != icu::UnicodeString(u"Etc/Unknown");
}

std::vector<std::string> canonical_time_zones() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> ids(
        icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL, nullptr, nullptr, status));
    std::vector<std::string> names;
    // A failure gives an empty list, not an exception; one in the middle of the loop below keeps
    // the names read so far.
    if (U_FAILURE(status) || !ids) return names;
    // The enumeration owns the string behind `id` and reuses it at the next call, so each name is
    // copied out first.
    while (const icu::UnicodeString* id = ids->snext(status)) {
        if (U_FAILURE(status)) break;
        std::string name;
        id->toUTF8String(name);
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool same_clock(const std::string& zone, const std::string& other, const DateTime& from, const DateTime& to) {
    const std::unique_ptr<icu::TimeZone> first = zone_of(zone);
    const std::unique_ptr<icu::TimeZone> second = zone_of(other);
    // Both ends are wall-clock times of `other`, so its offset is taken off to get the instant:
    // 00:00 at +2 hours is 22:00 UTC the day before.
    const double start = wall_millis(from) - offset_at(*second, wall_millis(from), true);
    const double end = wall_millis(to) - offset_at(*second, wall_millis(to), true);
    const auto differ_at = [&](double at) { return offset_at(*first, at, false) != offset_at(*second, at, false); };
    // A span of 90 minutes is checked here at 0 and 60 minutes; the check after the loop adds its
    // end.
    for (double at = start; at <= end; at += kMillisPerHour)
        if (differ_at(at)) return false;
    if (differ_at(end)) return false;
    // A change of offset between two whole hours.
    for (const icu::TimeZone* each : {first.get(), second.get()}) {
        // getNextTransition belongs to BasicTimeZone, not to TimeZone, hence the cast.
        const auto* rules = dynamic_cast<const icu::BasicTimeZone*>(each);
        if (!rules) continue;
        icu::TimeZoneTransition transition;
        // If one zone changes at 00:30 and the other at 00:45, both whole hours agree and only
        // this loop sees the difference. `false` leaves out a change at `at` itself, so every step
        // moves on.
        for (double at = start; rules->getNextTransition(at, false, transition) && transition.getTime() <= end;
             at = transition.getTime())
            if (differ_at(transition.getTime())) return false;
    }
    return true;
}

int utc_offset_seconds(const std::string& zone_name, const DateTime& wall) {
    return offset_at(*zone_of(zone_name), wall_millis(wall), true) / 1000;
}

int utc_offset_seconds_at_utc(const std::string& zone_name, const DateTime& utc) {
    // Sofia on 2025-03-30 at 02:00 shows the difference: as UTC it is past the change at 01:00 UTC
    // and gives 10800, as wall clock it is still before it and gives 7200.
    return offset_at(*zone_of(zone_name), wall_millis(utc), false) / 1000;
}

}  // namespace tallomar
