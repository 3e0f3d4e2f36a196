/*
 * Turns run times into the program blocks of the public calendar. detect() works in two passes:
 * the first groups the selected events' run times by event and date, sorts them, drops equal
 * starts and counts the chains; the second cuts the same groups into chains and makes a block of
 * each. The blocks are then put in start order, joined where two of one event meet, and handed to
 * on_air_blocks() with the full list of run times. The engine keeps nothing but its two constant
 * minute values, so one call does not affect the next.
 */
#include "public/public_calendar_engine.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "public/on_air_blocks.h"
#include "util/errors.h"

namespace tallomar {
namespace {

constexpr std::int64_t kSecondsPerMinute = 60;

// The run times of one event on one calendar date.
struct RunTimeGroup {
    std::string event_id;
    RunTimeList runtimes;
};

// Run times of the selected events grouped by (event id, date of start), in
// the order the groups are first met.
std::vector<RunTimeGroup> group_by_event_and_date(const RunTimeList& runtimes, const std::set<std::string>& ids) {
    std::vector<RunTimeGroup> groups;
    // Holds positions in `groups`, not pointers, because the vector moves its elements as it
    // grows.
    std::map<std::pair<std::string, DateTime>, std::size_t> index;
    // Whether an event is selected, looked up once per event, not per run time.
    std::unordered_map<const Event*, bool> selected;
    for (const RunTimePtr& runtime : runtimes) {
        // Run times that are null or have no event are left out here, so the sorting, the chains
        // and refuse_blocks() can dereference without a check.
        if (!runtime || !runtime->event) continue;
        const auto [known, added] = selected.try_emplace(runtime->event.get(), false);
        if (added) known->second = ids.contains(runtime->event->id);
        if (!known->second) continue;
        // The key is the id, not the Event's address: two Event objects with one id share a group.
        const auto key = std::make_pair(runtime->event->id, runtime->start.date());
        const auto [it, inserted] = index.emplace(key, groups.size());
        if (inserted) groups.push_back({runtime->event->id, {}});
        groups[it->second].runtimes.push_back(runtime);
    }
    return groups;
}

// Must stay a strict "less than", as std::stable_sort requires: with <=, equal starts would break
// the ordering.
bool starts_earlier(const RunTimePtr& a, const RunTimePtr& b) { return a->start < b->start; }
bool same_start(const RunTimePtr& a, const RunTimePtr& b) { return a->start == b->start; }

// The refusal of a week of more than `max_blocks` blocks, naming the event
// that forms the most (`per_event`: the blocks of each event's groups).
[[noreturn]] void refuse_blocks(std::size_t max_blocks, const std::vector<RunTimeGroup>& groups,
                                const std::map<std::string, std::size_t>& per_event) {
    // Neither search can come up empty: the count went over the limit, so `per_event` has an
    // entry, and its ids come from `groups`. On a tie the id that sorts first is named.
    const auto most = std::max_element(per_event.begin(), per_event.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto group = std::find_if(groups.begin(), groups.end(),
                                    [&](const RunTimeGroup& g) { return g.event_id == most->first; });
    const Event& event = *group->runtimes.front()->event;
    throw SchedulerFileError("the week has more than " + std::to_string(max_blocks) +
                             " program blocks to publish (event ID \"" + event.id + "\", TaskName \"" + event.name +
                             "\" alone forms " + std::to_string(most->second) +
                             "); check that event's timing in the scheduler file");
}

}  // namespace

PublicCalendarEngine::PublicCalendarEngine(int repeat_minutes, int tolerance_minutes)
    : repeat_minutes(repeat_minutes), tolerance_minutes(tolerance_minutes) {}

std::vector<PublicProgramBlock> PublicCalendarEngine::detect(const RunTimeList& runtimes,
                                                             const PublicCalendarConfig& config,
                                                             const BlockLimit& limit) const {
    const std::set<std::string> ids = config.selected_ids();
    if (runtimes.empty() || ids.empty()) return {};
    std::vector<RunTimeGroup> groups = group_by_event_and_date(runtimes, ids);
    // The blocks are counted before any is made: a week of too many is
    // refused before it takes the memory.
    std::size_t total = 0;
    std::size_t counted = 0;
    std::map<std::string, std::size_t> per_event;
    for (RunTimeGroup& group : groups) {
        // std::unique drops only neighbours, so the sort must come first. The sort is stable, so
        // of several equal starts the one that came first in the input is kept.
        std::stable_sort(group.runtimes.begin(), group.runtimes.end(), starts_earlier);
        group.runtimes.erase(std::unique(group.runtimes.begin(), group.runtimes.end(), same_start),
                             group.runtimes.end());
        const std::size_t chains = _count_chains(group.runtimes);
        total += chains;
        // The group's first start decides for the whole group: from the limit on, its chains stay
        // out of `counted` and `per_event`, yet they are in `total` and their blocks are still
        // made.
        if (!group.runtimes.empty() && limit.counted_before && group.runtimes.front()->start >= *limit.counted_before)
            continue;
        counted += chains;
        per_event[group.event_id] += chains;
    }
    if (counted > limit.max_blocks) refuse_blocks(limit.max_blocks, groups, per_event);
    std::vector<PublicProgramBlock> blocks;
    blocks.reserve(total);
    for (const RunTimeGroup& group : groups) {
        // An id without an entry in the configuration gives no blocks, though its chains were
        // counted above.
        const PublicCalendarEntry* entry = config.get_entry(group.event_id);
        if (!entry) continue;
        for (const RunTimeList& chain : _build_chains(group.runtimes)) blocks.push_back(_chain_to_block(chain, *entry));
    }
    // The groups come in the order they were first met, while the merge compares each block with
    // the one before it in time, so this sort must come first.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const PublicProgramBlock& a, const PublicProgramBlock& b) { return a.start < b.start; });
    return on_air_blocks(_merge_midnight_blocks(blocks), runtimes, config);
}

bool PublicCalendarEngine::_continues_chain(const RunTime& previous, const RunTime& next) const {
    // Widened to 64 bits before the arithmetic, so large minute values cannot overflow an int.
    // With 60 and 10 the gap may be 3000 to 4200 seconds: after 08:00:00 a start at 09:10:00
    // continues the chain, one at 09:10:01 begins a new one.
    const std::int64_t min_gap = (std::int64_t{repeat_minutes} - tolerance_minutes) * kSecondsPerMinute;
    const std::int64_t max_gap = (std::int64_t{repeat_minutes} + tolerance_minutes) * kSecondsPerMinute;
    const std::int64_t gap = next.start.seconds_since(previous.start);
    return gap >= min_gap && gap <= max_gap;
}

// Applies the same test to the same neighbours as _build_chains(), without copying a run time. A
// change to one must be made in the other, or the limit would be checked against a wrong number.
std::size_t PublicCalendarEngine::_count_chains(const RunTimeList& sorted_runtimes) const {
    if (sorted_runtimes.empty()) return 0;
    std::size_t chains = 1;
    for (std::size_t i = 1; i < sorted_runtimes.size(); ++i)
        if (!_continues_chain(*sorted_runtimes[i - 1], *sorted_runtimes[i])) ++chains;
    return chains;
}

std::vector<RunTimeList> PublicCalendarEngine::_build_chains(const RunTimeList& sorted_runtimes) const {
    std::vector<RunTimeList> chains;
    if (sorted_runtimes.empty()) return chains;
    RunTimeList current{sorted_runtimes.front()};
    for (std::size_t i = 1; i < sorted_runtimes.size(); ++i) {
        const RunTimePtr& runtime = sorted_runtimes[i];
        if (_continues_chain(*current.back(), *runtime)) {
            current.push_back(runtime);
        } else {
            chains.push_back(std::move(current));
            current = RunTimeList{runtime};
        }
    }
    // The loop stores a chain only when the next one begins, so the last is stored here.
    chains.push_back(std::move(current));
    return chains;
}

PublicProgramBlock PublicCalendarEngine::_chain_to_block(const RunTimeList& chain,
                                                         const PublicCalendarEntry& entry) const {
    const DateTime& last_start = chain.back()->start;
    // Starts at 08:00, 09:00 and 10:05 have a last step of 65 minutes, so the block ends at 11:10.
    // A single start at 08:00 with 60 repeat minutes ends at 09:00.
    const std::int64_t last_step = chain.size() >= 2 ? last_start.seconds_since(chain[chain.size() - 2]->start)
                                                     : std::int64_t{repeat_minutes} * kSecondsPerMinute;
    return PublicProgramBlock{entry.event_id,
                              entry.public_name,
                              entry.description,
                              entry.color,
                              chain.front()->start,
                              last_start.add_seconds(last_step),
                              static_cast<std::int64_t>(chain.size())};
}

std::vector<PublicProgramBlock> PublicCalendarEngine::_merge_midnight_blocks(
    const std::vector<PublicProgramBlock>& blocks) {
    std::vector<PublicProgramBlock> merged;
    if (blocks.empty()) return merged;
    PublicProgramBlock current = blocks.front();
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        const PublicProgramBlock& next = blocks[i];
        // The match is to the second. Starts at 22:00 and 23:00 end at 00:00 and join the next
        // day's block from 00:00 to 02:00: one block from 22:00 to 02:00, with the occurrences
        // added. `current` keeps growing, so a block can run over several midnights.
        if (next.event_id == current.event_id && next.start == current.end) {
            current = PublicProgramBlock{current.event_id, current.public_name,
                                         current.description, current.color,
                                         current.start, next.end,
                                         current.occurrence_count + next.occurrence_count};
        } else {
            merged.push_back(std::move(current));
            current = next;
        }
    }
    merged.push_back(std::move(current));
    return merged;
}

}  // namespace tallomar
