/*
 * Turns a list of events into run times, ordered by start, for one week or a single day. generate
 * takes the week from the clock through get_current_week, which stores it in week_start and
 * week_end; generate_day sets both in a copy of the engine. Either way _generate_days asks
 * _event_starts for each event's days and launch times, stops with an error when the total passes
 * MAX_WEEK_STARTS, sorts the starts and ends each run time where the following one begins. The day
 * rules read the stored week, so it has to be set before they run.
 */
#include "schedule/schedule_engine.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <utility>

#include "util/errors.h"
#include "util/text.h"

namespace tallomar {
namespace {

// Weeks further than this from today would leave the calendar's years 1-9999.
constexpr std::int64_t kMaxWeekOffset = 1'000'000;
constexpr std::int64_t kDaysPerWeek = 7;
constexpr std::int64_t kSecondsPerDay = 86400;

// The records of a list made here, in one allocation shared by all handles of
// the list.
struct RunTimeBlock {
    // The handles point at elements of this vector, so it must not grow or shrink once shared_list
    // has run.
    std::vector<RunTime> records;
};

// One handle per record, all sharing the block.
RunTimeList shared_list(const std::shared_ptr<RunTimeBlock>& block) {
    RunTimeList runtimes;
    runtimes.reserve(block->records.size());
    // Each handle points at its own record but shares ownership of the block, so one handle kept
    // by a caller keeps all the records alive.
    for (RunTime& record : block->records) runtimes.emplace_back(block, &record);
    return runtimes;
}

// Consumes 1 to `max_digits` ASCII digits; nothing when there are none.
std::optional<int> take_digits(std::u32string_view& text, std::size_t min_digits, std::size_t max_digits) {
    std::size_t n = 0;
    int value = 0;
    while (n < max_digits && n < text.size() && text[n] >= U'0' && text[n] <= U'9') {
        value = value * 10 + static_cast<int>(text[n] - U'0');
        ++n;
    }
    // With too few digits the view is left where it was. The callers ask for at most four digits,
    // so the value cannot overflow an int.
    if (n < min_digits) return std::nullopt;
    text.remove_prefix(n);
    return value;
}

bool take_char(std::u32string_view& text, char32_t c) {
    if (text.empty() || text[0] != c) return false;
    text.remove_prefix(1);
    return true;
}

bool take_spaces(std::u32string_view& text) {
    std::size_t n = 0;
    while (n < text.size() && is_unicode_space(text[n])) ++n;
    text.remove_prefix(n);
    return n > 0;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

ScheduleEngine::ScheduleEngine(Clock clock) : ScheduleEngine(std::move(clock), std::cerr) {}

// The stream is kept by reference and has to outlive the engine and its copies. The clock is read
// again at each get_current_week.
ScheduleEngine::ScheduleEngine(Clock clock, std::ostream& warnings) : clock_(std::move(clock)), warnings_(warnings) {}

std::pair<DateTime, DateTime> ScheduleEngine::get_current_week(std::int64_t week_offset) {
    const DateTime now = clock_();
    const DateTime first = DateTime::of(1, 1, 1);
    const DateTime last = DateTime::of(9999, 12, 31, 23, 59, 59);
    // Checked before the multiplication below, so a huge offset cannot overflow it.
    if (week_offset > kMaxWeekOffset || week_offset < -kMaxWeekOffset) throw ScheduleError("The week lies outside the years 1 to 9999.");
    // Weekdays count from Monday as 0. On a Wednesday (2) with offset 1 this adds -2 + 7 = 5 days,
    // which is next week's Monday.
    const DateTime monday = now.date().add_days(-now.weekday() + 7 * week_offset);
    const DateTime sunday_end = monday.add_days(6).at_time(23, 59, 59);
    // This week and the next get messages of their own, so the test has to come before the general
    // one.
    if (sunday_end > last && (week_offset == 0 || week_offset == 1))
        throw ScheduleError(week_offset == 0 ? "This week lies beyond year 9999." : "The next week lies beyond year 9999.");
    if (monday < first || sunday_end > last) throw ScheduleError("The week lies outside the years 1 to 9999.");
    // Stored only after every check has passed; a call that throws leaves the earlier week in
    // place.
    week_start = monday;
    week_end = sunday_end;
    return {monday, sunday_end};
}

std::vector<int> ScheduleEngine::decode_days(std::string_view mask) {
    // The mask begins with Sunday, while the result counts from Monday as 0. "1100000" has Sunday
    // and Monday set, which gives 6 and 0, sorted to 0, 6.
    static constexpr int kWeekdayOfPosition[7] = {6, 0, 1, 2, 3, 4, 5};
    const std::u32string chars = to_code_points(mask);
    std::vector<int> days;
    // A mask of any length other than seven characters selects no day at all, rather than being
    // read in part.
    if (chars.size() != 7) return days;
    for (std::size_t i = 0; i < 7; ++i)
        if (chars[i] == U'1') days.push_back(kWeekdayOfPosition[i]);
    std::sort(days.begin(), days.end());
    return days;
}

std::vector<int> ScheduleEngine::decode_hours(std::string_view mask) {
    const std::u32string chars = to_code_points(mask);
    std::vector<int> hours;
    // Position is the hour. A short mask leaves the later hours unset, and characters after the
    // 24th are not looked at.
    for (std::size_t i = 0; i < chars.size() && i < 24; ++i)
        if (chars[i] == U'1') hours.push_back(static_cast<int>(i));
    return hours;
}

std::vector<MinutePiece> ScheduleEngine::_minute_pieces(std::string_view text) {
    // An empty text means minute 0, but a text with only commas gives no pieces and so no minutes.
    if (text.empty()) return {{"0", 0}};
    std::vector<MinutePiece> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further comma the piece runs to the end of the text, and start then passes the
        // size, which ends the loop. Empty pieces are dropped: "5,,10," gives 5 and 10.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string piece = trim(text.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) continue;
        // Parsed before the text is moved into the list. A piece that is no number stays in the
        // list without one, so that _event_times can name it in a warning.
        const auto number = parse_whole_number(piece);
        pieces.push_back({std::move(piece), number});
    }
    return pieces;
}

std::vector<std::int64_t> ScheduleEngine::decode_minutes(std::string_view text) {
    std::vector<std::int64_t> minutes;
    // Numbers are passed on as written, duplicates and values outside 0 to 59 included;
    // _event_times does its own range check.
    for (const MinutePiece& piece : _minute_pieces(text))
        if (piece.number) minutes.push_back(*piece.number);
    return minutes;
}

// Reads a date with an optional time from left to right, each step consuming its part of rest.
// "2025-1-6 6:05" gives 2025-01-06 06:05:00. The year needs four digits, at least one space must
// separate date and time (a "T" is refused), and anything left over after the time makes the whole
// text unreadable.
std::optional<DateTime> ScheduleEngine::parse_event_datetime(std::string_view text) {
    const std::u32string chars = to_code_points(trim(text));
    std::u32string_view rest(chars);
    const auto year = take_digits(rest, 4, 4);
    if (!year || !take_char(rest, U'-')) return std::nullopt;
    const auto month = take_digits(rest, 1, 2);
    if (!month || !take_char(rest, U'-')) return std::nullopt;
    const auto day = take_digits(rest, 1, 2);
    if (!day) return std::nullopt;
    if (rest.empty()) return DateTime::from_fields(*year, *month, *day);

    if (!take_spaces(rest)) return std::nullopt;
    const auto hour = take_digits(rest, 1, 2);
    if (!hour || !take_char(rest, U':')) return std::nullopt;
    const auto minute = take_digits(rest, 1, 2);
    if (!minute) return std::nullopt;
    int second = 0;
    if (!rest.empty()) {
        if (!take_char(rest, U':')) return std::nullopt;
        const auto seconds = take_digits(rest, 1, 2);
        if (!seconds || !rest.empty()) return std::nullopt;
        second = *seconds;
    }
    return DateTime::from_fields(*year, *month, *day, *hour, *minute, second);
}

std::vector<LaunchTime> ScheduleEngine::_event_times(const Event& event, std::vector<std::string>* ignored,
                                                     std::size_t day_count, std::uint64_t* refused) const {
    std::vector<LaunchTime> times;
    // Any type but 1 launches once a day, at the time in the event's date-time; an unreadable one
    // gives no launch. Type 1 combines the hour mask, the minute list and the second.
    if (event.time_type != 1) {
        if (auto parsed = parse_event_datetime(event.datetime))
            times.push_back({parsed->hour(), parsed->minute(), parsed->second()});
        return times;
    }
    const std::vector<int> hours = decode_hours(event.hours);
    if (hours.empty()) return times;

    std::vector<int> minutes;
    for (const MinutePiece& piece : _minute_pieces(event.minutes)) {
        // A bad minute drops only the starts built from it; the others stay. A minute listed twice
        // launches twice.
        if (piece.number && *piece.number >= 0 && *piece.number <= 59) minutes.push_back(static_cast<int>(*piece.number));
        else if (ignored) ignored->push_back("minute " + quoted(piece.text));
    }
    const std::int64_t seconds = event.seconds;
    // Every launch time shares the one second, so a value out of range leaves the event without
    // any. The warning quotes the raw text where there is one, since the parsed number may not
    // show what was written.
    if (seconds < 0 || seconds > 59) {
        if (ignored) {
            const OrderedStringMap raw_data = event.raw_data.map();
            const std::string* raw = raw_data.find("Seconds");
            ignored->push_back("second " + quoted(raw ? *raw : std::to_string(seconds)));
        }
        return times;
    }
    // The product is tested before the list is built, so an oversized event never takes up the
    // memory. For example, 24 hours, 60 minutes and 7 days make 10080 starts.
    const std::uint64_t starts = std::uint64_t{hours.size()} * minutes.size() * day_count;
    if (starts > MAX_WEEK_STARTS) {
        // _refuse_week always throws, so refused is not null on the next line. A caller that
        // passes it gets the number there and an empty list.
        if (!refused) _refuse_week(event, starts);
        *refused = starts;
        return times;
    }
    times.reserve(hours.size() * minutes.size());
    for (int hour : hours)
        for (int minute : minutes) times.push_back({hour, minute, static_cast<int>(seconds)});
    return times;
}

std::vector<DateTime> ScheduleEngine::_dated_event_days(const Event& event) const {
    std::vector<DateTime> days;
    const auto parsed = parse_event_datetime(event.datetime);
    if (!parsed || !week_start || !week_end) return days;
    std::vector<DateTime> candidates;
    if (!event.every_year) {
        candidates.push_back(*parsed);
    } else {
        // A week can span New Year, so both its years are tried. In the week from 2024-12-30, a
        // date of 2 January gives 2024-01-02 and 2025-01-02, and only the second lies in the week.
        // When both years are the same, the repeated candidate is dropped, or the day would count
        // twice.
        for (int year : {week_start->year(), week_end->year()}) {
            const auto candidate = DateTime::from_fields(year, parsed->month(), parsed->day(), parsed->hour(),
                                                         parsed->minute(), parsed->second());
            if (candidate && (candidates.empty() || *candidate != candidates.back())) candidates.push_back(*candidate);
        }
    }
    for (const DateTime& candidate : candidates) {
        const DateTime date = candidate.date();
        if (date >= week_start->date() && date <= week_end->date()) days.push_back(date);
    }
    return days;
}

std::vector<DateTime> ScheduleEngine::_day_mask_days(const Event& event) const {
    std::vector<DateTime> days;
    if (!week_start) return days;
    std::optional<DateTime> first_day;
    // A date beside the day mask is the first day the mask applies to, that day included. With all
    // days set and the date 2025-01-08, the week from 2025-01-06 keeps five days, the 8th to the
    // 12th. An unreadable date sets no limit.
    if (event.use_date && !event.every_year) {
        if (auto parsed = parse_event_datetime(event.datetime)) first_day = parsed->date();
    }
    for (int weekday : decode_days(event.days)) {
        const DateTime day = week_start->add_days(weekday);
        if (!first_day || day >= *first_day) days.push_back(day);
    }
    return days;
}

void ScheduleEngine::_refuse_week(const Event& event, std::uint64_t starts) const {
    throw SchedulerFileError((source_path.empty() ? std::string() : source_path + ": ") + "the week has more than " +
                             std::to_string(MAX_WEEK_STARTS) + " starts (event " + event.id + " alone has " +
                             std::to_string(starts) + ")");
}

void ScheduleEngine::_warn_skipped(const Event& event, const std::vector<std::string>& ignored) const {
    std::string line = "Warning: event ID " + quoted(event.id) + ", TaskName " + quoted(event.name) + ": ignored ";
    for (std::size_t i = 0; i < ignored.size(); ++i) line += (i ? ", " : "") + ignored[i];
    warnings_ << one_line(line) << "; starts built from these values are skipped.\n";
}

ScheduleEngine::EventStarts ScheduleEngine::_event_starts(const Event& event, std::int64_t first_day,
                                                          std::int64_t day_count) const {
    EventStarts starts;
    if (!event.enabled) return starts;
    // The day mask goes before the date when both are on. An event with neither has no days.
    if (event.use_days_of_week) starts.days = _day_mask_days(event);
    else if (event.use_date) starts.days = _dated_event_days(event);
    // Cuts the week's days to the wanted ones, from inclusive and to exclusive. It comes before
    // the launch times because their limit depends on how many days are left.
    if (first_day > 0 || day_count < kDaysPerWeek) {
        const DateTime from = week_start->add_days(first_day);
        const DateTime to = from.add_days(day_count);
        std::erase_if(starts.days, [&](const DateTime& day) { return day < from || day >= to; });
    }
    std::vector<std::string> ignored;
    starts.times = _event_times(event, &ignored, starts.days.size(), &starts.refused);
    // Bad values are reported only for an event that has days in the wanted range.
    if (!ignored.empty() && !starts.days.empty()) _warn_skipped(event, ignored);
    return starts;
}

RunTimeList ScheduleEngine::generate(const EventList& events, std::int64_t week_offset) {
    // This call also stores the week that _generate_days reads, so it has to come first.
    const DateTime last = get_current_week(week_offset).second;
    return _generate_days(events, 0, kDaysPerWeek, last);
}

RunTimeList ScheduleEngine::generate_day(const EventList& events, const DateTime& day) {
    const DateTime date = day.date();
    const DateTime monday = date.add_days(-date.weekday());
    // The day's own week, for the rules that look at the week's dates (the
    // years of an every-year date), in a copy: this engine's week stays.
    ScheduleEngine in_its_week(*this);
    in_its_week.week_start = monday;
    in_its_week.week_end = monday.add_days(6).at_time(23, 59, 59);
    return in_its_week._generate_days(events, date.weekday(), 1, date.at_time(23, 59, 59));
}

RunTimeList ScheduleEngine::_generate_days(const EventList& events, std::int64_t first_day, std::int64_t day_count,
                                           const DateTime& last_end) const {
    const DateTime first = *week_start;
    std::vector<EventStarts> starts;
    starts.reserve(events.size());
    std::uint64_t count = 0;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        starts.push_back(_event_starts(*events[i], first_day, day_count));
        count += starts.back().count();
        // Among equals the first event in the list stays the largest, and it is the one the error
        // names.
        if (starts.back().count() > starts[largest].count()) largest = i;
    }
    // The limit holds for all events together, and is checked before the records and the sorting
    // lists are allocated.
    if (count > MAX_WEEK_STARTS) _refuse_week(*events[largest], starts[largest].count());
    // Each event's days by day of the week, in generation order (file order
    // of the events, then their days).
    struct EventDay {
        std::uint32_t event;
        DateTime day;
    };
    std::array<std::vector<EventDay>, kDaysPerWeek> by_day;
    for (std::size_t i = 0; i < events.size(); ++i)
        for (const DateTime& day : starts[i].days) {
            const std::int64_t index = day.date().seconds_since(first) / kSecondsPerDay;
            // The division rounds towards zero, so a day just before the week could come out as
            // index 0; the comparison with first catches it.
            if (day < first || index >= kDaysPerWeek) throw std::logic_error("a start outside the week");
            by_day[static_cast<std::size_t>(index)].push_back({static_cast<std::uint32_t>(i), day});
        }

    // Every start is one of its day's seconds, so a counting sort over them
    // orders a day in linear time, and stably: equal starts keep their
    // generation order (file order of the events, then days, then launch
    // times).  A day at a time keeps the counts, and the places they send
    // each start to, small enough for the processor's cache.
    auto block = std::make_shared<RunTimeBlock>();
    block->records.reserve(count);
    std::vector<std::uint32_t> place(static_cast<std::size_t>(kSecondsPerDay));
    std::vector<std::uint32_t> event_of;
    for (auto d = static_cast<std::size_t>(first_day); d < static_cast<std::size_t>(first_day + day_count); ++d) {
        const DateTime midnight = first.add_days(static_cast<std::int64_t>(d));
        const auto for_each_start = [&](auto visit) {
            for (const EventDay& entry : by_day[d])
                for (const LaunchTime& time : starts[entry.event].times) {
                    const std::int64_t second = entry.day.at_time(time.hour, time.minute, time.second).seconds_since(midnight);
                    // The second is used as an index into place, so it must stay within the day.
                    if (second < 0 || second >= kSecondsPerDay) throw std::logic_error("a start outside the week");
                    visit(static_cast<std::size_t>(second), entry.event);
                }
        };
        // Counts per second, then where each second's run times begin, then
        // (after placing them) where they end.
        std::fill(place.begin(), place.end(), 0);
        for_each_start([&](std::size_t second, std::uint32_t) { ++place[second]; });
        std::uint32_t total = 0;
        // The exchange stores the running total and returns the old count, which is then added.
        // Counts 2, 0, 1 become places 0, 2, 2 with a total of 3; after the placing pass they are
        // 2, 2, 3.
        for (std::uint32_t& at : place) total += std::exchange(at, total);
        event_of.resize(total);
        for_each_start([&](std::size_t second, std::uint32_t event) { event_of[place[second]++] = event; });

        // The day's records, in list order.
        std::size_t position = 0;
        for (std::size_t second = 0; second < place.size(); ++second) {
            const DateTime start = midnight.add_seconds(static_cast<std::int64_t>(second));
            for (; position < place[second]; ++position) {
                // Each run time ends where the next one starts.
                if (!block->records.empty()) block->records.back().end = start;
                // The end is provisional until the next record replaces it, also across midnight.
                // Starts at 06:00:00, 06:00:00 and 06:30:00 end at 06:00:00, 06:30:00 and
                // last_end, so the first of two equal starts has no length.
                block->records.emplace_back(events[event_of[position]], start, start);
            }
        }
    }
    if (!block->records.empty()) block->records.back().end = last_end;
    return shared_list(block);
}

}  // namespace tallomar
