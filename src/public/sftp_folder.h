// The upload's target folder over SFTP, through libssh2 itself: libcurl's
// SFTP can neither create a file exclusively nor use OpenSSH's atomic
// replace (posix-rename@openssh.com), which its rename does not.  The login
// check stays libcurl's (site_upload): the connector logs in through it
// first, and this connection takes only the host key that check accepted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "public/remote_folder.h"
#include "public/site_upload.h"

namespace tallomar {

// A TCP connection to the server (open while `owner` lives) and the host
// key, in the server's own encoding, that the host-key check accepted.
struct SftpLink {
    std::shared_ptr<void> owner;
    std::intptr_t socket = -1;
    std::string host_key;
};

// Why no link could be made, as the messages say it, and what that means
// for the request that needed it (refused, dropped, stalled, cancelled).
class SftpLinkError : public std::runtime_error {
public:
    SftpLinkError(const std::string& reason, RemoteOutcome outcome) : std::runtime_error(reason), outcome_(outcome) {}
    RemoteOutcome outcome() const { return outcome_; }

private:
    RemoteOutcome outcome_;
};

using SftpConnector = std::function<SftpLink()>;

// The folder of `options.target`, connected through `connect` at its first
// request (and again after reconnect()).
std::unique_ptr<RemoteFolder> open_sftp_folder(const UploadOptions& options, SftpConnector connect);

// The folder's path as the SFTP server takes it: the address's path as
// libcurl reads it (escapes decoded, "." and ".." segments resolved), with
// "/~/" at the start meaning the login folder.
std::string sftp_folder_path(const UploadTarget& target);

}  // namespace tallomar
