/*
 * Checks how run times become the blocks of the public calendar, including where one program's
 * start ends another's block. Each case describes a small station as programs with starts, a
 * length and a published flag; station_of turns them into run times and a configuration, and
 * detect passes both to PublicCalendarEngine. The result is compared with the expected blocks as a
 * whole list, so order, bounds and start counts must all agree. The last test also calls
 * on_air_blocks directly on blocks that are already finished.
 */
#include "public/on_air_blocks.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/public_printers.h"

namespace tallomar {
namespace {

// Monday 6 January 2025 plus `day` days, at the given time.
DateTime at(int day, int hour, int minute = 0, int second = 0) {
    // Day 0 is the Monday, so at(1, 0) is the midnight that ends it. Blocks across midnight are
    // written with the next day's number.
    return DateTime::of(2025, 1, 6).add_days(day).at_time(hour, minute, second);
}

// A small station: each program is an event with its starts and its entry.
struct Program {
    std::string id;
    std::vector<DateTime> starts;
    // Automatic unless a case sets it: the block then ends an hour after the last start of its
    // chain, or earlier where another program cuts it.
    ProgramLength length = ProgramLength::automatic();
    bool published = true;
};

// Run times and configuration are kept together because the engine needs both: the starts come
// from the first, published and length from the second.
struct Station {
    RunTimeList runtimes;
    PublicCalendarConfig config;
};

Station station_of(const std::vector<Program>& programs) {
    Station station;
    for (const Program& program : programs) {
        Event event;
        event.id = program.id;
        event.name = program.id;
        // All run times of a program share this one event. Their end is a default-constructed
        // DateTime, so the expected block ends come from starts and lengths alone.
        const EventPtr shared = std::make_shared<const Event>(event);
        for (const DateTime& start : program.starts)
            station.runtimes.push_back(std::make_shared<RunTime>(shared, start, DateTime()));
        // Public name and id are the same text, which lets block() build the expected value from
        // the id alone. Description and colour keep their defaults.
        PublicCalendarEntry entry{program.id, program.id};
        entry.enabled = program.published;
        entry.length = program.length;
        station.config.set_entry(entry);
    }
    return station;
}

// Block of program `id` (public name = id, default texts and colour).
PublicProgramBlock block(const std::string& id, DateTime start, DateTime end, std::int64_t count) {
    // The order follows the fields of PublicProgramBlock. The count is the number of starts that
    // the block covers, not its hours.
    return {id, id, "", DEFAULT_PUBLIC_COLOR, start, end, count};
}

std::vector<PublicProgramBlock> detect(const std::vector<Program>& programs) {
    const Station station = station_of(programs);
    return PublicCalendarEngine().detect(station.runtimes, station.config);
}

struct AirCase {
    const char* label;
    std::vector<Program> programs;
    std::vector<PublicProgramBlock> expected;
};

// Compares complete lists, so an extra block, a missing one or another order fails the case.
void expect_aired(const std::vector<AirCase>& cases) {
    for (const AirCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(detect(c.programs), c.expected);
    }
}

// A chain of three starts an hour apart; uncut, it is one block from 09:05 to 12:05 with count 3.
const std::vector<DateTime> kMorningShow = {at(0, 9, 5), at(0, 10, 5), at(0, 11, 5)};

// In the first case the guest at 10:30 ends the show's block after its starts at 09:05 and 10:05,
// hence count 2. The show's start at 11:05 then ends the guest, whose own hour would last until
// 11:30, and opens a new show block with count 1.
TEST(OnAirBlocks, AnotherProgramsStartCutsAnAutomaticBlock) {
    expect_aired({
        {"a guest inside a morning show: the show resumes at its next start, the guest ends there",
         {{"show", kMorningShow}, {"guest", {at(0, 10, 30)}}},
         {block("show", at(0, 9, 5), at(0, 10, 30), 2), block("guest", at(0, 10, 30), at(0, 11, 5), 1),
          block("show", at(0, 11, 5), at(0, 12, 5), 1)}},
        {"a guest after the show's last start: the show ends there and does not resume",
         {{"show", kMorningShow}, {"guest", {at(0, 11, 30)}}},
         {block("show", at(0, 9, 5), at(0, 11, 30), 3), block("guest", at(0, 11, 30), at(0, 12, 30), 1)}},
        {"a one-off at 10:30 beside a brunch from 11:05: the one-off ends at 11:05",
         {{"sports", {at(6, 10, 30)}}, {"brunch", {at(6, 11, 5), at(6, 12, 5)}}},
         {block("sports", at(6, 10, 30), at(6, 11, 5), 1), block("brunch", at(6, 11, 5), at(6, 13, 5), 2)}},
        {"two one-offs inside one chain of :05 starts",
         {{"show", kMorningShow}, {"first", {at(0, 9, 30)}}, {"second", {at(0, 11, 20)}}},
         {block("show", at(0, 9, 5), at(0, 9, 30), 1), block("first", at(0, 9, 30), at(0, 10, 5), 1),
          block("show", at(0, 10, 5), at(0, 11, 20), 2), block("second", at(0, 11, 20), at(0, 12, 20), 1)}},
        {"a start that meets the block's end cuts nothing",
         {{"show", kMorningShow}, {"next", {at(0, 12, 5)}}},
         {block("show", at(0, 9, 5), at(0, 12, 5), 3), block("next", at(0, 12, 5), at(0, 13, 5), 1)}},
    });
}

// A cut needs a published start strictly inside the block and not at a moment when the block's own
// program starts too. The guest at 10:05 coincides with a start of the show, so both blocks keep
// their full length and overlap.
TEST(OnAirBlocks, EqualStartsStaySideBySideAndUnpublishedStartsCutNothing) {
    expect_aired({
        {"two programs at the same second",
         {{"a", {at(0, 20), at(0, 21)}}, {"b", {at(0, 20)}}},
         {block("a", at(0, 20), at(0, 22), 2), block("b", at(0, 20), at(0, 21), 1)}},
        {"another program starts where the show starts again: the show goes on",
         {{"show", kMorningShow}, {"guest", {at(0, 10, 5)}}},
         {block("show", at(0, 9, 5), at(0, 12, 5), 3), block("guest", at(0, 10, 5), at(0, 11, 5), 1)}},
        {"an unpublished event's start",
         {{"show", kMorningShow}, {"hidden", {at(0, 10, 30)}, ProgramLength::automatic(), false}},
         {block("show", at(0, 9, 5), at(0, 12, 5), 3)}},
        {"a program started around the clock is not shown: it cuts nothing and is not cut",
         {{"show", kMorningShow}, {"news", [] {
               // Twenty-four hourly starts from 00:00 to 23:00. The block is still in the result,
               // from midnight to midnight with count 24, but the show's start at 09:05 does not
               // shorten it.
               std::vector<DateTime> hours;
               for (int hour = 0; hour < 24; ++hour) hours.push_back(at(0, hour));
               return hours;
           }()}},
         {block("news", at(0, 0), at(1, 0), 24), block("show", at(0, 9, 5), at(0, 12, 5), 3)}},
    });
}

// The night chain runs from 22:00 to 03:00 with five starts. The cut at 00:30 must split the
// joined block and not the part of one day: three starts fall before it, and two remain from 01:00
// on.
TEST(OnAirBlocks, ACutAcrossMidnightAndTheMondayAfter) {
    expect_aired({
        {"a night show joined at midnight, cut by a one-off after midnight",
         {{"night", {at(0, 22), at(0, 23), at(1, 0), at(1, 1), at(1, 2)}}, {"flash", {at(1, 0, 30)}}},
         {block("night", at(0, 22), at(1, 0, 30), 3), block("flash", at(1, 0, 30), at(1, 1), 1),
          block("night", at(1, 1), at(1, 3), 2)}},
    });
}

// A fixed length counts from the block's first start: 420 minutes from 22:00 end at 05:00. It is
// not cut by other programs, while its own start still cuts an automatic block. For until_next the
// limit is 18 hours: from 18:00 it reaches 12:00 next day, so a start at 12:01 is too late and the
// block falls back to its automatic end at 20:00.
TEST(OnAirBlocks, OperatorsLengths) {
    expect_aired({
        {"90 minutes from each block's start, over another program",
         {{"talk", {at(0, 9), at(1, 9)}, ProgramLength::fixed(90)}, {"news", {at(0, 10)}}},
         {block("talk", at(0, 9), at(0, 10, 30), 1), block("news", at(0, 10), at(0, 11), 1),
          block("talk", at(1, 9), at(1, 10, 30), 1)}},
        {"a fixed length over a chain and across midnight is one block per joined chain",
         {{"night", {at(0, 22), at(0, 23), at(1, 0)}, ProgramLength::fixed(420)}},
         {block("night", at(0, 22), at(1, 5), 3)}},
        {"a fixed block's start cuts an automatic block",
         {{"show", kMorningShow}, {"talk", {at(0, 10, 30)}, ProgramLength::fixed(15)}},
         {block("show", at(0, 9, 5), at(0, 10, 30), 2), block("talk", at(0, 10, 30), at(0, 10, 45), 1),
          block("show", at(0, 11, 5), at(0, 12, 5), 1)}},
        {"until the next published program, past its own automatic end",
         {{"jazz", {at(0, 18)}, ProgramLength::until_next()}, {"late", {at(0, 21)}},
          {"hidden", {at(0, 19)}, ProgramLength::automatic(), false}},
         {block("jazz", at(0, 18), at(0, 21), 1), block("late", at(0, 21), at(0, 22), 1)}},
        {"until the next, stopped before its own chain ends",
         {{"jazz", {at(0, 18), at(0, 19), at(0, 20)}, ProgramLength::until_next()}, {"late", {at(0, 18, 30)}}},
         {block("jazz", at(0, 18), at(0, 18, 30), 3), block("late", at(0, 18, 30), at(0, 19, 30), 1)}},
        {"until the next with nothing after it within 18 hours is automatic",
         {{"jazz", {at(0, 18), at(0, 19)}, ProgramLength::until_next()}, {"morning", {at(1, 12, 1)}}},
         {block("jazz", at(0, 18), at(0, 20), 2), block("morning", at(1, 12, 1), at(1, 13, 1), 1)}},
    });
}

// A schedule without starts inside other blocks and without lengths gives
// what chain detection and the midnight join give, counts and the blocks of
// one event that overlap one another included (a start of its own cuts
// nothing).
TEST(OnAirBlocks, BlocksThatNothingCutsComeOutUnchanged) {
    // The start at 08:30 does not belong to the hourly chain of 06:00, 07:00 and 08:00, so it
    // forms a block of its own that overlaps the chain's last half hour. Program b has two starts
    // half an hour apart and gets two blocks for the same reason.
    const Station station = station_of({{"a", {at(0, 6), at(0, 7), at(0, 8), at(0, 8, 30)}},
                                        {"b", {at(0, 10), at(0, 10, 30)}}, {"c", {at(0, 22), at(0, 23), at(1, 0)}}});
    const std::vector<PublicProgramBlock> expected = {
        block("a", at(0, 6), at(0, 9), 3), block("a", at(0, 8, 30), at(0, 9, 30), 1),
        block("b", at(0, 10), at(0, 11), 1), block("b", at(0, 10, 30), at(0, 11, 30), 1),
        block("c", at(0, 22), at(1, 1), 3)};
    EXPECT_EQ(PublicCalendarEngine().detect(station.runtimes, station.config), expected);
    // Feeding finished blocks in again must return them as they are; an empty list stays empty.
    EXPECT_EQ(on_air_blocks(expected, station.runtimes, station.config), expected);
    EXPECT_TRUE(on_air_blocks({}, station.runtimes, station.config).empty());
}

}  // namespace
}  // namespace tallomar
