#include <csignal>

#include <pthread.h>
#include <unistd.h>

#include "util/temporary_files.h"
#include "util/temporary_files_platform.h"

namespace tallomar {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void on_stop(int signal_number) {
    // During a switch on another thread the stop is left to it; a second
    // stop while one is under way adds nothing.
    if (claim_stop(signal_number, true) != StopClaim::now) return;
    remove_held_temporaries();
    end_stopped_program(signal_number);
}

// The calling thread's mask before its outermost block_stops.
thread_local int blocked_depth = 0;
thread_local sigset_t mask_before;

}  // namespace

void delete_held_file(const char* name) noexcept { ::unlink(name); }

void block_stops() noexcept {
    if (blocked_depth++ > 0) return;
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal_number : kStopSignals) sigaddset(&stops, signal_number);
    pthread_sigmask(SIG_BLOCK, &stops, &mask_before);
}

void unblock_stops() noexcept {
    if (--blocked_depth > 0) return;
    pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
}

void end_stopped_program(int signal_number) noexcept {
    // The default action again, then the signal: in a handler it comes when
    // the handler returns (the signal is blocked until then), elsewhere at
    // once; either way the program ends as it would have without us.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    ::raise(signal_number);
}

void remove_temporaries_when_stopped() {
    for (const int signal_number : kStopSignals) {
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = on_stop;
        // Every stop signal waits while the handler runs: a second one cannot
        // end the program halfway through the removal.
        sigemptyset(&action.sa_mask);
        for (const int other : kStopSignals) sigaddset(&action.sa_mask, other);
        ::sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace tallomar
