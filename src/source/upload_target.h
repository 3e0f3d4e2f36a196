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
};

// Takes `url` apart; throws ConfigurationError ("upload_url: …") for one that
// names no protocol of the three, no user or no host, a bad port, or a
// password (which never belongs in settings.json; the message does not
// repeat it).
UploadTarget parse_upload_url(const std::string& url);

}  // namespace tallomar
