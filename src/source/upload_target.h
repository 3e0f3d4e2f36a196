// Where a publication is uploaded: the address of settings.json's upload_url,
// "sftp://user@host[:port]/path/", "ftps://…" (FTP with explicit TLS) or
// "ftp://…" (plain FTP), taken apart.
#pragma once

#include <string>

namespace tallomar {

struct UploadTarget {
    enum class Protocol { sftp, ftps, ftp };
    Protocol protocol = Protocol::sftp;
    std::string user;
    std::string host;
    // 0 for the protocol's own (22 or 21).
    int port = 0;
    // The folder as the address writes it, ending in "/" ("/" when none).
    std::string folder;

    // The address as written in the settings (no password in it).
    std::string url;

    // The address of a file in the folder.
    std::string file_url(const std::string& name) const;
    // A file's path as the server's own commands (rename, remove) take it
    // once the connection is at the folder: SFTP paths as the address gives
    // them ("~/" for the home folder left out; SFTP has no current folder),
    // for FTP the name alone.
    std::string command_path(const std::string& name) const;
    // "scheme://host:port", for the messages that name the server.
    std::string server() const;
    // The folder as a path, its %XX escapes decoded ("/var/www/", "/~/www/").
    std::string folder_path() const;
};

// The parts of an address as an operator types them, nothing escaped.
struct UploadAddress {
    UploadTarget::Protocol protocol = UploadTarget::Protocol::sftp;
    std::string user;
    std::string host;
    // As typed; "" for the protocol's own.
    std::string port;
    // "/var/www/program", "~/www" (below the login's home folder), or ""
    // for the login's own folder.
    std::string folder;
};

// The address of the parts: the user name and folder percent-encoded where
// an address needs it (everything but letters, digits and -._~, and the
// folder's "/"), the folder starting and ending with "/" (a leading "~/"
// written as "/~/"), a host holding ":" (IPv6) in brackets.  What it gives
// is for parse_upload_url to check; nothing is checked here.
std::string compose_upload_url(const UploadAddress& address);

// Takes `url` apart; throws ConfigurationError ("upload_url: …") for one that
// names no protocol of the three, no user or no host, a bad port, or a
// password (which never belongs in settings.json; the message does not
// repeat it).
UploadTarget parse_upload_url(const std::string& url);

}  // namespace tallomar
