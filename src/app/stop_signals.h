// The signals that ask a command to stop (SIGTERM, SIGINT, SIGHUP; Ctrl+C
// and Ctrl+Break on Windows), turned into a flag while an object of this
// kind lives, so that work under way (an upload) stops at a safe point and
// cleans up instead of dying mid-step.
#pragma once

#include <atomic>

namespace tallomar {

class StopSignals {
public:
    // Catches the signals; the ones caught before are restored on destruction.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Set once one of the signals has come (lock-free, set by the handler).
    const std::atomic<bool>& flag() const;
};

}  // namespace tallomar
