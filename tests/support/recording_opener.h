// A desktop opener for tests: records what it is asked to open, or fails.
#pragma once

#include <string>
#include <vector>

#include "util/desktop_open.h"
#include "util/errors.h"

namespace tallomar::testing {

class RecordingOpener : public DesktopOpener {
public:
    void open(const std::string& target) override {
        targets.push_back(target);
        if (!failure.empty()) throw FileError(failure);
    }
    std::vector<std::string> targets;
    // When set, every call fails with this message after it is recorded.
    std::string failure;
};

}  // namespace tallomar::testing
