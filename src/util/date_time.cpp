/*
 * Converts between calendar fields and the one number a DateTime holds, its seconds since
 * 0001-01-01. from_fields checks the fields, turns the date into a day count and adds the time of
 * day; the getters and formatters go back through civil_from_days. The two day conversions count
 * from 1970, so kEpochOffset is subtracted on the way in and added on the way out. The clocks at
 * the end build their values through the same checks.
 */
#include "util/date_time.h"

#include <array>
#include <ctime>
#include <stdexcept>

#include "util/date_time_platform.h"
#include "util/text.h"

namespace tallomar {
namespace {

struct Civil {
    int year;
    int month;
    int day;
};

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // January and February count with the year before, which puts the leap day at the end of the
    // shifted year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // March is month 0 here, and the fraction gives the days before a month: 0 for March, 155 / 5
    // = 31 for April, 308 / 5 = 61 for May.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days, counted from 0000-03-01. 1970-01-01 gives 4 * 146097 +
    // 135080 = 719468, so the subtraction makes that day 0.
    return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, with the same March-based years; both must keep the same shift.
Civil civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. Day 1460, a 29 February, gives 1459 / 365 =
    // 3, where 1460 / 365 would already give the next year, 4.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// Comes to 306 - 719468 = -719162, so subtracting it makes 0001-01-01 day 0.
constexpr std::int64_t kEpochOffset = days_from_civil(1, 1, 1);

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as the table index is not checked; from_fields tests the month before
// it calls this.
int days_in_month(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::string two_digits(int value) { return zero_padded(static_cast<std::uint64_t>(value), 2); }

std::string four_digits(int value) { return zero_padded(static_cast<std::uint64_t>(value), 4); }

}  // namespace

std::optional<DateTime> DateTime::from_fields(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    const std::int64_t days = days_from_civil(year, month, day) - kEpochOffset;
    return DateTime(days * kSecondsPerDay + hour * 3600 + minute * 60 + second);
}

DateTime DateTime::of(int year, int month, int day, int hour, int minute, int second) {
    auto value = from_fields(year, month, day, hour, minute, second);
    if (!value) throw std::invalid_argument("invalid date-time fields");
    return *value;
}

// Each of these three getters repeats the whole conversion, so the date formatters call
// civil_from_days once and use its three fields.
int DateTime::year() const { return civil_from_days(days() + kEpochOffset).year; }
int DateTime::month() const { return civil_from_days(days() + kEpochOffset).month; }
int DateTime::day() const { return civil_from_days(days() + kEpochOffset).day; }

// For 1970-01-01 the day count is 719162, which leaves 3, a Thursday.
int DateTime::weekday() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>(days() % 7);
}

// Fields out of range are carried over rather than refused: hour 24 gives midnight of the next
// day.
DateTime DateTime::at_time(int hour, int minute, int second) const {
    return DateTime(days() * kSecondsPerDay + hour * 3600 + minute * 60 + second);
}

std::string DateTime::iso_date() const {
    const Civil c = civil_from_days(days() + kEpochOffset);
    return four_digits(c.year) + "-" + two_digits(c.month) + "-" + two_digits(c.day);
}

std::string DateTime::hh_mm() const { return two_digits(hour()) + ":" + two_digits(minute()); }

std::string DateTime::hh_mm_ss() const { return hh_mm() + ":" + two_digits(second()); }

std::string DateTime::iso() const { return iso_date() + "T" + hh_mm_ss(); }

std::string DateTime::to_string() const { return iso_date() + " " + hh_mm_ss(); }

std::string DateTime::dotted_date() const {
    const Civil c = civil_from_days(days() + kEpochOffset);
    return two_digits(c.day) + "." + two_digits(c.month) + "." + four_digits(c.year);
}

std::string DateTime::dotted_date_time() const {
    // Written digit by digit: the events list formats one of these per row.
    const Civil c = civil_from_days(days() + kEpochOffset);
    std::string text = "DD.MM.YYYY hh:mm:ss";
    // Fills a field from its last digit back, so leading zeros come by themselves: 7 in width 2
    // writes 7, then 0. The separators of the template stay untouched.
    const auto put = [&text](std::size_t at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10) text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(0, c.day, 2);
    put(3, c.month, 2);
    put(6, c.year, 4);
    put(11, hour(), 2);
    put(14, minute(), 2);
    put(17, second(), 2);
    return text;
}

const std::string& english_day_name(int weekday) {
    static const std::array<std::string, 7> kNames{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                   "Friday", "Saturday", "Sunday"};
    // at() throws std::out_of_range outside 0 to 6; a negative number turns into a huge index and
    // is caught too.
    return kNames.at(static_cast<std::size_t>(weekday));
}

const std::string& english_month_abbreviation(int month) {
    static const std::array<std::string, 12> kNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return kNames.at(static_cast<std::size_t>(month - 1));
}

namespace {

// "Now" on the local clock, or in UTC.  A leap second (tm_sec 60) is read as
// the last second of its minute.
DateTime now_on(bool utc) {
    const std::time_t t = std::time(nullptr);
    const std::tm tm = date_time_detail::calendar_time(t, utc);
    // tm_year counts from 1900 and tm_mon from 0. The second is capped because DateTime::of would
    // throw on 60.
    return DateTime::of(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec > 59 ? 59 : tm.tm_sec);
}

}  // namespace

DateTime local_now() { return now_on(false); }

// Hands out the function itself, so the time is read at each call of the clock, not here.
Clock system_clock() { return &local_now; }

DateTime utc_now() { return now_on(true); }

Clock system_utc_clock() { return &utc_now; }

}  // namespace tallomar
