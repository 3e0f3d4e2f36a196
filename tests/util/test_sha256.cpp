// SHA-256 against the standard's test vectors (block edges included), and
// the fingerprint form ssh-keygen prints.
#include "util/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "support/hex_digest.h"

namespace tallomar {
namespace {

using testing::hex;

TEST(Sha256, GivesTheStandardDigests) {
    // The lengths probe the padding, which adds one marker byte and an 8-byte length to blocks of
    // 64. At 56 bytes that makes 65, one too many for a single block; at 64 the padding fills a
    // block of its own. A million bytes are exactly 15625 blocks.
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: a second padding block
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(sha256(c.input)), c.digest) << c.input.size();
}

TEST(Sha256, Base64WithoutPaddingAndTheFingerprint) {
    EXPECT_EQ(base64_unpadded(""), "");
    // One byte gives 8 bits, so two characters, the second filled up with zero bits.
    EXPECT_EQ(base64_unpadded("f"), "Zg");
    EXPECT_EQ(base64_unpadded("fo"), "Zm8");
    EXPECT_EQ(base64_unpadded("foo"), "Zm9v");
    // Shows the standard alphabet, with "/" for the value 63.
    EXPECT_EQ(base64_unpadded("\xff\xfe"), "//4");
    // "abc": the digest's 32 bytes as 43 characters.
    EXPECT_EQ(ssh_fingerprint("abc"), "SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0");
}

}  // namespace
}  // namespace tallomar
