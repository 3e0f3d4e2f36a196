#include "schedule/analyzer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tallomar {
namespace {
constexpr const char* kRule = "=============================================";
}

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
    // Group by start: (start, position) keys in ascending order put each group's
    // members together, in list order.
    std::vector<std::pair<DateTime, std::size_t>> order;
    order.reserve(runtimes_.size());
    for (std::size_t i = 0; i < runtimes_.size(); ++i) {
        RunTime& runtime = *runtimes_[i];
        runtime.conflict = false;
        runtime.conflict_count = 0;
        runtime.conflict_events.clear();
        order.emplace_back(runtime.start, i);
    }
    std::sort(order.begin(), order.end());

    std::int64_t conflicts = 0;
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first + 1;
        while (last < order.size() && order[last].first == order[first].first) ++last;
        if (last - first > 1) {
            for (std::size_t i = first; i < last; ++i) {
                RunTime& member = *runtimes_[order[i].second];
                member.conflict = true;
                member.conflict_count = static_cast<std::int64_t>(last - first);
                for (std::size_t j = first; j < last; ++j)
                    if (j != i) member.conflict_events.push_back(runtimes_[order[j].second].get());
                ++conflicts;
            }
        }
        first = last;
    }
    out_ << "\nConflicts found: " << conflicts << "\n";
}

}  // namespace tallomar
