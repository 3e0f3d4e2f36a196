#include "schedule/analyzer.h"

#include <map>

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
    std::map<DateTime, std::vector<RunTime*>> groups;
    for (const RunTimePtr& runtime : runtimes_) {
        runtime->conflict = false;
        runtime->conflict_count = 0;
        runtime->conflict_events.clear();
        groups[runtime->start].push_back(runtime.get());
    }
    std::int64_t conflicts = 0;
    for (const auto& [start, members] : groups) {
        if (members.size() < 2) continue;
        for (RunTime* member : members) {
            member->conflict = true;
            member->conflict_count = static_cast<std::int64_t>(members.size());
            for (const RunTime* other : members)
                if (other != member) member->conflict_events.push_back(other);
            ++conflicts;
        }
    }
    out_ << "\nConflicts found: " << conflicts << "\n";
}

}  // namespace tallomar
