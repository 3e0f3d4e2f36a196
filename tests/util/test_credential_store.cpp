// The system's password store: a round trip of store, read, replace and
// forget.  On Linux it runs against a GNOME Keyring of its own, started by
// tests/support/with_secret_service (the ctest "credential_store"), and is
// skipped elsewhere so that it never touches a user's own keyring.
#include "util/credential_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tallomar {
namespace {

TEST(CredentialStore, StoresReadsReplacesAndForgetsBySecretTarget) {
#ifndef _WIN32
    if (!std::getenv("TALLOMAR_TEST_SECRET_SERVICE")) GTEST_SKIP() << "runs under tests/support/with_secret_service";
#endif
    const std::string target = "Tallomar upload sftp://radio@example.org/test/";
    const std::string other = "Tallomar upload ftps://radio@example.org/test/";
    forget_secret(target);
    forget_secret(other);
    EXPECT_EQ(read_secret(target), std::nullopt);
    store_secret(target, "p\u00e4ssw\u00f6rd \U0001F399 \"quoted\"");
    EXPECT_EQ(read_secret(target), "p\u00e4ssw\u00f6rd \U0001F399 \"quoted\"");
    EXPECT_EQ(read_secret(other), std::nullopt);
    store_secret(target, "second");
    EXPECT_EQ(read_secret(target), "second");
    forget_secret(target);
    EXPECT_EQ(read_secret(target), std::nullopt);
    forget_secret(target);  // none left: nothing to do
}

}  // namespace
}  // namespace tallomar
