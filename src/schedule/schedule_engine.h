// Expands scheduler events into the run times of one calendar week.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "source/models.h"
#include "util/date_time.h"

namespace tallomar {

// One comma-separated piece of a minutes text, with its number if it is one.
struct MinutePiece {
    std::string text;
    std::optional<std::int64_t> number;
};

// A start within a day.
struct LaunchTime {
    int hour;
    int minute;
    int second;
    bool operator==(const LaunchTime&) const = default;
};

// The most starts a week may hold: a Minutes list of thousands of values
// repeated every hour of every day would otherwise take gigabytes.
inline constexpr std::size_t MAX_WEEK_STARTS = 5'000'000;

class ScheduleEngine {
public:
    // `clock` gives "now"; lines about ignored timing values go to `warnings`
    // (standard error when not given).
    explicit ScheduleEngine(Clock clock = system_clock());
    ScheduleEngine(Clock clock, std::ostream& warnings);

    // Monday 00:00:00 to Sunday 23:59:59 of the week that holds today, moved by
    // whole weeks; also stored in week_start and week_end.
    std::pair<DateTime, DateTime> get_current_week(std::int64_t week_offset = 0);

    // Weekday numbers (0 = Monday) of a 7-character mask that starts on Sunday.
    static std::vector<int> decode_days(std::string_view mask);
    // Hours selected by the first 24 characters of the mask.
    static std::vector<int> decode_hours(std::string_view mask);
    // Minutes in the order written; an empty text gives minute 0.  Pieces that
    // are not whole numbers are left out.
    static std::vector<std::int64_t> decode_minutes(std::string_view text);
    // "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M" or "%Y-%m-%d"; nothing otherwise.
    static std::optional<DateTime> parse_event_datetime(std::string_view text);

    // Launch times of an event; values that cannot make a start (minutes that
    // are not whole numbers, minutes or seconds outside 0-59) are left out and,
    // when asked, described in `ignored` as written in the file.  When the
    // times on `day_count` days would pass MAX_WEEK_STARTS none is built:
    // their number goes to `refused` when given, else SchedulerFileError is
    // thrown.
    std::vector<LaunchTime> _event_times(const Event& event, std::vector<std::string>* ignored = nullptr,
                                         std::size_t day_count = 1, std::uint64_t* refused = nullptr) const;
    // Dates (at midnight) of the stored week on which the event runs.
    std::vector<DateTime> _dated_event_days(const Event& event) const;

    // The week's run times, sorted by start (stable), ends set.  A week of
    // more than MAX_WEEK_STARTS starts is refused with SchedulerFileError
    // before any is built.
    RunTimeList generate(const EventList& events, std::int64_t week_offset = 0);
    // The run times of the one date of `day` alone, as generate() lists them
    // for that date in its week: sorted (stable), each ending where the next
    // one starts, the last at 23:59:59 of the date.  Costs a day, not a week:
    // what tells where a program running past a week's end stops.  The
    // stored week is left as it was; MAX_WEEK_STARTS holds for the day.
    RunTimeList generate_day(const EventList& events, const DateTime& day);

    std::optional<DateTime> week_start;
    std::optional<DateTime> week_end;
    // The scheduler file the events come from, for the messages that blame it.
    std::string source_path;

private:
    // The starts of one event in the stored week: every launch time on every
    // day, or only their number when they are too many to build.
    struct EventStarts {
        std::vector<DateTime> days;
        std::vector<LaunchTime> times;
        std::uint64_t refused = 0;
        std::uint64_t count() const { return refused ? refused : std::uint64_t{days.size()} * times.size(); }
    };
    // Its starts on the days `first_day` to `first_day` + `day_count` - 1
    // (0 = Monday) of the stored week; warns about timing values that are
    // left out, when the event runs on one of them.
    EventStarts _event_starts(const Event& event, std::int64_t first_day, std::int64_t day_count) const;
    // The run times of those days of the stored week, sorted, ends set, the
    // last ending at `last_end`.
    RunTimeList _generate_days(const EventList& events, std::int64_t first_day, std::int64_t day_count,
                               const DateTime& last_end) const;

    static std::vector<MinutePiece> _minute_pieces(std::string_view text);
    void _warn_skipped(const Event& event, const std::vector<std::string>& ignored) const;
    // Throws the error of a week with too many starts, naming `event` and its starts.
    [[noreturn]] void _refuse_week(const Event& event, std::uint64_t starts) const;
    std::vector<DateTime> _day_mask_days(const Event& event) const;

    Clock clock_;
    std::ostream& warnings_;
};

}  // namespace tallomar
