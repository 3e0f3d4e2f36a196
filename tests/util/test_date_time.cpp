/*
 * Pins down DateTime's calendar rules and text forms with fixed values, from the first day of year
 * 1 to the last second of 9999.
 */
#include "util/date_time.h"

#include <gtest/gtest.h>

namespace tallomar {
namespace {

TEST(DateTime, FromFieldsRejectsDatesThatDoNotExist) {
    EXPECT_TRUE(DateTime::from_fields(2024, 2, 29));
    EXPECT_FALSE(DateTime::from_fields(2025, 2, 29));
    // 1900 is divisible by 100 but not by 400, so it has no 29 February; 2000 is divisible by both
    // and has one.
    EXPECT_FALSE(DateTime::from_fields(1900, 2, 29));
    EXPECT_TRUE(DateTime::from_fields(2000, 2, 29));
    EXPECT_FALSE(DateTime::from_fields(2025, 13, 1));
    // Neither 24:00:00 as a name for midnight nor a leap second is accepted.
    EXPECT_FALSE(DateTime::from_fields(2025, 1, 1, 24, 0, 0));
    EXPECT_FALSE(DateTime::from_fields(2025, 1, 1, 0, 0, 60));
    EXPECT_FALSE(DateTime::from_fields(0, 1, 1));
}

TEST(DateTime, FieldsWeekdaysAndFormatsRoundTrip) {
    const DateTime t = DateTime::of(2025, 1, 6, 22, 5, 9);
    EXPECT_EQ(t.year(), 2025);
    EXPECT_EQ(t.month(), 1);
    EXPECT_EQ(t.day(), 6);
    EXPECT_EQ(t.weekday(), 0);  // a Monday
    EXPECT_EQ(t.iso(), "2025-01-06T22:05:09");
    EXPECT_EQ(t.hh_mm(), "22:05");
    EXPECT_EQ(t.dotted_date(), "06.01.2025");
    EXPECT_EQ(t.hh_mm_ss(), "22:05:09");
    EXPECT_EQ(t.dotted_date_time(), "06.01.2025 22:05:09");
    EXPECT_EQ(DateTime::of(1, 2, 3, 4, 5, 6).dotted_date_time(), "03.02.0001 04:05:06");
    EXPECT_EQ(t.add_days(6).weekday(), 6);
    // 22:05:09 plus 7200 seconds passes midnight, so the date must move on as well.
    EXPECT_EQ(t.add_seconds(2 * 3600).iso(), "2025-01-07T00:05:09");
    EXPECT_EQ(DateTime::of(2025, 12, 31).add_days(1).iso_date(), "2026-01-01");
    EXPECT_EQ(DateTime::of(1, 1, 1).weekday(), 0);
    EXPECT_EQ(DateTime::of(9999, 12, 31, 23, 59, 59).iso(), "9999-12-31T23:59:59");
}

TEST(DateTime, EnglishNamesIgnoreTheLocale) {
    // Day names count from 0, as weekday() does, but months count from 1.
    EXPECT_EQ(english_day_name(0), "Monday");
    EXPECT_EQ(english_day_name(6), "Sunday");
    EXPECT_EQ(english_month_abbreviation(1), "Jan");
    EXPECT_EQ(english_month_abbreviation(12), "Dec");
}

}  // namespace
}  // namespace tallomar
