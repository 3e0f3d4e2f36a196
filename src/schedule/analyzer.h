// Marks run times that start at the same second and prints the report.
#pragma once

#include <iosfwd>

#include "source/models.h"

namespace tallomar {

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
