/*
 * Feeds hand-made run times and a selection of public entries to `PublicCalendarEngine::detect`
 * and compares the program blocks that come back with expected lists. The helpers build both sides
 * from one fixed week, so a case needs only start times and the blocks they should form. The event
 * ID is the link: a run time counts through the entry that has its event's ID, and the block
 * carries that entry's texts. The tests go from chaining within a day, through the join at
 * midnight, to the limit on blocks, the filtering of entries and the order of equal starts. The
 * join and the block's duration are also tested directly.
 */
#include "public/public_calendar_engine.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/public_printers.h"
#include "util/errors.h"

namespace tallomar {
namespace {

// Monday 6 January 2025 plus `day` days, at the given time.
DateTime at(int day, int hour, int minute = 0, int second = 0) {
    // Day 7 is allowed: `at(7, 0)` is the midnight that ends Sunday, needed as the end of a block
    // that runs to the end of the week.
    return DateTime::of(2025, 1, 6).add_days(day).at_time(hour, minute, second);
}

EventPtr make_event(const std::string& id) {
    Event event;
    event.id = id;
    // The refusal message quotes this name as the TaskName, so it is kept different from the
    // public names of the entries.
    event.name = "Event " + id;
    return std::make_shared<const Event>(event);
}

// The end of a run time is never read: give it a value that would show.
RunTimePtr make_runtime(const EventPtr& event, DateTime start) {
    return std::make_shared<RunTime>(event, start, DateTime());
}

// Order and repeats of `starts` are kept as given, so a case can hand the engine unsorted or
// duplicate starts. All the run times share the one event.
RunTimeList runtimes_of(const EventPtr& event, const std::vector<DateTime>& starts) {
    RunTimeList list;
    for (const DateTime& start : starts) list.push_back(make_runtime(event, start));
    return list;
}

// Its ID must stay equal to the one given to `make_event("1")`, or the cases built on it would
// detect nothing.
const PublicCalendarEntry kEntry{"1", "Night Music", "Until dawn", "#112233"};

// Copies the entry's texts into the expected block, so a comparison also fails when a block has
// the right times but another entry's name, description or colour.
PublicProgramBlock block(DateTime start, DateTime end, std::int64_t count, const PublicCalendarEntry& entry = kEntry) {
    return {entry.event_id, entry.public_name, entry.description, entry.color, start, end, count};
}

PublicCalendarConfig selection_of(const std::vector<PublicCalendarEntry>& entries) {
    PublicCalendarConfig config;
    for (const auto& entry : entries) config.set_entry(entry);
    return config;
}

struct DetectCase {
    const char* label;
    std::vector<DateTime> starts;
    std::vector<PublicProgramBlock> expected;
};

// Runs each case with a new engine on one event and the one entry `kEntry`. The lists are compared
// whole: order, ends, counts and texts must all match.
void expect_blocks_of_one_event(const std::vector<DetectCase>& cases) {
    const EventPtr event = make_event("1");
    const PublicCalendarConfig config = selection_of({kEntry});
    for (const DetectCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PublicCalendarEngine().detect(runtimes_of(event, c.starts), config), c.expected);
    }
}

// The starts ascend only if `hours` does, since the days are the outer loop.
std::vector<DateTime> every_day_at(const std::vector<int>& hours) {
    std::vector<DateTime> starts;
    for (int day = 0; day < 7; ++day)
        for (int hour : hours) starts.push_back(at(day, hour));
    return starts;
}

TEST(PublicCalendarEngine, WorkedExamples) {
    // Monday's hours 0 to 4 have no evening before them in the data, so they stand alone as a
    // block of 5 starts.
    std::vector<PublicProgramBlock> nights = {block(at(0, 0), at(0, 5), 5)};
    // Each of the six nights takes 22:00 and 23:00 from one day and 0:00 to 4:00 from the next: 2
    // + 5 = 7 starts.
    for (int day = 0; day < 6; ++day) nights.push_back(block(at(day, 22), at(day + 1, 5), 7));
    // Sunday evening has no following morning and ends at midnight. In all 5 + 6 * 7 + 2 = 49
    // starts, the 7 hours of 7 days.
    nights.push_back(block(at(6, 22), at(7, 0), 2));
    std::vector<int> all_hours(24);
    for (int hour = 0; hour < 24; ++hour) all_hours[hour] = hour;

    // A block ends one step after its last start. The step is the chain's last gap, or 60 minutes
    // for a single start: 20:00, 21:05, 22:10 has a last gap of 65 minutes and ends at 23:15.
    // Starts 30 minutes apart do not chain and give two overlapping one-hour blocks. The full week
    // gives one block of 7 * 24 = 168 starts, so a joined block can go on joining at each later
    // midnight.
    expect_blocks_of_one_event({
        {"three hours", {at(0, 20), at(0, 21), at(0, 22)}, {block(at(0, 20), at(0, 23), 3)}},
        {"up to midnight", {at(0, 20), at(0, 21), at(0, 22), at(0, 23)}, {block(at(0, 20), at(1, 0), 4)}},
        {"joined at midnight",
         {at(0, 22), at(0, 23), at(1, 0), at(1, 1), at(1, 2), at(1, 3), at(1, 4)},
         {block(at(0, 22), at(1, 5), 7)}},
        {"steps of 65 minutes", {at(0, 20), at(0, 21, 5), at(0, 22, 10)}, {block(at(0, 20), at(0, 23, 15), 3)}},
        {"single start", {at(0, 18)}, {block(at(0, 18), at(0, 19), 1)}},
        {"half an hour apart", {at(0, 10), at(0, 10, 30)},
         {block(at(0, 10), at(0, 11), 1), block(at(0, 10, 30), at(0, 11, 30), 1)}},
        {"every hour of the week", every_day_at(all_hours), {block(at(0, 0), at(7, 0), 168)}},
        {"every night", every_day_at({0, 1, 2, 3, 4, 22, 23}), nights},
    });
}

TEST(PublicCalendarEngine, ChainBoundsStepsAndMidnight) {
    // The gap may be 60 minutes give or take 10, bounds included, measured to the second: 20:59:30
    // plus its step of 59:30 ends at 21:59. Only consecutive starts are compared, so half-hourly
    // starts stay single although every second one is an hour apart. Across midnight the blocks
    // must touch: 23:30 plus an hour meets 0:30 and joins, while 23:00 ends at 0:00 and leaves
    // 0:05 apart, though 65 minutes would chain within a day.
    expect_blocks_of_one_event({
        {"gaps of exactly 50 and 70 minutes chain", {at(0, 20), at(0, 20, 50), at(0, 22)},
         {block(at(0, 20), at(0, 23, 10), 3)}},
        {"49:59 does not chain", {at(0, 20), at(0, 20, 49, 59)},
         {block(at(0, 20), at(0, 21), 1), block(at(0, 20, 49, 59), at(0, 21, 49, 59), 1)}},
        {"70:01 does not chain", {at(0, 20), at(0, 21, 10, 1)},
         {block(at(0, 20), at(0, 21), 1), block(at(0, 21, 10, 1), at(0, 22, 10, 1), 1)}},
        {"seconds count in the last step", {at(0, 20), at(0, 20, 59, 30)}, {block(at(0, 20), at(0, 21, 59), 2)}},
        {"end follows the last step", {at(0, 20), at(0, 21), at(0, 22, 5)}, {block(at(0, 20), at(0, 23, 10), 3)}},
        {"every 30 minutes", {at(0, 20), at(0, 20, 30), at(0, 21), at(0, 21, 30)},
         {block(at(0, 20), at(0, 21), 1), block(at(0, 20, 30), at(0, 21, 30), 1), block(at(0, 21), at(0, 22), 1),
          block(at(0, 21, 30), at(0, 22, 30), 1)}},
        {"every two hours", {at(0, 20), at(0, 22)}, {block(at(0, 20), at(0, 21), 1), block(at(0, 22), at(0, 23), 1)}},
        {"same start twice is one start", {at(0, 20), at(0, 20)}, {block(at(0, 20), at(0, 21), 1)}},
        {"an hourly chain with each start repeated", {at(0, 20), at(0, 20), at(0, 21), at(0, 21), at(0, 21), at(0, 22)},
         {block(at(0, 20), at(0, 23), 3)}},
        {"rhythm off the full hour joins", {at(0, 22, 30), at(0, 23, 30), at(1, 0, 30), at(1, 1, 30)},
         {block(at(0, 22, 30), at(1, 2, 30), 4)}},
        {"rhythm broken at midnight", {at(0, 23), at(1, 0, 5), at(1, 1, 5)},
         {block(at(0, 23), at(1, 0), 1), block(at(1, 0, 5), at(1, 2, 5), 2)}},
        {"input in any order", {at(1, 1), at(0, 23), at(1, 0), at(0, 22)}, {block(at(0, 22), at(1, 2), 4)}},
    });
}

// A week of more blocks than a page can hold is refused before any is made,
// naming the event that forms the most; at the limit it is detected.  Starts
// repeated at one second do not count twice.
TEST(PublicCalendarEngine, AWeekOfTooManyBlocksIsRefusedNamingItsLargestEvent) {
    const EventPtr small = make_event("1");
    const EventPtr large = make_event("2");
    const PublicCalendarConfig config = selection_of({kEntry, {"2", "Every Few Minutes"}});
    RunTimeList runtimes = runtimes_of(small, {at(0, 20), at(1, 20), at(2, 20)});
    for (int minute = 0; minute < 60; minute += 20)  // three one-hour blocks an hour, none chained
        for (int hour = 0; hour < 24; ++hour) {
            // Each start is added twice, so counting run times instead of distinct starts would
            // give 144 for this event and not the 72 in the message.
            runtimes.push_back(make_runtime(large, at(3, hour, minute)));
            runtimes.push_back(make_runtime(large, at(3, hour, minute)));
        }
    // 3 + 72 blocks.
    try {
        PublicCalendarEngine().detect(runtimes, config, {74});
        ADD_FAILURE() << "not refused";
    } catch (const SchedulerFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the week has more than 74 program blocks to publish (event ID \"2\", TaskName \"Event 2\" alone "
                  "forms 72); check that event's timing in the scheduler file");
    }
    // The limit itself is allowed: 75 blocks pass at 75 and are refused at 74.
    EXPECT_EQ(PublicCalendarEngine().detect(runtimes, config, {75}).size(), 75u);
    // Blocks from the limit's date on do not count: Thursday's are left out.
    EXPECT_EQ(PublicCalendarEngine().detect(runtimes, config, {3, at(3, 0)}).size(), 75u);
    // Only the three blocks before Thursday count here, which is over 2 but was within 3 above.
    // The date narrows the count alone: the call that passed still returned all 75 blocks.
    EXPECT_THROW(PublicCalendarEngine().detect(runtimes, config, {2, at(3, 0)}), SchedulerFileError);
    EXPECT_EQ(PublicCalendarEngine().detect(runtimes, config).size(), 75u);
}

TEST(PublicCalendarEngine, OnlyEnabledEntriesCount) {
    const EventPtr on = make_event("1");
    const EventPtr off = make_event("2");
    const EventPtr unlisted = make_event("3");
    const PublicCalendarConfig config = selection_of({kEntry, {"2", "Off", "", "#000000", false}});
    // One run time for each way to be passed over: a disabled entry, no event, a null pointer and
    // an event without an entry. The two that remain form one block of 2 starts.
    RunTimeList runtimes = {make_runtime(off, at(0, 20)), make_runtime(nullptr, at(0, 20)), nullptr,
                            make_runtime(unlisted, at(0, 21)), make_runtime(on, at(0, 20)),
                            make_runtime(on, at(0, 21))};
    const PublicCalendarEngine engine;
    EXPECT_EQ(engine.detect(runtimes, config), std::vector<PublicProgramBlock>{block(at(0, 20), at(0, 22), 2)});

    EXPECT_TRUE(engine.detect({}, config).empty());
    EXPECT_TRUE(engine.detect(runtimes, selection_of({{"1", "Off", "", "#000000", false}})).empty());
    EXPECT_TRUE(engine.detect(runtimes, PublicCalendarConfig()).empty());
}

TEST(PublicCalendarEngine, EqualStartsKeepTheOrderOfFirstAppearance) {
    const PublicCalendarEntry a{"A", "Alpha"};
    const PublicCalendarEntry b{"B", "Beta"};
    const EventPtr event_a = make_event("A");
    const EventPtr event_b = make_event("B");
    // Beta comes first here but second in the selection, so the expected order shows that the run
    // times decide a tie, not the entries.
    const RunTimeList runtimes = {make_runtime(event_b, at(0, 20)), make_runtime(event_a, at(0, 20))};
    EXPECT_EQ(PublicCalendarEngine().detect(runtimes, selection_of({a, b})),
              (std::vector<PublicProgramBlock>{block(at(0, 20), at(0, 21), 1, b), block(at(0, 20), at(0, 21), 1, a)}));
}

// The join looks only at neighbours in the list sorted by start. With Y's 0:00 block ahead of X's,
// Y stands between X's two halves and they stay apart with 2 starts each. With X's first, the
// halves are neighbours and become one block of 4.
TEST(PublicCalendarEngine, MidnightJoinDependsOnTheOrderOfEqualStarts) {
    const PublicCalendarEntry x{"X", "X show"};
    const PublicCalendarEntry y{"Y", "Y show"};
    const EventPtr event_x = make_event("X");
    const EventPtr event_y = make_event("Y");
    const PublicCalendarConfig config = selection_of({x, y});
    const RunTimeList monday = runtimes_of(event_x, {at(0, 22), at(0, 23)});
    const RunTimePtr y_tuesday = make_runtime(event_y, at(1, 0));
    const RunTimeList x_tuesday = runtimes_of(event_x, {at(1, 0), at(1, 1)});

    RunTimeList y_first = monday;
    y_first.push_back(y_tuesday);
    y_first.insert(y_first.end(), x_tuesday.begin(), x_tuesday.end());
    EXPECT_EQ(PublicCalendarEngine().detect(y_first, config),
              (std::vector<PublicProgramBlock>{block(at(0, 22), at(1, 0), 2, x), block(at(1, 0), at(1, 1), 1, y),
                                               block(at(1, 0), at(1, 2), 2, x)}));

    RunTimeList x_first = monday;
    x_first.insert(x_first.end(), x_tuesday.begin(), x_tuesday.end());
    x_first.push_back(y_tuesday);
    EXPECT_EQ(PublicCalendarEngine().detect(x_first, config),
              (std::vector<PublicProgramBlock>{block(at(0, 22), at(1, 2), 4, x), block(at(1, 0), at(1, 1), 1, y)}));
}

TEST(PublicCalendarEngine, DetectChangesNeitherArgument) {
    const EventPtr event = make_event("1");
    // Deliberately out of order, so that sorting the caller's list in place would show.
    const RunTimeList runtimes = runtimes_of(event, {at(0, 23), at(0, 22), at(1, 0)});
    const std::vector<RunTimePtr> order_before = runtimes;
    const PublicCalendarConfig config = selection_of({kEntry});
    const auto entries_before = config.entries.values();

    PublicCalendarEngine().detect(runtimes, config);
    EXPECT_EQ(runtimes, order_before);
    // The list comparison above sees only which pointers are held, so a changed run time has to be
    // looked for in its fields.
    EXPECT_EQ(runtimes[0]->start, at(0, 23));
    EXPECT_EQ(runtimes[0]->end, DateTime());
    EXPECT_EQ(config.entries.values(), entries_before);
}

TEST(PublicCalendarEngine, MergeJoinsTouchingNeighboursKeepingTheEarlierTexts) {
    const PublicCalendarEntry earlier{"1", "Earlier", "first half", "#111111"};
    const PublicCalendarEntry later{"1", "Later", "second half", "#222222"};
    const PublicCalendarEntry other{"2", "Other"};
    // Joins run on through the list, and not only at midnight: 2 + 3 + 1 = 6 starts from 22:00 to
    // 4:00, under the first block's texts. The last block touches at 4:00 too but has another
    // event ID, so it stays.
    EXPECT_EQ(PublicCalendarEngine::_merge_midnight_blocks({block(at(0, 22), at(1, 0), 2, earlier),
                                                            block(at(1, 0), at(1, 3), 3, later),
                                                            block(at(1, 3), at(1, 4), 1, later),
                                                            block(at(1, 4), at(1, 5), 1, other)}),
              (std::vector<PublicProgramBlock>{block(at(0, 22), at(1, 4), 6, earlier),
                                               block(at(1, 4), at(1, 5), 1, other)}));
    EXPECT_TRUE(PublicCalendarEngine::_merge_midnight_blocks({}).empty());
}

TEST(PublicCalendarEngine, StepAndToleranceAreSetAtConstruction) {
    const PublicCalendarEngine engine(30, 5);
    EXPECT_EQ(engine.repeat_minutes, 30);
    EXPECT_EQ(engine.tolerance_minutes, 5);
    // With a step of 30 and a tolerance of 5, gaps from 25 to 35 minutes chain. The gaps are 25,
    // 30 and 65, so the first three starts form a block ending at 20:55 + 30 = 21:25. The lone
    // 22:00 lasts the set step of 30 minutes, not an hour.
    const RunTimeList runtimes = runtimes_of(make_event("1"), {at(0, 20), at(0, 20, 25), at(0, 20, 55), at(0, 22)});
    EXPECT_EQ(engine.detect(runtimes, selection_of({kEntry})),
              (std::vector<PublicProgramBlock>{block(at(0, 20), at(0, 21, 25), 3),
                                               block(at(0, 22), at(0, 22, 30), 1)}));
}

TEST(PublicProgramBlock, DurationIsRoundedDownToWholeMinutes) {
    EXPECT_EQ(block(at(0, 20), at(0, 20, 59, 59), 1).duration_minutes(), 59);
    // Across midnight the dates count too: 22:00 to 5:00 is 7 * 60 = 420 minutes.
    EXPECT_EQ(block(at(0, 22), at(1, 5), 7).duration_minutes(), 420);
}

}  // namespace
}  // namespace tallomar
