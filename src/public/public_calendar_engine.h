// Detects public program blocks: an event started again about every hour
// forms one block; blocks of an event that meet at midnight are joined.
#pragma once

#include <cstdint>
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

class PublicCalendarEngine {
public:
    explicit PublicCalendarEngine(int repeat_minutes = 60, int tolerance_minutes = 10);

    // Blocks of the selected events, in start order, as the station airs
    // them (on_air_blocks: the operator's lengths, cut where another program
    // starts); the run times may come in any order.  Neither argument is
    // changed.
    std::vector<PublicProgramBlock> detect(const RunTimeList& runtimes, const PublicCalendarConfig& config) const;

    // Steps of detect().
    // Splits one event's run times of one date, sorted by start, into chains:
    // a start joins the chain when it follows the chain's last start by
    // repeat +- tolerance minutes, bounds included, seconds counted.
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
