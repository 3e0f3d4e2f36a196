/*
 * Checks how events become the run times of a week or of a single day. The engine reads a clock,
 * works out a Monday to Sunday window, decodes each event's days, hours and minutes, and returns
 * records sorted by start, each ending where the next one begins. The tests supply the clock, so
 * the dates they expect do not depend on the day they are run. The window and the text decoders
 * come first, then the rules for choosing days, then whole computations with their order, limits,
 * warnings and record ownership.
 */
#include "schedule/schedule_engine.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/event_builder.h"
#include "util/errors.h"

namespace tallomar {
namespace {

using testing::dated_event;
using testing::fixed_clock;
using testing::hourly_event;
using testing::hours_mask;
using testing::share;

// Wednesday 8 January 2025; its week runs from Monday 6 to Sunday 12 January.
const DateTime kWednesday = DateTime::of(2025, 1, 8, 12, 0, 0);

// Keeps the order of the list, so a comparison with the result checks sorting as well as content.
std::vector<std::string> starts_of(const RunTimeList& runtimes) {
    std::vector<std::string> out;
    for (const auto& runtime : runtimes) out.push_back(runtime->start.to_string());
    return out;
}

class EngineTest : public ::testing::Test {
protected:
    // Must stay declared before the engine: members are built in declaration order, and the
    // engine's constructor is given this stream.
    std::ostringstream warnings;
    ScheduleEngine engine{fixed_clock(kWednesday), warnings};

    // Wraps a copy of each event in a shared handle. The list is gone when this returns, so the
    // run times have to keep their events alive themselves.
    RunTimeList generate(std::initializer_list<Event> events, std::int64_t offset = 0) {
        EventList list;
        for (const Event& event : events) list.push_back(share(event));
        return engine.generate(list, offset);
    }
};

// The window is inclusive at both ends, so the first second of Monday and the last second of
// Sunday must both fall in the same week.
TEST_F(EngineTest, WeekWindowRunsFromMondayToSundayAndMovesByWeeks) {
    const struct {
        DateTime now;
        std::int64_t offset;
        const char* start;
        const char* end;
    } cases[] = {
        {kWednesday, 0, "2025-01-06 00:00:00", "2025-01-12 23:59:59"},
        {kWednesday, -1, "2024-12-30 00:00:00", "2025-01-05 23:59:59"},  // nine days before Wednesday
        {kWednesday, 2, "2025-01-20 00:00:00", "2025-01-26 23:59:59"},
        {DateTime::of(2025, 1, 6, 0, 0, 0), 0, "2025-01-06 00:00:00", "2025-01-12 23:59:59"},
        {DateTime::of(2025, 1, 12, 23, 59, 59), 0, "2025-01-06 00:00:00", "2025-01-12 23:59:59"},
        {DateTime::of(2024, 3, 31, 2, 30, 0), 0, "2024-03-25 00:00:00", "2024-03-31 23:59:59"},  // DST change day
    };
    for (const auto& c : cases) {
        std::ostringstream sink;
        ScheduleEngine at(fixed_clock(c.now), sink);
        const auto [start, end] = at.get_current_week(c.offset);
        EXPECT_EQ(start.to_string(), c.start) << c.now.to_string() << " offset " << c.offset;
        EXPECT_EQ(end.to_string(), c.end);
        // The call also stores the window in the engine, and the stored values must match the
        // returned ones.
        EXPECT_EQ(at.week_start, start);
        EXPECT_EQ(at.week_end, end);
    }
}

TEST_F(EngineTest, WeeksBeyondTheCalendarAreAnError) {
    // 200,000 weeks are about 3,800 years, which from 2025 leads back beyond year 1. The largest
    // 64-bit offset would overflow when turned into days, and must end in the same error. 100,000
    // weeks forward is still before the year 4000.
    EXPECT_THROW(engine.get_current_week(-200000), ScheduleError);
    EXPECT_THROW(engine.get_current_week(std::numeric_limits<std::int64_t>::max()), ScheduleError);
    EXPECT_NO_THROW(engine.get_current_week(100000));
    // The week of a day in the last days of year 9999, and the week after it.
    const struct {
        DateTime now;
        std::int64_t offset;
        const char* message;
    } cases[] = {
        {DateTime::of(9999, 12, 20, 12), 1, "The next week lies beyond year 9999."},
        {DateTime::of(9999, 12, 29, 12), 0, "This week lies beyond year 9999."},
        {DateTime::of(9999, 12, 20, 12), 2, "The week lies outside the years 1 to 9999."},
        {DateTime::of(1, 1, 3, 12), -1, "The week lies outside the years 1 to 9999."},
    };
    // 20 December 9999 is a Monday, so its own week ends on the 26th and the next would run into
    // January 10000. The 29th already lies in that week. 3 January of year 1 is in the first week
    // there is, so one week back has no dates. The message depends on the offset: 0 and 1 have
    // wordings of their own, the others shown share the general one.
    for (const auto& c : cases) {
        std::ostringstream sink;
        ScheduleEngine at(fixed_clock(c.now), sink);
        try {
            at.get_current_week(c.offset);
            // Reached only when nothing was thrown; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << c.now.to_string();
        } catch (const ScheduleError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Position 0 of the mask is Sunday, which is weekday 6, and position i from 1 on is weekday i - 1.
// So "1000001" sets Sunday (6) and Saturday (5), returned in ascending order. Characters other
// than '1' count as off, and a mask that is not seven characters long selects no day at all.
TEST(DecodeDays, MapsSundayFirstMaskToMondayFirstWeekdays) {
    EXPECT_EQ(ScheduleEngine::decode_days("1000001"), (std::vector<int>{5, 6}));
    EXPECT_EQ(ScheduleEngine::decode_days("0111110"), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ScheduleEngine::decode_days("1111111"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ScheduleEngine::decode_days("0x1y1z0"), (std::vector<int>{1, 3}));
    EXPECT_TRUE(ScheduleEngine::decode_days("111111").empty());
    EXPECT_TRUE(ScheduleEngine::decode_days("11111111").empty());
    // Length counts characters, not bytes: seven characters, nine bytes.
    EXPECT_EQ(ScheduleEngine::decode_days("1\xC3\xA9\xC3\xA9" "0001"), (std::vector<int>{5, 6}));
}

// Position i stands for hour i. Unlike the day mask, a text of another length is accepted: a short
// one simply has no later hours, and in the 28-character one only position 23 of the five ones at
// its end still counts.
TEST(DecodeHours, UsesTheFirstTwentyFourCharacters) {
    EXPECT_EQ(ScheduleEngine::decode_hours("000000111100000000000000"), (std::vector<int>{6, 7, 8, 9}));
    EXPECT_EQ(ScheduleEngine::decode_hours("0000000000000000000000011111"), (std::vector<int>{23}));
    EXPECT_EQ(ScheduleEngine::decode_hours("101"), (std::vector<int>{0, 2}));
    EXPECT_TRUE(ScheduleEngine::decode_hours("").empty());
    // The two-byte character takes up position 0, so the '1' is hour 1 and not hour 2.
    EXPECT_EQ(ScheduleEngine::decode_hours("\xC3\xA9" "1"), (std::vector<int>{1}));
}

// An empty text means minute 0, but a lone comma means no minutes at all. Empty items are dropped
// and duplicates are kept, so "0,0" gives two starts. Items that are not whole numbers are left
// out here, while -3 and 75 pass: the range is checked only when starts are built.
TEST(DecodeMinutes, KeepsTheWrittenOrder) {
    EXPECT_EQ(ScheduleEngine::decode_minutes(""), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(ScheduleEngine::decode_minutes("45, 15"), (std::vector<std::int64_t>{45, 15}));
    EXPECT_EQ(ScheduleEngine::decode_minutes("0,0,,  7 ,"), (std::vector<std::int64_t>{0, 0, 7}));
    EXPECT_TRUE(ScheduleEngine::decode_minutes(",").empty());
    EXPECT_EQ(ScheduleEngine::decode_minutes("5, x5, 1.5, -3, 75"), (std::vector<std::int64_t>{5, -3, 75}));
}

// Month, day and time parts may have one or two digits, but the year needs exactly four. White
// space around the text is ignored, and some is required between date and time. The values must
// exist too: 29 February is accepted for 2024 and refused for 2025, as are hour 24 and second 60.
TEST(ParseEventDatetime, AcceptsThreeFormsOfExistingDateTimes) {
    const struct {
        const char* text;
        const char* expected;  // nullptr: no date-time
    } cases[] = {
        {"2025-01-06 20:15:30", "2025-01-06 20:15:30"},
        {"2025-01-06 20:15", "2025-01-06 20:15:00"},
        {"2025-01-06", "2025-01-06 00:00:00"},
        {"  2025-1-6   7:5:3 ", "2025-01-06 07:05:03"},
        {"2025-01-06\t20:15", "2025-01-06 20:15:00"},
        {"2025-01-06\xC2\xA0" "20:15", "2025-01-06 20:15:00"},  // Unicode white space separates too
        {"2024-02-29", "2024-02-29 00:00:00"},
        {"", nullptr},
        {"2025/01/06", nullptr},
        {"2025-01-06T20:15", nullptr},
        {"2025-01-06x20:15", nullptr},
        {"2025-01-0620:15", nullptr},
        {"2025-02-29", nullptr},
        {"2025-01-06 24:00", nullptr},
        {"2025-01-06 20:00:60", nullptr},
        {"2025-01-06 20:00:", nullptr},
        {"25-01-06", nullptr},
        {"02025-01-06", nullptr},
        {"2025-001-06", nullptr},
        {"2025-01-06 20", nullptr},
        {"0000-01-01", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = ScheduleEngine::parse_event_datetime(c.text);
        if (c.expected) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(parsed->to_string(), c.expected) << c.text;
        } else {
            // The streamed part is evaluated only when the check fails, so parsed is not
            // dereferenced while it is empty.
            EXPECT_FALSE(parsed) << c.text << " gave " << parsed->to_string();
        }
    }
}

TEST_F(EngineTest, LaunchTimesAreHourMajor) {
    // The hours come out ascending however the mask was put together, while the minutes keep their
    // written order, 30 before 0. These times are therefore not sorted; sorting happens later,
    // over the finished run times.
    Event event = hourly_event("1", hours_mask({18, 6}), "30, 0");
    event.seconds = 15;
    const std::vector<LaunchTime> expected{{6, 30, 15}, {6, 0, 15}, {18, 30, 15}, {18, 0, 15}};
    EXPECT_EQ(engine._event_times(event), expected);

    const Event dated = dated_event("2", "2025-01-06 20:15:07");
    // A dated event takes its launch time, seconds included, from its date text. When that text
    // cannot be read there is no launch time, rather than midnight.
    EXPECT_EQ(engine._event_times(dated), (std::vector<LaunchTime>{{20, 15, 7}}));
    EXPECT_TRUE(engine._event_times(dated_event("3", "not a date")).empty());
}

// The date alone selects one day, or its anniversary with every_year. Together with the mask it
// becomes the first day from which the mask applies; every_year or an unreadable date lifts that
// bound. With neither flag set the event has no days, whatever every_year says.
TEST_F(EngineTest, DaysFollowTheDateAndMaskFlags) {
    // Each event: 06:00; the mask selects Monday to Friday; the date is Wednesday 8 January 2025.
    const auto make = [](bool use_date, bool use_days_of_week, bool every_year, std::string datetime) {
        Event event = hourly_event("1", hours_mask({6}), "", "0111110");
        event.use_date = use_date;
        event.use_days_of_week = use_days_of_week;
        event.every_year = every_year;
        event.datetime = std::move(datetime);
        return event;
    };
    const std::vector<std::string> weekdays{"2025-01-06 06:00:00", "2025-01-07 06:00:00", "2025-01-08 06:00:00",
                                            "2025-01-09 06:00:00", "2025-01-10 06:00:00"};
    // Drops Monday and Tuesday. The bound is the date alone: the event is dated 21:00 on
    // Wednesday, yet its 06:00 run that day is kept.
    const std::vector<std::string> from_wednesday(weekdays.begin() + 2, weekdays.end());
    const struct {
        Event event;
        std::vector<std::string> starts;
    } cases[] = {
        {make(true, false, false, "2025-01-08 21:00"), {"2025-01-08 06:00:00"}},
        {make(true, false, false, "2026-01-08"), {}},
        {make(true, false, true, "2019-01-08"), {"2025-01-08 06:00:00"}},
        {make(true, false, true, "2019-01-13"), {}},
        {make(true, true, false, "2025-01-08 21:00"), from_wednesday},
        {make(true, true, false, "2025-01-20"), {}},
        {make(true, true, false, "garbage"), weekdays},
        {make(true, true, true, "2025-01-20"), weekdays},
        {make(false, true, false, "2025-01-20"), weekdays},
        {make(false, true, true, ""), weekdays},
        {make(false, false, false, "2025-01-08"), {}},
        {make(false, false, true, "2025-01-08"), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(starts_of(generate({c.event})), c.starts)
            << "use_date " << c.event.use_date << " use_days_of_week " << c.event.use_days_of_week
            << " every_year " << c.event.every_year << " datetime " << c.event.datetime;
    }
}

// An anniversary is looked up in the year of each day, not in one year for the whole week: 30
// December belongs to 2025 and 2 January to 2026. The year written in the event does not matter,
// even when it is still to come, as with 2030. A 29 February is not moved to a neighbouring day in
// common years.
TEST_F(EngineTest, EveryYearDatesAcrossNewYearAndLeapDays) {
    const auto yearly = [](std::string datetime) {
        Event event = dated_event("1", std::move(datetime));
        event.use_date = true;
        event.every_year = true;
        return event;
    };
    const struct {
        DateTime now;
        const char* datetime;
        std::vector<std::string> starts;
    } cases[] = {
        // Week of Monday 29 December 2025 to Sunday 4 January 2026.
        {DateTime::of(2025, 12, 31), "2019-01-02 08:00", {"2026-01-02 08:00:00"}},
        {DateTime::of(2025, 12, 31), "2030-12-30 09:15", {"2025-12-30 09:15:00"}},
        {DateTime::of(2025, 12, 31), "2020-01-05", {}},
        // 29 February: nothing in a common year, one run in a leap year's week.
        {DateTime::of(2025, 2, 26), "2024-02-29 10:00", {}},
        {DateTime::of(2028, 2, 28), "2024-02-29 10:00", {"2028-02-29 10:00:00"}},
    };
    for (const auto& c : cases) {
        std::ostringstream sink;
        ScheduleEngine at(fixed_clock(c.now), sink);
        EXPECT_EQ(starts_of(at.generate({share(yearly(c.datetime))})), c.starts) << c.datetime;
    }
}

// Each event has exactly one reason not to run, so a failure points to a single broken rule.
TEST_F(EngineTest, EventsThatCannotRunGiveNothing) {
    Event disabled = hourly_event("1", hours_mask({6}));
    disabled.enabled = false;
    const Event no_hours = hourly_event("2", "");
    // A comma alone yields no minute, whereas an empty list would mean minute 0 and let the event
    // run.
    const Event single_comma = hourly_event("3", hours_mask({6}), ",");
    const Event short_mask = hourly_event("4", hours_mask({6}), "", "111111");
    const Event long_mask = hourly_event("5", hours_mask({6}), "", "11111111");
    Event neither = hourly_event("6", hours_mask({6}));
    neither.use_days_of_week = false;
    EXPECT_TRUE(generate({disabled, no_hours, single_comma, short_mask, long_mask, neither}).empty());
}

TEST_F(EngineTest, TwoHoursOnSevenDaysGiveFourteenRunTimes) {
    Event event = hourly_event("1", hours_mask({6, 18}));
    event.seconds = 30;
    const RunTimeList runtimes = generate({event});
    ASSERT_EQ(runtimes.size(), 14u);
    EXPECT_EQ(runtimes.front()->start.to_string(), "2025-01-06 06:00:30");
    // The second record is the same day's 18:00 and not Tuesday's 06:00: the list is ordered by
    // start, not by hour.
    EXPECT_EQ(runtimes[1]->start.to_string(), "2025-01-06 18:00:30");
    EXPECT_EQ(runtimes.back()->start.to_string(), "2025-01-12 18:00:30");
}

// A Minutes list of n values on every hour of every day is 168 n starts: the
// week is refused before they are built, naming the event that asks most.
TEST_F(EngineTest, AWeekOfMoreThanFiveMillionStartsIsRefusedNamingItsLargestEvent) {
    std::string minutes;
    for (int i = 0; i < 15'000; ++i) minutes += "5,";  // 24 * 7 * 15,000 = 2,520,000 starts
    const std::string all_day(24, '1');
    // The refusal message starts with this path.
    engine.source_path = "/radio/Admin.sdl";
    const struct {
        std::vector<Event> events;
        std::string message;
    } cases[] = {
        {{hourly_event("big", all_day, minutes + minutes)},
         "/radio/Admin.sdl: the week has more than 5000000 starts (event big alone has 5040000)"},
        {{hourly_event("a", all_day, minutes), hourly_event("b", all_day, minutes + "1,2")},
         "/radio/Admin.sdl: the week has more than 5000000 starts (event b alone has 2520336)"},
        // Each over the limit on its own: the largest, not the first.
        {{hourly_event("a", all_day, minutes + minutes), hourly_event("b", all_day, minutes + minutes + minutes),
          hourly_event("c", all_day, minutes)},
         "/radio/Admin.sdl: the week has more than 5000000 starts (event b alone has 7560000)"},
    };
    // In the second case neither event is over the limit alone, but 2,520,000 and 2,520,336 add up
    // to 5,040,336. The 336 comes from the two extra minutes, 2 * 168. So the limit applies to the
    // sum over all events, while the message names the largest single one.
    for (const auto& c : cases) {
        EventList list;
        for (const Event& event : c.events) list.push_back(share(event));
        try {
            engine.generate(list);
            ADD_FAILURE() << c.message;
        } catch (const SchedulerFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // At the limit the week is built.
    std::string at_limit;
    // This is the largest list that fits: one more minute would make 168 * 29,762 = 5,000,016
    // starts.
    for (int i = 0; i < 29'761; ++i) at_limit += "7,";  // 168 * 29,761 = 4,999,848
    EXPECT_EQ(generate({hourly_event("fits", all_day, at_limit)}).size(), 4'999'848u);
}

// One day costs a day: its run times are those of the same date in a whole
// week's computation (every rule that looks at the week's dates included),
// with ends of their own, and the engine's week stays as it was.
TEST_F(EngineTest, ADayGivesTheRunTimesOfThatDateInItsWeek) {
    Event hourly = hourly_event("hourly", hours_mask({0, 1, 23}), "0, 30");
    Event mondays_from = hourly_event("from", hours_mask({6}), "", "0100000");
    // The date is the first day from which the Monday mask applies, so both tested Mondays, 29
    // December 2025 and 1 January 2029, are included.
    mondays_from.use_date = true;
    mondays_from.datetime = "2025-12-29";
    Event yearly = dated_event("yearly", "2019-12-29 08:00");
    yearly.use_date = true;
    yearly.every_year = true;
    Event new_year = dated_event("new year", "2019-01-01 00:00");
    new_year.use_date = true;
    new_year.every_year = true;
    Event once = dated_event("once", "2025-12-29 23:59:59");
    once.use_date = true;
    const EventList events{share(hourly), share(mondays_from), share(yearly), share(new_year), share(once)};
    // Mondays after a week: one a year before its New Year, one on New Year's Day.
    for (const DateTime now : {DateTime::of(2025, 12, 24, 12), DateTime::of(2028, 12, 27, 12)}) {
        SCOPED_TRACE(now.to_string());
        std::ostringstream sink;
        ScheduleEngine at(fixed_clock(now), sink);
        RunTimeList monday;
        for (const RunTimePtr& runtime : at.generate(events, 1))
            if (runtime->start.date().weekday() == 0) monday.push_back(runtime);
        // Sets the stored week to the current one, so the last check of this loop can tell whether
        // generate_day changed it. It also fills week_start, which the next line dereferences.
        at.get_current_week(0);
        const DateTime day = at.week_start->add_days(7);
        // The time of day passed in must not matter: with 15:00 the starts from 00:00 on are still
        // expected.
        const RunTimeList alone = at.generate_day(events, day.at_time(15, 0, 0));
        EXPECT_EQ(starts_of(alone), starts_of(monday));
        ASSERT_FALSE(alone.empty());
        for (std::size_t i = 0; i + 1 < alone.size(); ++i) EXPECT_EQ(alone[i]->end, alone[i + 1]->start);
        // The last run time ends with the day, where in the week's list it would last until
        // Tuesday's first start. That is why the ends are not compared with those of the Monday
        // list.
        EXPECT_EQ(alone.back()->end, day.at_time(23, 59, 59));
        // Comparing the event handles also checks the order of events that start in the same
        // second.
        for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(alone[i]->event, monday[i]->event);
        EXPECT_EQ(at.week_start, day.add_days(-7));
    }
    // The limit of starts holds for the day: 24 * 30,000 starts are built
    // where a week of them (168 * 30,000) is refused.
    std::string minutes;
    for (int i = 0; i < 30'000; ++i) minutes += "9,";
    const EventList big{share(hourly_event("big", std::string(24, '1'), minutes))};
    EXPECT_THROW(engine.generate(big), SchedulerFileError);
    EXPECT_EQ(engine.generate_day(big, DateTime::of(2025, 1, 13)).size(), 720'000u);
}

// The date has no time part, so its launch time is 00:00:00. The mask chooses Saturday and Sunday,
// and the 2020 date does not keep the event out of this week.
TEST_F(EngineTest, DateOnlyTimeTypeZeroRunsAtMidnightOnTheMaskDays) {
    Event event = dated_event("1", "2020-05-05");
    event.use_days_of_week = true;
    event.days = "1000001";
    EXPECT_EQ(starts_of(generate({event})), (std::vector<std::string>{"2025-01-11 00:00:00", "2025-01-12 00:00:00"}));
}

TEST_F(EngineTest, SortsStablyAndSetsEnds) {
    // A at 06:00 and 07:00 daily on Monday only; B at 07:00 (a duplicate minute) and C at 23:59:59 on Sunday.
    const Event a = hourly_event("A", hours_mask({6, 7}), "", "0100000");
    const Event b = hourly_event("B", hours_mask({7}), "0, 0", "0100000");
    Event c = hourly_event("C", hours_mask({23}), "59", "1000000");
    c.seconds = 59;
    const RunTimeList runtimes = generate({a, b, c});
    ASSERT_EQ(runtimes.size(), 5u);
    const auto describe = [](const RunTimePtr& r) {
        return r->event->id + " " + r->start.to_string() + " -> " + r->end.to_string();
    };
    // Each end is the next record's start, so of the three records at 07:00 the first two have no
    // length and only the last one runs on, until C. C starts in the week's last second and ends
    // in it too.
    EXPECT_EQ(describe(runtimes[0]), "A 2025-01-06 06:00:00 -> 2025-01-06 07:00:00");
    EXPECT_EQ(describe(runtimes[1]), "A 2025-01-06 07:00:00 -> 2025-01-06 07:00:00");
    EXPECT_EQ(describe(runtimes[2]), "B 2025-01-06 07:00:00 -> 2025-01-06 07:00:00");
    EXPECT_EQ(describe(runtimes[3]), "B 2025-01-06 07:00:00 -> 2025-01-12 23:59:59");
    EXPECT_EQ(describe(runtimes[4]), "C 2025-01-12 23:59:59 -> 2025-01-12 23:59:59");
    EXPECT_EQ(runtimes[0]->event->id, "A");
    EXPECT_FALSE(runtimes[0]->conflict);  // marks are the analyser's job
}

TEST_F(EngineTest, LastRunTimeEndsAtTheEndOfTheWeek) {
    const RunTimeList runtimes = generate({hourly_event("1", hours_mask({9}), "", "0100000")});
    ASSERT_EQ(runtimes.size(), 1u);
    EXPECT_EQ(runtimes[0]->end.to_string(), "2025-01-12 23:59:59");
    // With no run times there is no last record whose end could be set, and the result is just
    // empty.
    EXPECT_TRUE(generate({}).empty());
}

TEST_F(EngineTest, InvalidMinutesAndSecondsAreSkippedWithOneWarningPerEvent) {
    // The long number is 2^64 + 59. Cut down to 64 bits it would become 59 and pass as a valid
    // minute, so it has to be rejected by its full value. Of the five items only 5 gives a start,
    // at 06:05.
    Event minutes = hourly_event("7", hours_mask({6}), "5, x5, 75, -1, 18446744073709551675", "0100000");
    minutes.name = "Morning Show";
    Event seconds = hourly_event("8", hours_mask({6}), "0", "0100000");
    seconds.name = "Jingle";
    seconds.seconds = 60;
    seconds.raw_data = Section("Seconds=60\n");
    const RunTimeList runtimes = generate({minutes, seconds});
    EXPECT_EQ(starts_of(runtimes), (std::vector<std::string>{"2025-01-06 06:05:00"}));
    EXPECT_EQ(warnings.str(),
              "Warning: event ID \"7\", TaskName \"Morning Show\": ignored minute \"x5\", minute \"75\", "
              "minute \"-1\", minute \"18446744073709551675\"; starts built from these values are skipped.\n"
              "Warning: event ID \"8\", TaskName \"Jingle\": ignored second \"60\"; starts built from these "
              "values are skipped.\n");

    // A name from the file cannot steer the terminal or break the line.
    warnings.str({});
    minutes.name = "Morning\x1b[2J\nShow";
    generate({minutes});
    EXPECT_TRUE(warnings.str().starts_with("Warning: event ID \"7\", TaskName \"Morning\\x1b[2J\\nShow\": ignored "))
        << warnings.str();

    // The same event in another computation is reported again, as earlier warnings are not
    // remembered. It takes a single line although four values are ignored.
    warnings.str({});
    generate({minutes});
    const std::string again = warnings.str();
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 1) << "once per computation";
}

// A bad value is reported only if it cost the week a start. Each event here has an unusable
// minute, but is already ruled out by being disabled or by having no hours or no day in this week.
TEST_F(EngineTest, NoWarningWhenNoStartOfTheWeekWasSkipped) {
    Event disabled = hourly_event("1", hours_mask({6}), "x");
    disabled.enabled = false;
    const Event no_hours = hourly_event("2", "", "x");
    const Event no_days = hourly_event("3", hours_mask({6}), "x", "0000000");
    Event not_this_week = dated_event("4", "2030-01-01");
    not_this_week.use_date = true;
    not_this_week.time_type = 1;
    not_this_week.hours = hours_mask({6});
    // Out of range, but the event's date is in 2030, so no start of this week is lost to it.
    not_this_week.minutes = "99";
    EXPECT_TRUE(generate({disabled, no_hours, no_days, not_this_week}).empty());
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(EngineTest, EqualStartsKeepFileOrderInLongLists) {
    // Enough run times for the sort to leave its small-input path: 26 events
    // whose starts coincide, listed against their start order.
    std::vector<Event> events;
    for (int i = 0; i < 26; ++i) {
        events.push_back(hourly_event(std::string(1, static_cast<char>('a' + i)),
                                      hours_mask({i % 2 == 0 ? 9 : 6}), "0", "0100000"));
    }
    EventList list;
    for (const Event& event : events) list.push_back(share(event));
    const RunTimeList runtimes = engine.generate(list);
    std::string order;
    for (const auto& runtime : runtimes) order += runtime->event->id;
    // Events at odd indexes, b to z, start at 06:00 and come first; those at even indexes, a to y,
    // follow at 09:00. Inside each half the letters stay in file order.
    EXPECT_EQ(order, "bdfhjlnprtvxzacegikmoqsuwy");
}

// Many events over the whole week, with starts shared within and across
// events and days: the week's list is each event's own list merged by start,
// equal starts in file order, exactly as a plain stable sort would have it.
TEST_F(EngineTest, AWeekOfManyEventsIsTheirListsMergedStablyByStart) {
    const char* masks[] = {"1111111", "0100000", "1000001", "0011100", "1010101"};
    const char* minutes[] = {"0", "0, 30, 0", "59, 0", "15", "0, 0, 0"};
    EventList list;
    for (int i = 0; i < 60; ++i) {
        // The minutes change with every event and the mask after every five, so the first 25
        // events cover all pairs of the two. The hours may coincide, as for i = 0, where three of
        // the four are hour 0; the mask then simply has fewer hours set.
        Event event = hourly_event("e" + std::to_string(i), hours_mask({i % 24, (i * 7) % 24, 23, 0}), minutes[i % 5],
                                   masks[(i / 5) % 5]);
        event.seconds = i % 3 == 0 ? 30 : 0;
        list.push_back(share(event));
    }
    std::vector<std::pair<DateTime, const Event*>> expected;
    // Each event is computed alone and the lists are joined in file order, so the stable sort
    // below leaves equal starts in that order. The raw pointers stay valid because the list holds
    // the events.
    for (const EventPtr& event : list)
        for (const RunTimePtr& runtime : engine.generate({event})) expected.emplace_back(runtime->start, event.get());
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    const RunTimeList runtimes = engine.generate(list);
    ASSERT_EQ(runtimes.size(), expected.size());
    for (std::size_t i = 0; i < runtimes.size(); ++i) {
        ASSERT_EQ(runtimes[i]->start, expected[i].first) << i;
        ASSERT_EQ(runtimes[i]->event.get(), expected[i].second) << i;
        // Ends depend on the merged list, so they are checked against the next expected start, and
        // against the week's last second for the final record.
        ASSERT_EQ(runtimes[i]->end, i + 1 < runtimes.size() ? expected[i + 1].first : DateTime::of(2025, 1, 12, 23, 59, 59))
            << i;
    }
}

TEST_F(EngineTest, TheClockIsReadAtEveryCall) {
    DateTime now = DateTime::of(2025, 1, 12, 23, 59, 59);
    std::ostringstream sink;
    // The clock refers to the local variable, so changing it moves the engine's time without
    // building a new engine.
    ScheduleEngine at([&now] { return now; }, sink);
    const EventList events{share(hourly_event("1", hours_mask({6})))};
    EXPECT_EQ(at.generate(events).front()->start.to_string(), "2025-01-06 06:00:00");
    now = now.add_seconds(1);  // Monday 00:00:00
    EXPECT_EQ(at.generate(events).front()->start.to_string(), "2025-01-13 06:00:00");
}

TEST_F(EngineTest, EachCallMakesNewRecords) {
    const Event event = hourly_event("1", hours_mask({6}));
    const RunTimeList first = generate({event});
    const RunTimeList second = generate({event}, 1);
    // Read only after the second call, so records reused or shifted by that call would show here.
    EXPECT_EQ(first.front()->start.to_string(), "2025-01-06 06:00:00");
    EXPECT_EQ(second.front()->start.to_string(), "2025-01-13 06:00:00");
    EXPECT_EQ(first.back()->end.to_string(), "2025-01-12 23:59:59");
}

TEST_F(EngineTest, AWeeksRecordsLieInListOrderInOneBlock) {
    RunTimeList runtimes = generate({hourly_event("A", hours_mask({9, 6}), "30, 0"), hourly_event("B", hours_mask({6}))});
    // A has 2 hours * 2 minutes * 7 days = 28 starts and B has 7.
    ASSERT_EQ(runtimes.size(), 35u);
    // Neighbours in the sorted list must be neighbours in memory, although A's launch times are
    // produced unsorted, with 06:30 before 06:00.
    for (std::size_t i = 1; i < runtimes.size(); ++i) EXPECT_EQ(runtimes[i].get(), runtimes[i - 1].get() + 1);
    // The event list of the call is gone; one handle keeps the whole block.
    const RunTimePtr kept = runtimes[1];
    runtimes.clear();
    EXPECT_EQ(kept->event->name, "Event B");
    // Steps back to the first record, whose own handle was dropped by clear(). This is valid only
    // because all records of the call share one block with one ownership.
    EXPECT_EQ((kept.get() - 1)->event->name, "Event A");
}

}  // namespace
}  // namespace tallomar
