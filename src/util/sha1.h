// SHA-1 and HMAC-SHA1 (by OpenSSL's libcrypto), for the hashed host names of
// OpenSSH's known_hosts files ("|1|salt|hash"), which are the HMAC-SHA1 of the
// name keyed by the salt.  Not for anything that needs a strong hash.  Both
// throw std::runtime_error only if libcrypto fails (no memory).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tallomar {

std::array<std::uint8_t, 20> sha1(std::string_view bytes);

// HMAC (RFC 2104) with SHA-1 of `message` under `key`.
std::array<std::uint8_t, 20> hmac_sha1(std::string_view key, std::string_view message);

}  // namespace tallomar
