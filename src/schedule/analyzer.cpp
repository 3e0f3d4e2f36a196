#include "schedule/analyzer.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <ostream>

#include "util/text.h"

namespace tallomar {
namespace {
constexpr const char* kRule = "=============================================";

using Members = std::shared_ptr<const RunTime*[]>;

// Marks the group at positions first to last (exclusive) of `runtimes`: each
// member's conflict_events is the group without itself, the group's part of
// the shared list `members` from `next` on.
void mark_group(const RunTimeList& runtimes, const Members& members, std::size_t& next, std::size_t first,
                std::size_t last) {
    const std::shared_ptr<const RunTime* const> shared(members, members.get() + next);
    const auto size = static_cast<std::uint32_t>(last - first);
    for (std::size_t i = first; i < last; ++i) members[next++] = runtimes[i].get();
    for (std::size_t i = first; i < last; ++i) {
        RunTime& member = *runtimes[i];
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

// For run times in order of start: one pass clears the records' marks and
// marks each group as soon as it ends, while its records are still in the
// cache (a week's list is large, and every pass over it is a trip through
// memory).  False, with the marks half done, for a list in another order.
bool mark_in_list_order(const RunTimeList& runtimes, const Members& members, std::size_t& next) {
    std::size_t first = 0;
    DateTime previous;
    for (std::size_t i = 0; i < runtimes.size(); ++i) {
        RunTime& runtime = *runtimes[i];
        clear_marks(runtime);
        if (i > 0 && runtime.start != previous) {
            if (runtime.start < previous) return false;
            if (i - first > 1) mark_group(runtimes, members, next, first, i);
            first = i;
        }
        previous = runtime.start;
    }
    if (runtimes.size() - first > 1) mark_group(runtimes, members, next, first, runtimes.size());
    return true;
}

std::string event_label(const Event& event) {
    const std::string group = event.group.empty() ? "no group" : "group: " + one_line(event.group);
    return one_line(event.name) + " (" + group + ", id: " + one_line(event.id) + ")";
}

}  // namespace

void print_conflicts(const RunTimeList& runtimes, std::ostream& out) {
    std::vector<const RunTime*> marked;
    for (const RunTimePtr& runtime : runtimes)
        if (runtime->conflict) marked.push_back(runtime.get());
    // A week's list comes in order of start; equal starts keep list order.
    std::stable_sort(marked.begin(), marked.end(),
                     [](const RunTime* a, const RunTime* b) { return a->start < b->start; });
    if (marked.empty()) return;
    std::size_t seconds = 0;
    for (std::size_t i = 0; i < marked.size(); ++i)
        if (i == 0 || marked[i]->start != marked[i - 1]->start) ++seconds;
    out << "Conflicting seconds: " << seconds << "\n";
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const bool first = i == 0 || marked[i]->start != marked[i - 1]->start;
        if (first) out << (i == 0 ? "" : "\n") << marked[i]->start.iso_date() << " " << marked[i]->start.hh_mm_ss() << "  ";
        else out << "; ";
        out << event_label(*marked[i]->event);
    }
    out << "\n";
}

Analyzer::Analyzer(RunTimeList& runtimes) : Analyzer(runtimes, std::cout) {}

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
    // Room for every record to be in a group, left uninitialised: the pages
    // of the list that are never written are never touched either.
    const Members members(new const RunTime*[runtimes_.size()]);
    std::size_t conflicts = 0;
    // Lists from the week computation come in order of start.  Any other
    // order goes through the same pass as a copy sorted by start, equal starts
    // kept in list order; that pass clears every record's marks again.
    if (!mark_in_list_order(runtimes_, members, conflicts)) {
        RunTimeList sorted = runtimes_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const RunTimePtr& a, const RunTimePtr& b) { return a->start < b->start; });
        conflicts = 0;
        mark_in_list_order(sorted, members, conflicts);
    }
    out_ << "\nConflicts found: " << conflicts << "\n";
}

}  // namespace tallomar
