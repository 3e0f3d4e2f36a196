#include "util/credential_store.h"

#include <windows.h>
#include <wincred.h>

#include "util/errors.h"

namespace tallomar {
namespace {

std::wstring wide(const std::string& utf8) {
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
    return out;
}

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
    std::string secret(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    return secret;
}

void store_secret(const std::string& target, const std::string& secret) {
    std::wstring name = wide(target);
    std::wstring user = L"Tallomar";
    std::string blob = secret;
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = name.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const BOOL stored = CredWriteW(&credential, 0);
    SecureZeroMemory(blob.data(), blob.size());
    if (!stored) fail("store a password");
}

void forget_secret(const std::string& target) {
    if (!CredDeleteW(wide(target).c_str(), CRED_TYPE_GENERIC, 0) && GetLastError() != ERROR_NOT_FOUND)
        fail("remove a password");
}

}  // namespace tallomar
