#include "schedule/analyzer.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace tallomar {
namespace {
constexpr const char* kRule = "=============================================";

// Positions of the list's run times in ascending order of start, equal starts
// in list order.  The week computation hands out lists sorted already, which
// are taken as they are.
std::vector<std::size_t> start_order(const RunTimeList& runtimes) {
    std::vector<std::size_t> order(runtimes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto earlier = [&](std::size_t a, std::size_t b) { return runtimes[a]->start < runtimes[b]->start; };
    if (!std::is_sorted(order.begin(), order.end(), earlier)) std::stable_sort(order.begin(), order.end(), earlier);
    return order;
}

}  // namespace

Analyzer::Analyzer(RunTimeList& runtimes, std::ostream& out) : runtimes_(runtimes), out_(out) {}

RunTimeList& Analyzer::analyze() {
    out_ << "\n" << kRule << "\nSchedule Analyzer\n" << kRule << "\n";
    detect_conflicts();
    out_ << kRule << "\nAnalysis finished\n" << kRule << "\n\n";
    out_.flush();
    return runtimes_;
}

void Analyzer::detect_conflicts() {
    out_ << "Checking for conflicts...\n";
    for (const RunTimePtr& runtime : runtimes_) {
        runtime->conflict = false;
        runtime->conflict_count = 0;
        runtime->conflict_events.clear();
    }
    const std::vector<std::size_t> order = start_order(runtimes_);
    // Calls `group(first, last)` for each run of equal starts in `order` with
    // more than one member.
    const auto for_each_group = [&](auto group) {
        for (std::size_t first = 0; first < order.size();) {
            std::size_t last = first + 1;
            const DateTime& start = runtimes_[order[first]]->start;
            while (last < order.size() && runtimes_[order[last]]->start == start) ++last;
            if (last - first > 1) group(first, last);
            first = last;
        }
    };

    // Every group's members, one group after the other, in one list shared by
    // all of them: each run time's conflict_events is its group without itself.
    std::size_t conflicts = 0;
    for_each_group([&](std::size_t first, std::size_t last) { conflicts += last - first; });
    const auto members = std::make_shared<const RunTime*[]>(conflicts);
    std::size_t next = 0;
    for_each_group([&](std::size_t first, std::size_t last) {
        const std::size_t size = last - first;
        const std::shared_ptr<const RunTime* const> group(members, members.get() + next);
        for (std::size_t i = first; i < last; ++i) members[next++] = runtimes_[order[i]].get();
        for (std::size_t i = first; i < last; ++i) {
            RunTime& member = *runtimes_[order[i]];
            member.conflict = true;
            member.conflict_count = static_cast<std::int64_t>(size);
            member.conflict_events = ConflictEvents(group, size, i - first);
        }
    });
    out_ << "\nConflicts found: " << conflicts << "\n";
}

}  // namespace tallomar
