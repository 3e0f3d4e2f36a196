// Waiting off the event loop (on a test's own thread, or on a worker) for a
// state that another thread or process brings about: asked again every
// `interval` until it holds, with a deadline instead of a count of sleeps.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tallomar::testing {

inline constexpr std::chrono::milliseconds kPollDeadline{20000};

// True once `ready` holds; false when it still does not after `deadline`.
inline bool poll_until(const std::function<bool()>& ready, std::chrono::milliseconds deadline = kPollDeadline,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(1)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}

}  // namespace tallomar::testing
