#include "schedule/analyzer.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace tallomar {
namespace {
constexpr const char* kRule = "=============================================";

// A run of run times with the same start: positions first to last (exclusive)
// in start order.
struct Group {
    std::size_t first;
    std::size_t last;
    std::size_t size() const { return last - first; }
};

// The groups of more than one run time, in ascending order of start, for run
// times given in ascending order of start (`at(i)` is the i-th of them).
template <typename At>
std::vector<Group> shared_starts(std::size_t count, At at) {
    std::vector<Group> groups;
    for (std::size_t first = 0; first < count;) {
        std::size_t last = first + 1;
        const DateTime start = at(first).start;
        while (last < count && at(last).start == start) ++last;
        if (last - first > 1) groups.push_back({first, last});
        first = last;
    }
    return groups;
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
    bool sorted = true;
    for (std::size_t i = 0; i < runtimes_.size(); ++i) {
        RunTime& runtime = *runtimes_[i];
        runtime.conflict = false;
        runtime.conflict_count = 0;
        runtime.conflict_events.clear();
        if (i > 0 && runtime.start < runtimes_[i - 1]->start) sorted = false;
    }
    // Lists from the week computation come sorted by start and are taken as they
    // are; any other order is sorted here, equal starts kept in list order.
    std::vector<std::size_t> order;
    if (!sorted) {
        order.resize(runtimes_.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return runtimes_[a]->start < runtimes_[b]->start; });
    }
    const auto at = [&](std::size_t i) -> RunTime& { return *runtimes_[sorted ? i : order[i]]; };
    const std::vector<Group> groups = shared_starts(runtimes_.size(), at);

    // Every group's members, one group after the other, in one list shared by
    // all of them: each run time's conflict_events is its group without itself.
    std::size_t conflicts = 0;
    for (const Group& group : groups) conflicts += group.size();
    const auto members = std::make_shared<const RunTime*[]>(conflicts);
    std::size_t next = 0;
    for (const Group& group : groups) {
        const std::shared_ptr<const RunTime* const> shared(members, members.get() + next);
        for (std::size_t i = group.first; i < group.last; ++i) members[next++] = &at(i);
        for (std::size_t i = group.first; i < group.last; ++i) {
            RunTime& member = at(i);
            member.conflict = true;
            member.conflict_count = static_cast<std::int64_t>(group.size());
            member.conflict_events = ConflictEvents(shared, static_cast<std::uint32_t>(group.size()),
                                                    static_cast<std::uint32_t>(i - group.first));
        }
    }
    out_ << "\nConflicts found: " << conflicts << "\n";
}

}  // namespace tallomar
