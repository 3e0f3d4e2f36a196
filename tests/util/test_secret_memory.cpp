// A password's bytes cleared, spare capacity included, and (Linux) the
// process not dumpable while a hold is kept, nested holds included.
#include "util/secret_memory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace tallomar {
namespace {

TEST(SecretMemory, ClearsEveryByteTheStringHeld) {
    for (const std::size_t size : {std::size_t{10}, std::size_t{200}}) {  // in the string itself, and on the heap
        std::string secret(size, 'p');
        secret.resize(size / 2);  // the rest stays in the spare capacity
        const char* bytes = secret.data();
        const std::size_t capacity = secret.capacity();
        clear_secret(secret);
        EXPECT_TRUE(secret.empty());
        ASSERT_EQ(secret.data(), bytes);
        EXPECT_EQ(std::string(bytes, capacity), std::string(capacity, '\0')) << size;
    }
}

#ifdef __linux__
TEST(SecretMemory, TheProcessIsNotDumpableWhileAHoldIsKept) {
    ASSERT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
    {
        const SecretHold outer;
        EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        std::optional<SecretHold> inner;
        inner.emplace();
        inner.reset();
        EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    }
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
}
#endif

}  // namespace
}  // namespace tallomar
