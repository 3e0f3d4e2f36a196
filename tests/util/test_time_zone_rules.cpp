// VTIMEZONE components from ICU's rules.
#include "util/time_zone_rules.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "util/errors.h"

namespace tallomar {
namespace {

// The component without ICU's own X- lines (they name its data version).
std::string without_extensions(const std::string& component) {
    // The match runs from "X-" to the next CR LF and takes that line end with it, so a dropped
    // line leaves no blank line behind.
    return std::regex_replace(component, std::regex("X-[^\r]*\r\n"), "");
}

TEST(TimeZoneRules, SofiaHasItsYearlyChangesInTheLastSundaysOfMarchAndOctober) {
    // Each DTSTART is local time under the offset before the change: 03:00 at +02 becomes 04:00 at
    // +03 on 28 March 2027. The start date, 22 March, still has standard time, so that block
    // begins at the change already past, 25 October 2026.
    EXPECT_EQ(without_extensions(vtimezone_component("Europe/Sofia", DateTime::of(2027, 3, 22))),
              "BEGIN:VTIMEZONE\r\n"
              "TZID:Europe/Sofia\r\n"
              "BEGIN:DAYLIGHT\r\n"
              "TZOFFSETTO:+030000\r\n"
              "TZOFFSETFROM:+020000\r\n"
              "TZNAME:(DST)\r\n"
              "DTSTART:20270328T030000\r\n"
              "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
              "END:DAYLIGHT\r\n"
              "BEGIN:STANDARD\r\n"
              "TZOFFSETTO:+020000\r\n"
              "TZOFFSETFROM:+030000\r\n"
              "TZNAME:(STD)\r\n"
              "DTSTART:20261025T040000\r\n"
              "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
              "END:STANDARD\r\n"
              "END:VTIMEZONE\r\n");
}

TEST(TimeZoneRules, AZoneWithoutDaylightSavingHasItsStandardTimeAlone) {
    // ICU's X- lines stay in here, so the checks look at pieces of the component and not at the
    // whole.
    const std::string tokyo = vtimezone_component("Asia/Tokyo", DateTime::of(2025, 1, 6));
    EXPECT_TRUE(tokyo.starts_with("BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\n")) << tokyo;
    EXPECT_NE(tokyo.find("TZOFFSETTO:+090000\r\n"), std::string::npos) << tokyo;
    EXPECT_EQ(tokyo.find("DAYLIGHT"), std::string::npos) << tokyo;
    EXPECT_TRUE(tokyo.ends_with("END:VTIMEZONE\r\n"));
}

TEST(TimeZoneRules, UnknownZoneNamesAreRefused) {
    // ICU gives the name Etc/Unknown to its fallback zone, so it must be refused like a misspelt
    // name.
    for (const char* name : {"Europe/Sofiа" /* Cyrillic a */, "Nowhere/Else", "Etc/Unknown", ""}) {
        try {
            vtimezone_component(name, DateTime::of(2025, 1, 6));
            // Reached only when nothing was thrown; the failure is not fatal, so the remaining
            // names are still tried.
            ADD_FAILURE() << name << ": no error";
        } catch (const ConfigurationError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Unknown time zone: ") + name);
        }
    }
}

}  // namespace
}  // namespace tallomar
