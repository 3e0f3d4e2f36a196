#include "public/upload_errors.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "public/site_upload.h"
#include "util/file_io.h"

namespace tallomar {
namespace {

// The start of an OpenSSH key file's base64 when the key is kept without a
// passphrase: "openssh-key-v1\0" and the cipher name "none".
constexpr const char* kPlainOpenSshKey = "b3BlbnNzaC1rZXktdjEAAAAABG5vbmU";
// A key file is small; more than this is read no further.
constexpr std::size_t kKeyFileLook = 64 * 1024;

std::string first_base64_line(const std::string& text, std::size_t after) {
    std::size_t at = text.find('\n', after);
    while (at != std::string::npos) {
        const std::size_t end = text.find('\n', at + 1);
        std::string line = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.find(':') == std::string::npos) return line;
        at = end;
    }
    return {};
}

// The port the connection went to: the address's, or the protocol's own.
int port_of(const UploadTarget& target) {
    if (target.port) return target.port;
    return target.protocol == UploadTarget::Protocol::sftp ? 22 : 21;
}

// Why a connection could not be made, from the system's error (its numbers
// on POSIX systems and Windows' socket errors), else libcurl's text.
std::string connect_reason(const UploadFailure& failure) {
    switch (failure.os_error) {
        case ECONNREFUSED:
        case 10061: return "the connection was refused: is the server running on that port?";
        case ETIMEDOUT:
        case 10060: return "no answer";
        case EHOSTUNREACH:
        case ENETUNREACH:
        case 10065:
        case 10051: return "no route to the host";
        default: break;
    }
    if (failure.code == CURLE_COULDNT_RESOLVE_HOST) return "the name " + failure.target.host + " is not known";
    if (failure.code == CURLE_OPERATION_TIMEDOUT) return "no answer";
    return failure.detail;
}

// Why a login was refused, as far as the key file tells.
std::string login_reason(const UploadFailure& failure) {
    const std::string user = failure.target.user;
    if (failure.target.protocol == UploadTarget::Protocol::sftp && failure.key_file) {
        const std::string& key = *failure.key_file;
        switch (key_file_state(key)) {
            case KeyFileState::missing: return "the key file " + key + " does not exist";
            case KeyFileState::unreadable: return "the key file " + key + " cannot be read";
            case KeyFileState::encrypted:
                if (!failure.password_given)
                    return "the key " + key + " needs its passphrase: store the passphrase as the upload "
                           "password (Upload Password\u2026 in the window, or the environment variable " +
                           UPLOAD_PASSWORD_VARIABLE + ")";
                return "the server refused the login of " + user + ", or the upload password is not the "
                       "passphrase of the key " + key;
            case KeyFileState::plain: break;
        }
        return "the server refused the login of " + user + " with the key " + key;
    }
    std::string reason = "the server refused the login of " + user;
    if (failure.target.protocol == UploadTarget::Protocol::sftp) return reason + " (no key file is set, and no key "
                                                                                 "of an SSH agent was taken)";
    if (!failure.password_given)
        return reason + " (no password was found in the password store or in " + UPLOAD_PASSWORD_VARIABLE + ")";
    return reason + " (user name or password)";
}

}  // namespace

KeyFileState key_file_state(const std::string& path) {
    if (!path_exists(path)) return KeyFileState::missing;
    std::ifstream in(to_path(path), std::ios::binary);
    std::string text(kKeyFileLook, '\0');
    if (!in) return KeyFileState::unreadable;
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return KeyFileState::unreadable;
    text.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t openssh = text.find("-----BEGIN OPENSSH PRIVATE KEY-----");
    if (openssh != std::string::npos)
        return first_base64_line(text, openssh).starts_with(kPlainOpenSshKey) ? KeyFileState::plain
                                                                              : KeyFileState::encrypted;
    if (text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos ||
        text.find("Proc-Type: 4,ENCRYPTED") != std::string::npos)
        return KeyFileState::encrypted;
    return KeyFileState::plain;
}

bool upload_failure_names_step(const UploadFailure& failure) {
    if (!failure.host_key_refusal.empty()) return false;
    switch (failure.code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_LOGIN_DENIED:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_USE_SSL_FAILED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_SSH:  // the SSH connection itself (the key exchange)
            return false;
        case CURLE_REMOTE_ACCESS_DENIED: return failure.target.protocol == UploadTarget::Protocol::sftp;
        case CURLE_OPERATION_TIMEDOUT:
            return !(failure.detail.starts_with("Connection timed out") ||
                     failure.detail.starts_with("Connection time-out"));
        default: return true;
    }
}

std::optional<std::string> missing_folder_reason(const UploadTarget& target, unsigned long sftp_status) {
    // SSH_FX_NO_SUCH_FILE and SSH_FX_NO_SUCH_PATH.
    if (sftp_status == 2 || sftp_status == 10) return "the server has no folder " + target.folder;
    return std::nullopt;
}

std::string password_store_hint() {
    return std::string("without a password store, the environment variable ") + UPLOAD_PASSWORD_VARIABLE +
           " can hold the password instead";
}

std::string upload_failure_reason(const UploadFailure& failure) {
    if (!failure.host_key_refusal.empty()) return failure.host_key_refusal;
    const UploadTarget& target = failure.target;
    const std::string& detail = failure.detail;
    const bool sftp = target.protocol == UploadTarget::Protocol::sftp;
    if (sftp && detail.find("Unable to exchange encryption keys") != std::string::npos &&
        failure.listed_host_key_type == "ssh-rsa") {
        const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
        const std::string library =
            version && version->libssh_version ? version->libssh_version : "the SSH library";
        return "the server's RSA host key, which " + failure.known_hosts + " lists, can be checked here (" + library +
               ") only with the old ssh-rsa (SHA-1) signatures, which OpenSSH 8.8 and later servers no longer "
               "make; list the server's Ed25519 or ECDSA host key in " + failure.known_hosts +
               " instead (ssh-keyscan -t ed25519 shows it), or have its administrator add one: " + detail;
    }
    const std::string place = target.host + ":" + std::to_string(port_of(target));
    switch (failure.code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT: return "could not connect to " + place + " (" + connect_reason(failure) + ")";
        case CURLE_LOGIN_DENIED: return login_reason(failure);
        case CURLE_PEER_FAILED_VERIFICATION: return "the server's certificate is not trusted: " + detail;
        case CURLE_USE_SSL_FAILED: return "the server does not offer TLS: " + detail;
        case CURLE_OPERATION_TIMEDOUT:
            if (detail.starts_with("Connection timed out") || detail.starts_with("Connection time-out"))
                return "could not connect to " + place + " (no answer)";
            return "the server stopped answering: " + detail;
        case CURLE_REMOTE_FILE_NOT_FOUND:
            // SFTP: the folder of the file written is not there.
            return "the server has no folder " + target.folder;
        case CURLE_REMOTE_ACCESS_DENIED:
            // FTP: the server would not change to the folder.
            if (!sftp) return "the server has no folder " + target.folder + ", or does not let " + target.user +
                              " into it";
            return "the server refused to write in the folder: " + detail;
        case CURLE_UPLOAD_FAILED:
        case CURLE_QUOTE_ERROR: return "the server refused to write in the folder: " + detail;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE: return "the connection was lost: " + detail;
        default: return detail;
    }
}

}  // namespace tallomar
