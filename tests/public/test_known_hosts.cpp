// known_hosts files read as OpenSSH's client reads them: which key a line
// lists for which server and port, revoked keys, Windows line ends, lines that
// cannot be read, hashed names, and the key type a connection asks for.
#include "public/known_hosts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallomar {
namespace {

// Real keys (type and base64, as ssh-keygen writes them).
const std::string kKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIIfZopW/UatJI/SBvJ7IGx/NV3nKsfy4A37XV2hpmG3o";
// Same type as kKey but another key. A server that is listed with this one and offers kKey counts
// as changed. A key of another type in its place would give unknown.
const std::string kOtherKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOLmaJpF5oIH9AC72sYXgNc505ykI0Hs0unQvB9T+ZNs";
// A key of a second type: a line that lists only this one says nothing about an Ed25519 key, so
// offering kKey then gives unknown and not changed.
const std::string kEcdsaKey =
    "ecdsa-sha2-nistp256 AAAAE2VjZHNhLXNoYTItbmlzdHAyNTYAAAAIbmlzdHAyNTYAAABBBKWStQl+Fu74hg4N5dHQulxDc9zBJPUqPJdDnyVWQo"
    "HC4unNPoW6Yk/IDcrB92FWmollGIVyRpMc0cZ8QwXnSm0=";
const std::string kRsaKey =
    "ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQDAscMZrFBxK8l41rkTG2Qwu+yvr8dpAb0/7YmW0OQ5FusqdaGnVi+M8lieg+vaIcDDdY4EIul8R"
    "Ya85CqXu+c7sg0T6HDAPVQ6gq0jta/OcDqBum0YutXR5noTPA02rB+UzbcYFTvWh+3/ERFRLJLHDWDsSSQtCwER94l/xcHOlnuTyqVRnvnMnGbOOx"
    "NU96k1Iyt+JEuyVeKfTEUbg/iJtMV4p/hQmtj07GpeQbj6iZofkz1EajOT9DiPAAyhVa8GE38R7c0CmR0sd/unLssZ5TznLivzw8I3FN2HnUyNJ63"
    "WlPTBMOSKJARWazSvbhS7k6aIQX9VKhRX0hscFULj";
// kKey's lines for [127.0.0.1]:2222 and radio.example.org hashed by ssh-keygen -H.
const std::string kHashedPort = "|1|cvevPaq0x3FDKEhbusyU1h7M/lg=|uLVuo1JlPW6KwLJqkP9ar2JAHBk=";
// The hash was made from the lower-case name, and a case below looks it up as "Radio.example.org".
// It can only match if the host is lower-cased before it is hashed.
const std::string kHashedName = "|1|306wwIubsLJHar+lAMx5XOq4vRo=|EeC2yJ58w6smoYWZxcPo7XmZ1VI=";

// The wire form of a key line's key.
std::string blob(const std::string& key) {
    // A character's index in this string is its 6-bit base64 value, so the order of the characters
    // matters.
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int held = 0;
    // Decoding starts after the first space, behind the key type. The key constants hold nothing
    // after the base64; a trailing comment would be decoded as well.
    for (const char c : key.substr(key.find(' ') + 1)) {
        if (c == '=') break;
        // Older bits are shifted out at the top of the unsigned buffer without harm, because no
        // more than the lowest 12 bits are still needed.
        buffer = (buffer << 6) | static_cast<unsigned>(std::string_view(kAlphabet).find(c));
        // Each character brings 6 bits, and a byte is taken as soon as 8 are held. After two
        // characters 12 bits are held: held drops to 4, the shift by 4 yields the upper 8 bits,
        // and the lowest 4 wait for the next character.
        if ((held += 6) >= 8) out += static_cast<char>((buffer >> (held -= 8)) & 0xFF);
    }
    return out;
}

// Each case parses a whole file and checks one offered key against it. The order of lines must not
// matter for a revocation: one case puts the @revoked line after the line that lists the key and
// still expects revoked.
TEST(KnownHosts, MatchesServersAsOpenSshDoes) {
    using enum HostKeyMatch;
    const struct {
        const char* label;
        std::string file;
        std::string host;
        int port;
        // The key the server offers, as a key line; blob turns it into the binary form that check
        // is given.
        std::string key;
        HostKeyMatch match;
    } cases[] = {
        {"a port of its own", "[127.0.0.1]:2222 " + kKey + "\n", "127.0.0.1", 2222, kKey, known},
        {"no port is port 22", "127.0.0.1 " + kKey + "\n", "127.0.0.1", 22, kKey, known},
        {"no port is not port 2222", "127.0.0.1 " + kKey + "\n", "127.0.0.1", 2222, kKey, unknown},
        {"another port", "[127.0.0.1]:2223 " + kKey + "\n", "127.0.0.1", 2222, kKey, unknown},
        {"a changed key", "[127.0.0.1]:2222 " + kOtherKey + "\n", "127.0.0.1", 2222, kKey, changed},
        {"only another type listed", "[127.0.0.1]:2222 " + kEcdsaKey + "\n", "127.0.0.1", 2222, kKey, unknown},
        {"revoked after the line that lists it",
         "[127.0.0.1]:2222 " + kKey + "\n@revoked * " + kKey + "\n", "127.0.0.1", 2222, kKey, revoked},
        {"revoked for another host only", "@revoked other.example.org " + kKey + "\n[127.0.0.1]:2222 " + kKey + "\n",
         "127.0.0.1", 2222, kKey, known},
        {"another key revoked", "@revoked * " + kOtherKey + "\n[127.0.0.1]:2222 " + kKey + "\n", "127.0.0.1", 2222,
         kKey, known},
        {"Windows line ends", "# servers\r\n[127.0.0.1]:2222 " + kKey + " radio@studio\r\n", "127.0.0.1", 2222, kKey,
         known},
        {"unreadable lines before the right one",
         "[127.0.0.1]:2222\nbroken.example.org ssh-ed25519 AAAA!!!!\nx.example.org ssh-ed25519 " +
             kRsaKey.substr(8) + "\n@unknown-marker * " + kKey + "\n[127.0.0.1]:2222 " + kKey + "\n",
         "127.0.0.1", 2222, kKey, known},
        {"a list with spaces and tabs", "  \tweb.example.org,[127.0.0.1]:2222\t" + kKey + "\n", "127.0.0.1", 2222,
         kKey, known},
        {"upper-case names", "RADIO.Example.ORG " + kKey + "\n", "radio.example.org", 22, kKey, known},
        {"wildcards", "[127.0.0.?]:* " + kKey + "\n", "127.0.0.1", 2222, kKey, known},
        {"a wildcard with an exclusion", "*,![127.0.0.1]:2222 " + kKey + "\n", "127.0.0.1", 2222, kKey, unknown},
        {"an exclusion of another port", "*,![127.0.0.1]:2223 " + kKey + "\n", "127.0.0.1", 2222, kKey, known},
        {"hashed with a port", kHashedPort + " " + kKey + "\n", "127.0.0.1", 2222, kKey, known},
        {"hashed for another port", kHashedPort + " " + kKey + "\n", "127.0.0.1", 2223, kKey, unknown},
        {"hashed name", kHashedName + " " + kKey + "\n", "Radio.example.org", 22, kKey, known},
        {"IPv6 in brackets", "[::1]:2222 " + kKey + "\n", "[::1]", 2222, kKey, known},
        {"IPv6 on port 22", "::1 " + kKey + "\n", "[::1]", 22, kKey, known},
        {"a certificate authority is not a host key", "@cert-authority * " + kKey + "\n", "127.0.0.1", 2222, kKey,
         unknown},
        {"RSA", "[127.0.0.1]:2222 " + kRsaKey + "\n", "127.0.0.1", 2222, kRsaKey, known},
        {"an empty file", "", "127.0.0.1", 22, kKey, unknown},
    };
    // The label is traced because the cases share one assertion, and a failure would otherwise not
    // tell which file was read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(KnownHosts::parse(c.file).check(c.host, c.port, blob(c.key)), c.match);
    }
}

// Four lines count: a host alone, a host and type without a key, a key that is not base64, and an
// Ed25519 key under the type ssh-rsa. The comment, the blank line and the good last line do not.
// substr(12) drops "ssh-ed25519 " and leaves the base64.
TEST(KnownHosts, CountsTheLinesItCannotRead) {
    const KnownHosts known = KnownHosts::parse("# comment\n\nhost-only\nh ssh-ed25519\nh ssh-ed25519 AAAA!!\n"
                                               "h ssh-rsa " + kKey.substr(12) + "\nh " + kKey + "\n");
    EXPECT_EQ(known.unreadable_lines(), 4u);
}

// Of the keys listed for the server, the one asked for: Ed25519, then ECDSA,
// then RSA, never a revoked one; written as libcurl looks the server up.
TEST(KnownHosts, ChoosesTheKeyTypeToAskFor) {
    const struct {
        const char* label;
        std::string file;
        std::string host;
        int port;
        // The whole line expected, with its line end, or nullopt when no usable key is listed for
        // that host and port.
        std::optional<std::string> line;
    } cases[] = {
        {"Ed25519 first", "[h]:2222 " + kRsaKey + "\n[h]:2222 " + kEcdsaKey + "\n*:2222 " + kKey + "\n", "h", 2222,
         "[h]:2222 " + kKey + "\n"},
        {"ECDSA before RSA", "h " + kRsaKey + "\nh " + kEcdsaKey + "\n", "H", 22, "h " + kEcdsaKey + "\n"},
        {"RSA alone", kHashedName + " " + kRsaKey + "\n", "radio.example.org", 22,
         "radio.example.org " + kRsaKey + "\n"},
        {"not a revoked one", "@revoked h " + kKey + "\nh " + kRsaKey + "\n", "h", 22, "h " + kRsaKey + "\n"},
        {"IPv6", "[::1]:2222 " + kKey + "\n", "[::1]", 2222, "[::1]:2222 " + kKey + "\n"},
        {"none for the port", "h " + kKey + "\n", "h", 2222, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The returned line names the server looked up, not the pattern that matched: a "*:2222"
        // line comes back as "[h]:2222", a hashed one with the plain name, and "H" as "h". Port 22
        // is written without brackets and port.
        EXPECT_EQ(KnownHosts::parse(c.file).preferred_line(c.host, c.port), c.line);
    }
}

}  // namespace
}  // namespace tallomar
