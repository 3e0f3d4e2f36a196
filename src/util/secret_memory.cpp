#include "util/secret_memory.h"

#include <mutex>

#include "util/secret_memory_platform.h"

namespace tallomar {
namespace {

std::mutex& hold_mutex() {
    static std::mutex mutex;
    return mutex;
}

int holds = 0;
int earlier_state = 0;

}  // namespace

void clear_secret(std::string& text) noexcept {
    // The spare capacity too: a shorter value may have been written over a longer one.
    volatile char* bytes = text.data();
    const std::size_t size = text.capacity();
    for (std::size_t i = 0; i < size; ++i) bytes[i] = '\0';
    text.clear();
}

SecretHold::SecretHold() {
    const std::lock_guard lock(hold_mutex());
    if (holds++ == 0) earlier_state = secret_memory_detail::forbid_dumps();
}

SecretHold::~SecretHold() {
    const std::lock_guard lock(hold_mutex());
    if (--holds == 0) secret_memory_detail::allow_dumps(earlier_state);
}

}  // namespace tallomar
