/*
 * Ties a scheduled call to an object's lifetime: destruction and move assignment both go through
 * cancel, and a moved-from or cancelled timer holds a null interpreter, so cancelling it again
 * does nothing.
 */
#include "gui/tk/timer.h"

#include <utility>

#include "gui/tk/interpreter.h"

namespace tallomar::tk {

Timer::~Timer() { cancel(); }

Timer::Timer(Timer&& other) noexcept
    : interp_(std::exchange(other.interp_, nullptr)), id_(std::exchange(other.id_, 0)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
    // Without this test a self-move would cancel its own call.
    if (this != &other) {
        cancel();
        interp_ = std::exchange(other.interp_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

bool Timer::pending() const { return interp_ && interp_->timer_pending(id_); }

void Timer::cancel() {
    if (interp_) interp_->after_cancel(id_);
    interp_ = nullptr;
    id_ = 0;
}

}  // namespace tallomar::tk
