#include "util/sha1.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace tallomar {

std::array<std::uint8_t, 20> sha1(std::string_view bytes) {
    std::array<std::uint8_t, 20> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha1(), nullptr) != 1 ||
        size != digest.size())
        throw std::runtime_error("OpenSSL's libcrypto could not compute a SHA-1 digest");
    return digest;
}

std::array<std::uint8_t, 20> hmac_sha1(std::string_view key, std::string_view message) {
    std::array<std::uint8_t, 20> mac{};
    unsigned int size = 0;
    // An empty key is a key all the same; to OpenSSL's lower layers a null
    // pointer means "no new key".
    const char* key_bytes = key.empty() ? "" : key.data();
    if (HMAC(EVP_sha1(), key_bytes, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
             message.size(), mac.data(), &size) == nullptr ||
        size != mac.size())
        throw std::runtime_error("OpenSSL's libcrypto could not compute an HMAC-SHA1");
    return mac;
}

}  // namespace tallomar
