// Marks run times that start at the same second and prints the report.
#pragma once

#include <iosfwd>

#include "source/models.h"

namespace tallomar {

// After the analysis, when there are conflicts: "Conflicting seconds: {n}",
// then a line for each
// second that more than one run time starts at, in time order: its date and
// time and the events sharing it ("2025-01-06 06:00:00  News (group: Info,
// id: 1); Jingle (no group, id: 2)"), names and groups on one line each.
void print_conflicts(const RunTimeList& runtimes, std::ostream& out);

class Analyzer {
public:
    // The report goes to `out`, standard output when not given.
    explicit Analyzer(RunTimeList& runtimes);
    Analyzer(RunTimeList& runtimes, std::ostream& out);

    // Sets the conflict marks, prints the whole report, returns the list.
    RunTimeList& analyze();
    // Sets the marks and prints the detection lines.
    void detect_conflicts();

private:
    RunTimeList& runtimes_;
    std::ostream& out_;
};

}  // namespace tallomar
