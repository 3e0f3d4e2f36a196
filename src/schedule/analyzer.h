// Marks run times that start at the same second and prints the report.
#pragma once

#include <iostream>

#include "source/models.h"

namespace tallomar {

class Analyzer {
public:
    explicit Analyzer(RunTimeList& runtimes, std::ostream& out = std::cout);

    // Sets the conflict marks, prints the whole report, returns the list.
    RunTimeList& analyze();
    // Sets the marks and prints the detection lines.
    void detect_conflicts();

private:
    RunTimeList& runtimes_;
    std::ostream& out_;
};

}  // namespace tallomar
