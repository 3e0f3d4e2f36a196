// SHA-256 (by OpenSSL's libcrypto) and the unpadded base64 that OpenSSH
// writes a key's fingerprint in ("SHA256:…"), for naming a server's host key
// in a message.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallomar {

// Throws std::runtime_error only if libcrypto fails (no memory).
std::array<std::uint8_t, 32> sha256(std::string_view bytes);

// Base64 (RFC 4648 alphabet) without the trailing "=" padding.
std::string base64_unpadded(std::string_view bytes);

// "SHA256:" and the unpadded base64 of the SHA-256 of a key's wire form, as
// ssh-keygen -l prints it.
std::string ssh_fingerprint(std::string_view key_blob);

}  // namespace tallomar
