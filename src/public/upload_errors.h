// What an operator is told when an upload fails: from what libcurl (and the
// SSH library) reported, what the server answered and what the settings
// name, one reason the operator can act on.  The step that failed
// ("renaming index.html into place") goes before the reason only where it
// tells something: a refused write or rename, a connection lost mid-way; a
// connection, a login, a key or a missing folder fails the same at any step.
#pragma once

#include <optional>
#include <string>

#include "source/upload_target.h"

namespace tallomar {

// A private key file as far as it can be told without the SSH library.
enum class KeyFileState { missing, unreadable, encrypted, plain };

// Reads the key file: whether it is there and readable, and whether its key
// is kept encrypted under a passphrase (OpenSSH's own format, or PEM with a
// "Proc-Type: 4,ENCRYPTED" header; PKCS#8 "ENCRYPTED PRIVATE KEY").
KeyFileState key_file_state(const std::string& path);

// Everything a failed request leaves to be told.
struct UploadFailure {
    UploadTarget target;
    // libcurl's CURLcode and its error buffer (or its text for the code).
    int code = 0;
    std::string detail;
    // The system's errno of a connection that failed (0 when none).
    int os_error = 0;
    // What the host-key check refused, when it did (the whole reason then).
    std::string host_key_refusal;
    // SFTP: the key file of the settings, and the known_hosts file with the
    // type of the key it lists for the server ("ssh-rsa", …; "" when none).
    std::optional<std::string> key_file;
    std::string known_hosts;
    std::string listed_host_key_type;
    bool password_given = false;
};

// The reason that follows "{url}: " (and the step, where it tells
// something) in the operator's message.
std::string upload_failure_reason(const UploadFailure& failure);
// Whether the step that failed ("sending schedule.ics", "renaming index.html
// into place") belongs in the message: not for a failure that any step would
// have met (no connection, a refused login, key or host key, a certificate,
// a missing folder).
bool upload_failure_names_step(const UploadFailure& failure);

// An SFTP file that could not be created with the status `sftp_status`:
// "the server has no folder {folder}" when the folder is not there.
std::optional<std::string> missing_folder_reason(const UploadTarget& target, unsigned long sftp_status);

// The hint added where no password could be found or stored because the
// system has no password store: TALLOMAR_UPLOAD_PASSWORD can hold it.
std::string password_store_hint();

}  // namespace tallomar
