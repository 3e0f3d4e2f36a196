// Local wall-clock date-times without a time zone, to the whole second.
//
// Calendar arithmetic is plain: every day has 24 hours and daylight saving is
// never considered.  Day and month names are English, whatever the locale.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tallomar {

class DateTime {
public:
    // 0001-01-01 00:00:00.
    DateTime() = default;

    // The date-time of these fields, or nothing when they name no existing
    // date-time (month 13, 29 February of a common year, hour 24, second 60,
    // a year outside 1..9999).
    static std::optional<DateTime> from_fields(int year, int month, int day, int hour = 0, int minute = 0,
                                               int second = 0);
    // Like from_fields, for fields known to be valid; throws std::invalid_argument otherwise.
    static DateTime of(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    int year() const;
    int month() const;
    int day() const;
    int hour() const { return static_cast<int>(seconds_of_day() / 3600); }
    int minute() const { return static_cast<int>(seconds_of_day() / 60 % 60); }
    int second() const { return static_cast<int>(seconds_of_day() % 60); }
    // 0 = Monday ... 6 = Sunday.
    int weekday() const;

    // Midnight of the same day.
    DateTime date() const { return DateTime(days() * kSecondsPerDay); }
    DateTime add_days(std::int64_t days) const { return DateTime(seconds_ + days * kSecondsPerDay); }
    DateTime add_seconds(std::int64_t seconds) const { return DateTime(seconds_ + seconds); }
    // The same day at the given time of day (fields assumed valid).
    DateTime at_time(int hour, int minute, int second) const;
    // Seconds from `earlier` to this date-time (negative when this one is earlier).
    std::int64_t seconds_since(const DateTime& earlier) const { return seconds_ - earlier.seconds_; }
    bool same_date(const DateTime& other) const { return days() == other.days(); }

    // "YYYY-MM-DDTHH:MM:SS"
    std::string iso() const;
    // "YYYY-MM-DD"
    std::string iso_date() const;
    // "HH:MM"
    std::string hh_mm() const;
    // "HH:MM:SS"
    std::string hh_mm_ss() const;
    // "DD.MM.YYYY"
    std::string dotted_date() const;
    // "DD.MM.YYYY HH:MM:SS"
    std::string dotted_date_time() const;
    // "YYYY-MM-DD HH:MM:SS"
    std::string to_string() const;

    auto operator<=>(const DateTime&) const = default;

private:
    static constexpr std::int64_t kSecondsPerDay = 86400;
    explicit DateTime(std::int64_t seconds) : seconds_(seconds) {}
    // Days since 0001-01-01; date-times are never earlier, so plain division is exact.
    std::int64_t days() const { return seconds_ / kSecondsPerDay; }
    std::int64_t seconds_of_day() const { return seconds_ % kSecondsPerDay; }

    // Seconds since 0001-01-01 00:00:00 (proleptic Gregorian calendar).
    std::int64_t seconds_ = 0;
};

// "Monday" ... "Sunday" for weekday numbers 0..6.
const std::string& english_day_name(int weekday);
// "Jan" ... "Dec" for months 1..12.
const std::string& english_month_abbreviation(int month);

// The source of "now": the local clock in the program, a fixed value in tests.
using Clock = std::function<DateTime()>;
DateTime local_now();
Clock system_clock();
// "Now" in UTC, for what records an instant rather than a wall-clock time.
DateTime utc_now();
Clock system_utc_clock();

}  // namespace tallomar
