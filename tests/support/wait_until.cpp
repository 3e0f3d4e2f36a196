#include "support/wait_until.h"

#include <string>

namespace tallomar::testing {
namespace {

// Handles one event, or waits for one; a short timer keeps a loop with
// nothing else to do from blocking, so the caller looks again.
void handle_one_event(tk::Interpreter& interp) {
    const tk::Timer tick = interp.start_timer(10, [] {});
    Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

}  // namespace

::testing::AssertionResult wait_until(tk::Interpreter& interp, std::string_view what,
                                      const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return ::testing::AssertionFailure()
                   << "still waiting for " << what << " after " << deadline.count() << " ms";
        handle_one_event(interp);
    }
    return ::testing::AssertionSuccess();
}

void run_loop_for(tk::Interpreter& interp, std::chrono::milliseconds duration) {
    bool over = false;
    const tk::Timer end = interp.start_timer(static_cast<int>(duration.count()), [&] { over = true; });
    while (!over) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

}  // namespace tallomar::testing
