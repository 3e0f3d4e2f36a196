// The computer's zone, known zone names and zones that keep the same clock.
#include "util/time_zones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tallomar {
namespace {

TEST(TimeZones, KnownNamesAreTheDatabasesZones) {
    struct Case {
        std::string name;
        bool known;
    };
    const Case cases[] = {
        {"Europe/Sofia", true},         {"America/New_York", true}, {"Asia/Kolkata", true},
        {"Etc/UTC", true},              {"UTC", true},              {"Europe/Kiev", true},
        {"Mars/Olympus_Mons", false},   {"europe/nowhere", false},  {"", false},
        {"Etc/Unknown", false},         {"GMT+05:00", false},       {"Europe/Sofia ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_known_time_zone(c.name), c.known) << c.name;
}

// The list a station's zone is chosen from: every zone once, by its
// canonical name, each one a known zone.
TEST(TimeZones, CanonicalNamesListEachZoneOnce) {
    const std::vector<std::string> names = canonical_time_zones();
    ASSERT_GT(names.size(), 300u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (const char* listed : {"Europe/Sofia", "America/New_York", "Australia/Lord_Howe", "Etc/GMT"})
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), listed)) << listed;
    // Aliases are not listed apart from their zone.
    for (const char* alias : {"US/Eastern", "Europe/Belfast", "Mars/Olympus_Mons"})
        EXPECT_FALSE(std::binary_search(names.begin(), names.end(), alias)) << alias;
    for (const std::string& name : names) EXPECT_TRUE(is_known_time_zone(name)) << name;
}

TEST(TimeZones, SameClockComparesTheOffsetsOfTheWholeSpan) {
    struct Case {
        const char* zone;
        const char* other;
        DateTime from;
        DateTime to;
        bool same;
    };
    const Case cases[] = {
        {"Europe/Sofia", "Europe/Sofia", DateTime::of(2025, 3, 24), DateTime::of(2025, 3, 30, 23, 59, 59), true},
        // Another name of the same clock.
        {"Europe/Kiev", "Europe/Kyiv", DateTime::of(2025, 3, 24), DateTime::of(2025, 3, 30, 23, 59, 59), true},
        {"Europe/Sofia", "Europe/London", DateTime::of(2025, 1, 6), DateTime::of(2025, 1, 12, 23, 59, 59), false},
        // Two hours apart all year.
        {"Europe/Sofia", "Europe/Helsinki", DateTime::of(2025, 1, 6), DateTime::of(2025, 1, 12, 23, 59, 59), true},
        // One changes to summer time in the week, the other does not:
        // London on 30 March, New York already on 9 March.
        {"Europe/London", "Etc/UTC", DateTime::of(2025, 3, 24), DateTime::of(2025, 3, 30, 23, 59, 59), false},
        {"Europe/London", "Etc/UTC", DateTime::of(2025, 3, 17), DateTime::of(2025, 3, 23, 23, 59, 59), true},
        {"America/New_York", "America/Toronto", DateTime::of(2025, 3, 3), DateTime::of(2025, 3, 9, 23, 59, 59),
         true},
        {"America/New_York", "America/Havana", DateTime::of(2025, 3, 3), DateTime::of(2025, 3, 9, 23, 59, 59),
         false},
        // The same clock up to the span's last hour: the change at its end counts.
        {"Europe/London", "Etc/UTC", DateTime::of(2025, 3, 30), DateTime::of(2025, 3, 30, 2, 0, 0), false},
        {"Europe/London", "Etc/UTC", DateTime::of(2025, 3, 30), DateTime::of(2025, 3, 30, 0, 59, 59), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_clock(c.zone, c.other, c.from, c.to), c.same) << c.zone << " / " << c.other << " from "
                                                                      << c.from.iso();
}

#ifndef _WIN32
// The zone ICU reads from TZ, under its canonical name.
TEST(TimeZones, TheComputersZoneIsReadAsAnIanaName) {
    const char* saved = std::getenv("TZ");
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    struct Case {
        const char* tz;
        std::optional<std::string> zone;
    };
    const Case cases[] = {
        {"America/New_York", "America/New_York"},
        {"Europe/London", "Europe/London"},
        {"Asia/Kolkata", "Asia/Calcutta"},
        {"US/Eastern", "America/New_York"},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        EXPECT_EQ(detect_host_time_zone(), c.zone) << c.tz;
    }
    if (before) setenv("TZ", before->c_str(), 1);
    else unsetenv("TZ");
}
#endif

}  // namespace
}  // namespace tallomar
