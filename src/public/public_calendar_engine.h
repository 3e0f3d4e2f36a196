// Detects public program blocks: an event started again about every hour
// forms one block; blocks of an event that meet at midnight are joined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "public/public_calendar_config.h"
#include "source/models.h"
#include "util/date_time.h"

namespace tallomar {

// Blocks of this many minutes or more (an event started around the clock) are
// not shown.
inline constexpr std::int64_t MAX_VISIBLE_BLOCK_MINUTES = 1080;

struct PublicProgramBlock {
    std::string event_id;
    std::string public_name;
    std::string description;
    std::string color;
    DateTime start;
    DateTime end;  // exclusive
    std::int64_t occurrence_count = 0;

    // Whole minutes from start to end, rounded down.
    std::int64_t duration_minutes() const {
        const std::int64_t seconds = end.seconds_since(start);
        return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
    }
    bool operator==(const PublicProgramBlock&) const = default;
};

// The most program blocks a published week may have, counted as detected
// day by day (before the joins at midnight).  A real station's week has a few
// hundred (one block a day for each of a hundred programs is 700; a program
// every half hour around the clock, which forms no chain, 336); a page of
// more would be too long to read or to send, and only a scheduler file
// gone wrong (a Minutes list of thousands of values) makes one.
inline constexpr std::size_t MAX_WEEK_BLOCKS = 10'000;

// How many blocks detect() may find: at most `max_blocks` that start before
// `counted_before` (all of them when it is not set).
struct BlockLimit {
    std::size_t max_blocks = MAX_WEEK_BLOCKS;
    std::optional<DateTime> counted_before = std::nullopt;
};

class PublicCalendarEngine {
public:
    explicit PublicCalendarEngine(int repeat_minutes = 60, int tolerance_minutes = 10);

    // Blocks of the selected events, in start order, as the station airs
    // them (on_air_blocks: the operator's lengths, cut where another program
    // starts); the run times may come in any order.  Starts of one event at
    // the same second count as one start (the analyser still sees them all).
    // Throws SchedulerFileError, before making a block, when they would be
    // more than the limit allows (naming the event that forms the most).
    // Neither argument is changed.
    std::vector<PublicProgramBlock> detect(const RunTimeList& runtimes, const PublicCalendarConfig& config,
                                           const BlockLimit& limit = {}) const;

    // Steps of detect().
    // Whether `next` follows `previous` by repeat +- tolerance minutes,
    // bounds included, seconds counted.
    bool _continues_chain(const RunTime& previous, const RunTime& next) const;
    // The number of chains _build_chains() makes of the same run times.
    std::size_t _count_chains(const RunTimeList& sorted_runtimes) const;
    // Splits one event's run times of one date, sorted by start, into chains:
    // a start joins the chain when it continues the chain's last start.
    std::vector<RunTimeList> _build_chains(const RunTimeList& sorted_runtimes) const;
    // The block of a non-empty chain: from its first start to its last start
    // plus the last step (repeat_minutes for a single run time).
    PublicProgramBlock _chain_to_block(const RunTimeList& chain, const PublicCalendarEntry& entry) const;
    // Joins each block, in start order, with the next one when that is of the
    // same event and starts exactly where it ends.
    static std::vector<PublicProgramBlock> _merge_midnight_blocks(const std::vector<PublicProgramBlock>& blocks);

    const int repeat_minutes;
    const int tolerance_minutes;
};

}  // namespace tallomar
