/*
 * Keeps secrets as generic credentials in Windows Credential Manager, found by target name. Text
 * is converted to UTF-16 on the way in and back on the way out. A missing credential is an
 * ordinary result when reading or removing; other failures become CredentialStoreError.
 */
#include "util/credential_store.h"

#include <windows.h>
#include <wincred.h>

#include "util/errors.h"
#include "util/wide_text.h"

namespace tallomar {
namespace {

// Reads the thread's last error, so call it before another Windows call can replace the failed
// one's code.
[[noreturn]] void fail(const char* doing) {
    throw CredentialStoreError(std::string("Credential Manager could not ") + doing + " (error " +
                               std::to_string(GetLastError()) + ")");
}

}  // namespace

std::optional<std::string> read_secret(const std::string& target) {
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(wide(target).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        if (GetLastError() == ERROR_NOT_FOUND) return std::nullopt;
        fail("read a password");
    }
    // UTF-16, as cmdkey and the Credential Manager window store a password.
    std::string secret = narrow(std::wstring_view(reinterpret_cast<const wchar_t*>(credential->CredentialBlob),
                                                 credential->CredentialBlobSize / sizeof(wchar_t)));
    // Cleared before CredFree gives the buffer back; the returned string is a separate copy.
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    return secret;
}

void store_secret(const std::string& target, const std::string& secret) {
    std::wstring name = wide(target);
    std::wstring user = L"Tallomar";
    std::wstring blob = wide(secret);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = name.data();
    credential.UserName = user.data();
    // The size is in bytes without a terminator: eight ASCII characters take 16, which read_secret
    // divides back to eight.
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size() * sizeof(wchar_t));
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const BOOL stored = CredWriteW(&credential, 0);
    // Runs before the result is tested, so the UTF-16 copy is wiped on failure too.
    SecureZeroMemory(blob.data(), blob.size() * sizeof(wchar_t));
    if (!stored) fail("store a password");
}

void forget_secret(const std::string& target) {
    if (!CredDeleteW(wide(target).c_str(), CRED_TYPE_GENERIC, 0) && GetLastError() != ERROR_NOT_FOUND)
        fail("remove a password");
}

}  // namespace tallomar
