#include "util/credential_store.h"

#include <libsecret/secret.h>

#include "util/errors.h"

namespace tallomar {
namespace {

// Items are found by their "target" attribute alone, so that one stored by
// hand (secret-tool store … target "…") is found too.
const SecretSchema* schema() {
    static const SecretSchema kSchema = {"net.tallomar.Secret",
                                         SECRET_SCHEMA_DONT_MATCH_NAME,
                                         {{"target", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}}};
    return &kSchema;
}

// Throws the store's error, if any, and frees it.
void check(GError* error, const char* doing) {
    if (!error) return;
    const std::string message = std::string("the Secret Service could not ") + doing + ": " + error->message;
    g_error_free(error);
    throw CredentialStoreError(message);
}

}  // namespace

std::optional<std::string> read_secret(const std::string& target) {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "target", target.c_str(), nullptr);
    check(error, "read a password");
    if (!secret) return std::nullopt;
    std::string out(secret);
    secret_password_free(secret);
    return out;
}

void store_secret(const std::string& target, const std::string& secret) {
    // The Secret Service takes a C string: it would keep only what comes before a NUL.
    if (secret.find('\0') != std::string::npos)
        throw CredentialStoreError("a password holding a NUL character cannot be stored");
    GError* error = nullptr;
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, target.c_str(), secret.c_str(), nullptr, &error,
                               "target", target.c_str(), nullptr);
    check(error, "store a password");
}

void forget_secret(const std::string& target) {
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "target", target.c_str(), nullptr);
    check(error, "remove a password");
}

}  // namespace tallomar
