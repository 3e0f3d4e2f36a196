// A pending call of the event loop as an object: it runs once unless the
// object is cancelled, reassigned or destroyed first, so a call never outlives
// what it was made for.  An empty Timer has nothing pending.
#pragma once

#include <cstdint>

namespace tallomar::tk {

class Interpreter;
using TimerId = std::uint64_t;

class Timer {
public:
    Timer() = default;
    ~Timer();
    Timer(Timer&& other) noexcept;
    // Cancels the call this one holds, then takes over the other's.
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // True until the call has run or been cancelled.
    bool pending() const;
    void cancel();

private:
    friend class Interpreter;
    Timer(Interpreter& interp, TimerId id) : interp_(&interp), id_(id) {}

    // The interpreter must outlive the object: hold timers in members
    // declared after the interpreter they run on.
    Interpreter* interp_ = nullptr;
    TimerId id_ = 0;
};

}  // namespace tallomar::tk
