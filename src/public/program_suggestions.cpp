#include "public/program_suggestions.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tallomar {
namespace {

// Chains of hourly starts that make an event a suggested program: at least 2
// run times, and fewer than 18 (an event started every hour around the
// clock is no program; its blocks never reach the page).
constexpr std::size_t kMinChain = 2;
constexpr std::size_t kMaxChain = 17;
// A start joins a chain 50 to 70 minutes after the chain's last start.
constexpr std::int64_t kMinGapSeconds = 50 * 60;
constexpr std::int64_t kMaxGapSeconds = 70 * 60;

// Whether one chain, when it ends, makes its event a suggested program.
bool chain_qualifies(std::size_t length) { return length >= kMinChain && length <= kMaxChain; }

// Whether the start times of one event on one day, sorted, hold a qualifying
// chain: starts at one minute past consecutive hours (seconds aside).
bool has_hourly_chain(std::span<const DateTime> starts) {
    std::size_t length = 0;
    DateTime last;
    for (const DateTime& start : starts) {
        const std::int64_t gap = start.seconds_since(last);
        if (length > 0 && start.minute() == last.minute() && gap >= kMinGapSeconds && gap <= kMaxGapSeconds) {
            ++length;
        } else {
            if (chain_qualifies(length)) return true;
            length = 1;
        }
        last = start;
    }
    return chain_qualifies(length);
}

}  // namespace

std::set<std::string> _detect_program_candidates(const RunTimeList& runtimes, const PublicCalendarConfig& config) {
    // Starts by event id (the ids live in the events, which outlive this call).
    std::unordered_map<std::string_view, std::vector<DateTime>> starts_by_id;
    for (const RunTimePtr& rt : runtimes) {
        if (!rt->event || rt->event->id.empty()) continue;
        starts_by_id[rt->event->id].push_back(rt->start);
    }
    std::set<std::string> suggested;
    for (auto& [id, starts] : starts_by_id) {
        std::sort(starts.begin(), starts.end());
        // Each calendar date on its own: runs of equal dates in start order.
        for (auto first = starts.begin(); first != starts.end();) {
            const DateTime date = first->date();
            auto last = first;
            while (last != starts.end() && last->date() == date) ++last;
            if (has_hourly_chain({first, last})) {
                suggested.emplace(id);
                break;
            }
            first = last;
        }
    }
    const std::set<std::string> selected = config.selected_ids();
    suggested.insert(selected.begin(), selected.end());
    return suggested;
}

}  // namespace tallomar
