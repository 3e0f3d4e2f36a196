// The server host keys of an OpenSSH known_hosts file, matched the way
// OpenSSH's own client matches them: "host" names a server on port 22 only
// and "[host]:port" one on that port; comma lists, "*" and "?" wildcards and
// "!" exclusions; hashed names ("|1|salt|hash", HMAC-SHA1); keys marked
// "@revoked" refused; Windows line ends read as line ends.  A line that
// cannot be read is passed over, and the lines after it still count.
// "@cert-authority" lines are passed over too: host certificates are not
// checked.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallomar {

enum class HostKeyMatch {
    known,    // a line lists this key for the server
    revoked,  // an "@revoked" line lists it
    changed,  // the server has a key of this type listed, but another one
    unknown,  // no key of this type is listed for the server
};

// How known_hosts names a server: "host" on port 22, else "[host]:port",
// lower-case.  An IPv6 address may come in brackets or not.
std::string known_hosts_name(std::string_view host, int port);

class KnownHosts {
public:
    static KnownHosts parse(std::string_view text);
    // The file's lines; a file that is not there lists nothing.  Throws
    // FileError when it cannot be read.
    static KnownHosts read(const std::string& path);

    // The server's key by its wire form (as the SSH library gives it).
    HostKeyMatch check(std::string_view host, int port, std::string_view key_blob) const;

    // The known_hosts line ("name type base64") of the key to ask the server
    // for: of the keys listed for it and not revoked, the first Ed25519 one,
    // else ECDSA, else RSA, else DSA (the SSH library cannot use other
    // types); nothing when none is listed.
    std::optional<std::string> preferred_line(std::string_view host, int port) const;
    // That key's type, such as "ssh-ed25519".
    std::optional<std::string> preferred_type(std::string_view host, int port) const;

    // How many lines were passed over because they could not be read.
    std::size_t unreadable_lines() const { return unreadable_lines_; }

private:
    struct Entry {
        bool revoked = false;
        std::string hosts;  // the host field as written
        std::string type;
        std::string key;  // base64 as written
        std::string blob;
    };
    const Entry* preferred(std::string_view host, int port) const;

    std::vector<Entry> entries_;
    std::size_t unreadable_lines_ = 0;
};

}  // namespace tallomar

namespace tallomar {

// A known_hosts file of its own for the SSH library, holding one line
// (KnownHosts::preferred_line): with it the library asks the server for that
// key's type rather than its own first choice.  Written to the system's
// temporary folder under an unpredictable name, and removed by the
// destructor (or by a stop of the program).  Throws FileError.
class KeyTypeChoiceFile {
public:
    explicit KeyTypeChoiceFile(const std::string& line);
    ~KeyTypeChoiceFile();
    KeyTypeChoiceFile(const KeyTypeChoiceFile&) = delete;
    KeyTypeChoiceFile& operator=(const KeyTypeChoiceFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int ticket_ = -1;
};

}  // namespace tallomar
