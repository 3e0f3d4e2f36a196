// Real servers for the upload tests, started on a free port of 127.0.0.1 and
// stopped again by the objects: OpenSSH's sshd with a temporary host key, a
// client key in its authorized_keys and a known_hosts file that holds the
// host key; pyftpdlib for FTP and FTPS, with a temporary self-signed
// certificate and its CA file.  Each serves a folder of its own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace tallomar::testing {

// The name of the user this process runs as.
std::string current_user();

struct SshServerOptions {
    // A read-only server lets the client log in and read, and refuses every write.
    bool read_only = false;
    // The types of its host keys, as ssh-keygen -t takes them.
    std::vector<std::string> host_key_types = {"ed25519"};
    // Lines added to sshd_config.
    std::string extra_config;
};

class SshServer {
public:
    // Throws std::runtime_error when sshd does not start.
    explicit SshServer(bool read_only = false);
    explicit SshServer(const SshServerOptions& options);
    ~SshServer();

    int port() const { return port_; }
    // The folder the server's site is in, and its sftp:// address.
    std::filesystem::path site() const { return dir_.path() / "site"; }
    std::string url() const;
    std::string client_key() const { return dir_.file("client_key"); }
    std::string known_hosts() const { return dir_.file("known_hosts"); }
    // The (first) host key's fingerprint as ssh-keygen -l writes it ("SHA256:…").
    std::string host_key_fingerprint() const;
    // A host key's type and base64 ("ssh-ed25519 AAAA…"), as known_hosts lists it.
    std::string host_key(const std::string& type = "ed25519") const;
    // Another key pair: a host key the client does not know, or a client key
    // the server does not take.
    std::string other_key() const { return dir_.file("other_key"); }
    std::string other_known_hosts() const { return dir_.file("other_known_hosts"); }
    // Stops the server (a connection lost for good).
    void stop();

private:
    TempDir dir_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> sshd_;
};

class FtpServer {
public:
    // How the server misbehaves, if it does.
    enum class Behaviour {
        normal,
        // Refuses every rename; removes files when asked.
        refuses_renames,
        // Refuses a rename onto an existing file (as some servers do).
        keeps_existing,
        // Carries out the first rename of each connection, then drops the
        // connection before it answers.
        drops_after_rename,
        // A data connection stops reading after its first bytes.
        stalls_data,
    };

    // With `tls`, the control and data connections must be TLS (explicit).
    // The user "radio" logs in with `password`; "reader" with the same
    // password may read only.
    FtpServer(bool tls, std::string password, Behaviour behaviour = Behaviour::normal);
    ~FtpServer();

    int port() const { return port_; }
    std::filesystem::path site() const { return dir_.path() / "site"; }
    // ftps:// or ftp://radio@localhost:{port}/site/ (the login folder is dir).
    std::string url(const std::string& user = "radio") const;
    std::string ca_file() const { return dir_.file("ca.pem"); }
    // A CA that did not sign the server's certificate.
    std::string other_ca_file() const { return dir_.file("other_ca.pem"); }
    void stop();

private:
    TempDir dir_;
    bool tls_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> server_;
};

}  // namespace tallomar::testing
