/*
 * Hashes bytes with libcrypto in one call, keeping no state between calls, and writes a key blob's
 * 32-byte digest as 43 base64 characters behind a fixed prefix.
 */
#include "util/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace tallomar {

std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size != digest.size())
        throw std::runtime_error("OpenSSL's libcrypto could not compute a SHA-256 digest");
    return digest;
}

std::string base64_unpadded(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::uint32_t buffer = 0;
    int held = 0;
    for (const char c : bytes) {
        // At most 4 bits wait here, so 12 are held after the shift; older bits above them are
        // masked off on output.
        buffer = (buffer << 8) | static_cast<std::uint8_t>(c);
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += kAlphabet[(buffer >> held) & 0x3F];
        }
    }
    // Leftover bits are padded with zeros on the right: "A" (0x41) gives "Q", then its last bits
    // 01 become 010000, again "Q".
    if (held > 0) out += kAlphabet[(buffer << (6 - held)) & 0x3F];
    return out;
}

std::string ssh_fingerprint(std::string_view key_blob) {
    const std::array<std::uint8_t, 32> digest = sha256(key_blob);
    return "SHA256:" + base64_unpadded(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

}  // namespace tallomar
