#include "util/time_zone_rules.h"

#include <memory>

#include <unicode/unistr.h>
#include <unicode/vtzone.h>

#include "util/errors.h"

namespace tallomar {

std::string vtimezone_component(const std::string& zone_name, const DateTime& around) {
    const icu::UnicodeString id = icu::UnicodeString::fromUTF8(zone_name);
    std::unique_ptr<icu::VTimeZone> zone(icu::VTimeZone::createVTimeZoneByID(id));
    // ICU answers an unknown name with the rules of "Etc/Unknown" (UTC) under that
    // name: refused here, as a feed would otherwise show the programs hours off.
    const std::string id_line = "TZID:" + zone_name + "\r\n";
    // Milliseconds since 1970 with the wall clock read as UTC: hours off at
    // most, which does not change the rules of the year.
    const double at = static_cast<double>(around.seconds_since(DateTime::of(1970, 1, 1))) * 1000.0;
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    if (zone) zone->writeSimple(at, text, status);
    std::string component;
    if (zone && U_SUCCESS(status)) text.toUTF8String(component);
    if (component.find(id_line) == std::string::npos || component.find("TZID:Etc/Unknown\r\n") != std::string::npos)
        throw ConfigurationError("Unknown time zone: " + zone_name);
    return component;
}

}  // namespace tallomar
