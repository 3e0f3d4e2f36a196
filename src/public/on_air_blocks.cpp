/*
 * Turns the detected program blocks into what is on air, by setting their ends and splitting them
 * where other programs start. Each block is first joined with its configured length and its own
 * starts, and the starts of all shown blocks are gathered into one sorted list. Only then are the
 * blocks trimmed against that list, so a block that is itself shortened or split still cuts others
 * with the starts it had before. The pieces are put back in start order at the end.
 */
#include "public/on_air_blocks.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace tallomar {
namespace {

constexpr std::int64_t kSecondsPerMinute = 60;

using Starts = std::vector<DateTime>;

// The distinct starts of each selected event with an entry, sorted.
std::map<std::string, Starts> starts_by_event(const RunTimeList& runtimes, const PublicCalendarConfig& config) {
    const std::set<std::string> ids = config.selected_ids();
    std::map<std::string, Starts> starts;
    for (const RunTimePtr& runtime : runtimes) {
        // Run times without an event and those of events not selected are passed over, so they can
        // never cut a block.
        if (!runtime || !runtime->event || !ids.contains(runtime->event->id)) continue;
        starts[runtime->event->id].push_back(runtime->start);
    }
    for (auto& [id, list] : starts) {
        // std::unique drops only neighbours that are equal, so the sort must come first. The
        // binary searches further down need the order too.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return starts;
}

bool shown(const PublicProgramBlock& block) {
    const std::int64_t minutes = block.duration_minutes();
    return minutes > 0 && minutes < MAX_VISIBLE_BLOCK_MINUTES;
}

// One block on its way through the steps.
struct Airing {
    PublicProgramBlock block;
    ProgramLength length;
    // The block's own starts: those of its event from its start up to its
    // end, or up to the next block of its event when that starts earlier.
    Starts own;
};

// The starts of `all` in [from, to).
Starts starts_between(const Starts& all, const DateTime& from, const DateTime& to) {
    const auto first = std::lower_bound(all.begin(), all.end(), from);
    // The end is left out, so a start exactly at `to` belongs to the piece that begins there and
    // is not counted twice.
    const auto last = std::lower_bound(first, all.end(), to);
    return Starts(first, last);
}

std::vector<Airing> airings_of(const std::vector<PublicProgramBlock>& blocks,
                               const std::map<std::string, Starts>& starts, const PublicCalendarConfig& config) {
    // The starts of each event's blocks, in order, to find the next one.
    std::map<std::string, Starts> block_starts;
    for (const PublicProgramBlock& block : blocks) block_starts[block.event_id].push_back(block.start);
    std::vector<Airing> airings;
    airings.reserve(blocks.size());
    for (const PublicProgramBlock& block : blocks) {
        const PublicCalendarEntry* entry = config.get_entry(block.event_id);
        // A block whose event has no entry in the configuration is treated as automatic.
        Airing airing{block, entry ? entry->length : ProgramLength::automatic(), {}};
        // A fixed length replaces the end before the own starts are looked up, so those follow the
        // new end: 90 minutes from 10:00 reach to 11:30.
        if (airing.length.kind == ProgramLength::Kind::minutes)
            airing.block.end = block.start.add_seconds(airing.length.minutes * kSecondsPerMinute);
        const Starts& own_blocks = block_starts[block.event_id];
        // Looks for a strictly later block, so one at the same second is not taken as the next.
        // The search needs `blocks` to be in start order.
        const auto next = std::upper_bound(own_blocks.begin(), own_blocks.end(), block.start);
        // With a fixed length of 180 minutes from 10:00 and the event's next block at 12:00, the
        // own starts stop before 12:00, not 13:00, so that the later ones are left to the next
        // block.
        const DateTime reach = next != own_blocks.end() ? std::min(*next, airing.block.end) : airing.block.end;
        // A block until the next program is on air from its start alone.
        if (airing.length.kind == ProgramLength::Kind::until_next) airing.own = {block.start};
        else if (const auto found = starts.find(block.event_id); found != starts.end())
            airing.own = starts_between(found->second, block.start, reach);
        airings.push_back(std::move(airing));
    }
    return airings;
}

// A start that cuts, and the event it is a start of.
struct Cut {
    DateTime at;
    std::string event_id;
    // Comparing the time alone lets a Cut with an empty event id serve as the search key in the
    // lookups below.
    bool operator<(const Cut& other) const { return at < other.at; }
};

std::vector<Cut> cutting_starts(const std::vector<Airing>& airings) {
    std::vector<Cut> cuts;
    for (const Airing& airing : airings) {
        // Blocks that are not shown add no starts here, and so cut nothing.
        if (!shown(airing.block)) continue;
        for (const DateTime& start : airing.own) cuts.push_back({start, airing.block.event_id});
    }
    std::stable_sort(cuts.begin(), cuts.end());
    return cuts;
}

// The first start of another event than `event_id` after `after`.
const Cut* next_other_start(const std::vector<Cut>& cuts, const DateTime& after, const std::string& event_id) {
    // Goes past every start at `after` itself, whichever program it belongs to. The pointer
    // returned leads into `cuts`, which must outlive it.
    auto it = std::upper_bound(cuts.begin(), cuts.end(), Cut{after, {}});
    for (; it != cuts.end(); ++it)
        if (it->event_id != event_id) return &*it;
    return nullptr;
}

PublicProgramBlock piece_of(const Airing& airing, const DateTime& from, const DateTime& to) {
    PublicProgramBlock piece = airing.block;
    piece.start = from;
    piece.end = to;
    // The count is taken anew for each piece, from the own starts it covers.
    piece.occurrence_count = static_cast<std::int64_t>(starts_between(airing.own, from, to).size());
    return piece;
}

// The pieces of an automatic block, cut at the starts of other programs.
void cut_block(const Airing& airing, const std::vector<Cut>& cuts, std::vector<PublicProgramBlock>& out) {
    const PublicProgramBlock& block = airing.block;
    auto it = std::upper_bound(cuts.begin(), cuts.end(), Cut{block.start, {}});
    DateTime from = block.start;
    bool cut = false;
    while (it != cuts.end() && it->at < block.end) {
        const Cut& here = *it++;
        // Starts up to `from` fall in the gap before the program resumed, when it was off air, and
        // so cut nothing.
        if (here.event_id == block.event_id || here.at <= from) continue;
        // When the program itself starts again at that second, it simply goes on.
        if (std::binary_search(airing.own.begin(), airing.own.end(), here.at)) continue;
        out.push_back(piece_of(airing, from, here.at));
        cut = true;
        // Take a block from 10:00 to 14:00 with own starts on each hour and another program at
        // 11:30. The first piece is 10:00 to 11:30 with two starts, and the program resumes at
        // 12:00 for a piece up to 14:00 with two more.
        const auto resume = std::upper_bound(airing.own.begin(), airing.own.end(), here.at);
        // Without a later start of its own the program does not return, and the rest of the block
        // is dropped.
        if (resume == airing.own.end() || !(*resume < block.end)) return;
        from = *resume;
    }
    // An uncut block is passed on whole and keeps the count it came with.
    out.push_back(cut ? piece_of(airing, from, block.end) : block);
}

}  // namespace

std::vector<PublicProgramBlock> on_air_blocks(const std::vector<PublicProgramBlock>& blocks,
                                              const RunTimeList& runtimes, const PublicCalendarConfig& config) {
    if (blocks.empty()) return {};
    std::vector<Airing> airings = airings_of(blocks, starts_by_event(runtimes, config), config);
    const std::vector<Cut> cuts = cutting_starts(airings);
    std::vector<PublicProgramBlock> aired;
    aired.reserve(blocks.size());
    for (Airing& airing : airings) {
        if (airing.length.kind == ProgramLength::Kind::until_next) {
            const Cut* next = next_other_start(cuts, airing.block.start, airing.block.event_id);
            // A next start at 22:30 after 20:00 is 9000 seconds away; below the limit, it becomes
            // the block's end.
            if (next && next->at.seconds_since(airing.block.start) < MAX_VISIBLE_BLOCK_MINUTES * kSecondsPerMinute) {
                airing.block.end = next->at;
                aired.push_back(airing.block);
                continue;
            }
            // No other program's start lies within the limit here, so a shown block is not cut and
            // keeps the end it was given.
            airing.length = ProgramLength::automatic();
        }
        if (airing.length.is_automatic() && shown(airing.block)) cut_block(airing, cuts, aired);
        else aired.push_back(airing.block);
    }
    // Pieces that resume later were added ahead of the blocks that cut them, so the order must be
    // restored. A stable sort keeps equal starts in the order of `blocks`.
    std::stable_sort(aired.begin(), aired.end(),
                     [](const PublicProgramBlock& a, const PublicProgramBlock& b) { return a.start < b.start; });
    return aired;
}

}  // namespace tallomar
