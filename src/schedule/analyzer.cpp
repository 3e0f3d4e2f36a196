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

using Members = std::shared_ptr<const RunTime*[]>;

// Marks the group at positions first to last (exclusive) of `at`: each
// member's conflict_events is the group without itself, the group's part of
// the shared list `members` from `next` on.
template <typename At>
void mark_group(const Members& members, std::size_t& next, std::size_t first, std::size_t last, At at) {
    const std::shared_ptr<const RunTime* const> shared(members, members.get() + next);
    const auto size = static_cast<std::uint32_t>(last - first);
    for (std::size_t i = first; i < last; ++i) members[next++] = &at(i);
    for (std::size_t i = first; i < last; ++i) {
        RunTime& member = at(i);
        member.conflict = true;
        member.conflict_count = size;
        member.conflict_events = ConflictEvents(shared, size, static_cast<std::uint32_t>(i - first));
    }
}

// Clears marks left by an earlier analysis; a fresh record is only read.
void clear_marks(RunTime& runtime) {
    if (!runtime.conflict && runtime.conflict_count == 0 && runtime.conflict_events.empty()) return;
    runtime.conflict = false;
    runtime.conflict_count = 0;
    runtime.conflict_events.clear();
}

// Lists from the week computation come sorted by start: one pass clears the
// records' marks and marks each group as soon as it ends, while its records
// are still in the cache (a week's list is large, and every pass over it is a
// trip through memory).  False, with the marks half done, for a list in
// another order.
bool mark_in_list_order(const RunTimeList& runtimes, const Members& members, std::size_t& next) {
    const auto at = [&](std::size_t i) -> RunTime& { return *runtimes[i]; };
    std::size_t first = 0;
    DateTime previous;
    for (std::size_t i = 0; i < runtimes.size(); ++i) {
        RunTime& runtime = at(i);
        clear_marks(runtime);
        if (i > 0 && runtime.start != previous) {
            if (runtime.start < previous) return false;
            if (i - first > 1) mark_group(members, next, first, i, at);
            first = i;
        }
        previous = runtime.start;
    }
    if (runtimes.size() - first > 1) mark_group(members, next, first, runtimes.size(), at);
    return true;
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
    const std::size_t count = runtimes_.size();
    // Room for every record to be in a group, left uninitialised: the pages
    // of the list that are never written are never touched either.
    const Members members(new const RunTime*[count]);
    std::size_t conflicts = 0;
    if (!mark_in_list_order(runtimes_, members, conflicts)) {
        // Any other order is sorted here, equal starts kept in list order.
        for (const RunTimePtr& runtime : runtimes_) clear_marks(*runtime);
        conflicts = 0;
        std::vector<std::size_t> order(count);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return runtimes_[a]->start < runtimes_[b]->start; });
        const auto at = [&](std::size_t i) -> RunTime& { return *runtimes_[order[i]]; };
        for (const Group& group : shared_starts(count, at)) mark_group(members, conflicts, group.first, group.last, at);
    }
    out_ << "\nConflicts found: " << conflicts << "\n";
}

}  // namespace tallomar
