/*
 * Routes three signals to a handler that sets one process-wide flag, until destruction restores
 * the earlier actions.
 */
#include "app/stop_signals.h"

#include <signal.h>

namespace tallomar {
namespace {

std::atomic<bool> stop_asked{false};
// A lock taken inside the handler could deadlock with the interrupted thread.
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[3];

void on_signal(int) { stop_asked.store(true); }

}  // namespace

StopSignals::StopSignals() {
    // Cleared first, so a signal during the loop still counts.
    stop_asked.store(false);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous[i]);
}

StopSignals::~StopSignals() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous[i], nullptr);
}

const std::atomic<bool>& StopSignals::flag() const { return stop_asked; }

}  // namespace tallomar
