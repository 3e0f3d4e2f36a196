// The program blocks as the station airs them: one program at a time.  The
// blocks that chain detection found are given the operator's lengths and
// cut where another published program starts inside them.
#pragma once

#include <vector>

#include "public/public_calendar_config.h"
#include "public/public_calendar_engine.h"
#include "source/models.h"

namespace tallomar {

// The blocks `blocks` (of the selected events in `runtimes`, in start order,
// as chain detection and the midnight join give them) as they are aired, in
// start order (equal starts in the order of `blocks`):
// - A block of a program with a fixed length lasts that many minutes from
//   its start, whatever else is on.
// - The starts that cut are those of the published programs' run times that
//   fall inside their own shown blocks (longer than 0 and shorter than
//   MAX_VISIBLE_BLOCK_MINUTES), a block reaching up to the next block of its
//   program at most; of a block "until the next", its start alone.
// - A block of a program "until the next" ends at the first start of another
//   program after its start; without one, or when that would make it 1080
//   minutes or more, it is automatic.
// - An automatic block stops at each start of another program strictly inside
//   it, unless its own program starts again at that second, and resumes at
//   its own next start after that point while it has one before its end.
//   A piece counts the starts of its own that it covers.
// - Blocks that are not shown cut nothing and are not cut; a block that
//   nothing cuts and that has no length set comes out unchanged.
// Starts of one event at the same second count once.
std::vector<PublicProgramBlock> on_air_blocks(const std::vector<PublicProgramBlock>& blocks,
                                              const RunTimeList& runtimes, const PublicCalendarConfig& config);

}  // namespace tallomar
