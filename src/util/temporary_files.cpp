// The held files live in a fixed table of slots with copies of their names,
// so a signal handler can read them without allocating or locking.
#include "util/temporary_files.h"

#include <atomic>
#include <cstddef>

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

void remove_held_temporaries() noexcept {
    for (Slot& slot : slots) {
        if (slot.state.load() == kHeld) delete_held_file(slot.name);
    }
}

}  // namespace tallomar
