// Secrets the system keeps for the user, each under a target name: Windows
// Credential Manager (generic credentials) on Windows, the Secret Service
// elsewhere (GNOME Keyring, KWallet, through libsecret).  Passwords never go
// into the program's own files.
#pragma once

#include <optional>
#include <string>

namespace tallomar {

// The secret stored under `target`, or nothing when none is.  Throws
// CredentialStoreError when the store cannot be reached.
std::optional<std::string> read_secret(const std::string& target);

// Stores `secret` under `target`, replacing an earlier one.  Throws
// CredentialStoreError.
void store_secret(const std::string& target, const std::string& secret);

// Removes the secret under `target`; nothing when there is none.  Throws
// CredentialStoreError.
void forget_secret(const std::string& target);

}  // namespace tallomar
