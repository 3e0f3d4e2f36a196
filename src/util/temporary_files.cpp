// The held files live in a fixed table of slots with copies of their names,
// so a signal handler can read them without allocating or locking.
#include "util/temporary_files.h"

#include <atomic>
#include <cstddef>
#include <thread>

#include "util/temporary_files_platform.h"

namespace tallomar {
namespace {

enum SlotState : int { kFree, kFilling, kHeld };

struct Slot {
    std::atomic<int> state{kFree};
    std::filesystem::path::value_type name[kHeldNameSize] = {};
};

Slot slots[kHeldFiles];

}  // namespace

int hold_temporary(const std::filesystem::path& file) noexcept {
    const auto& name = file.native();
    if (name.size() >= kHeldNameSize) return -1;
    for (int i = 0; i < static_cast<int>(kHeldFiles); ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        name.copy(slots[i].name, name.size());
        slots[i].name[name.size()] = 0;
        slots[i].state.store(kHeld);
        return i;
    }
    return -1;
}

void release_temporary(int ticket) noexcept {
    if (ticket < 0 || ticket >= static_cast<int>(kHeldFiles)) return;
    slots[ticket].state.store(kFilling);  // a handler running now skips it
    slots[ticket].name[0] = 0;
    slots[ticket].state.store(kFree);
}

namespace {

// The switches in progress (the low byte) and a stop signal that came during
// them (the byte above), or kStopping once a stop has begun.
constexpr int kStopping = -1;
constexpr int kCountMask = 0xFF;
constexpr int kSignalShift = 8;
std::atomic<int> switches{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in signal handlers");

}  // namespace

StopClaim claim_stop(int signal_number, bool record) noexcept {
    int state = switches.load();
    for (;;) {
        if (state == kStopping) return StopClaim::taken;
        if ((state & kCountMask) == 0) {
            if (switches.compare_exchange_weak(state, kStopping)) return StopClaim::now;
        } else if (!record) {
            return StopClaim::busy;
        } else if (switches.compare_exchange_weak(state, (state & kCountMask) | (signal_number << kSignalShift))) {
            return StopClaim::deferred;
        }
    }
}

StopsDeferred::StopsDeferred() noexcept {
    block_stops();
    int state = switches.load();
    for (;;) {
        // The program is being stopped on another thread: nothing more starts.
        while (state == kStopping) {
            std::this_thread::yield();
            state = switches.load();
        }
        if (switches.compare_exchange_weak(state, state + 1)) return;
    }
}

StopsDeferred::~StopsDeferred() {
    int state = switches.load();
    int stop = 0;
    for (;;) {
        const int count = (state & kCountMask) - 1;
        const int next = count == 0 ? 0 : (state & ~kCountMask) | count;
        if (switches.compare_exchange_weak(state, next)) {
            if (count == 0) stop = state >> kSignalShift;
            break;
        }
    }
    // A stop blocked in this thread meanwhile comes now, through the handler.
    unblock_stops();
    if (stop != 0 && claim_stop(stop, false) == StopClaim::now) {
        remove_held_temporaries();
        end_stopped_program(stop);
    }
}

void remove_held_temporaries() noexcept {
    for (Slot& slot : slots) {
        if (slot.state.load() == kHeld) delete_held_file(slot.name);
    }
}

}  // namespace tallomar
