#include "public/site_upload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "public/known_hosts.h"
#include "public/sftp_folder.h"
#include "public/upload_errors.h"
#include "public/upload_switch.h"
#include "util/credential_store.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/secret_memory.h"
#include "util/sha256.h"
#include "util/text.h"

namespace tallomar {
namespace {

// Has to run before the first curl handle is made; call_once keeps uploads started from several
// threads to a single global initialisation.
void initialise_curl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The server's host key checked against the known_hosts file, as OpenSSH
// reads it; what the check saw makes the message of a refused server.
struct HostKeyCheck {
    std::string known_hosts;
    KnownHosts keys;
    std::string host;
    int port = 22;
    std::string refusal;
    // The key that passed, in the server's encoding.
    std::string accepted;
};

int host_key_verdict(HostKeyCheck* check, const char* key, std::size_t length) {
    const std::string_view blob(key, length);
    const HostKeyMatch match = check->keys.check(check->host, check->port, blob);
    if (match == HostKeyMatch::known) {
        check->accepted.assign(blob);
        return CURLKHMATCH_OK;
    }
    const std::string fingerprint = length ? ssh_fingerprint(blob) : std::string("(unknown)");
    if (match == HostKeyMatch::revoked)
        check->refusal = "the server's host key " + fingerprint + " is marked @revoked in " + check->known_hosts +
                         "; it must not be trusted: ask the server's administrator";
    else if (match == HostKeyMatch::changed)
        check->refusal = "the server's host key has changed: it is now " + fingerprint + ", which " +
                         check->known_hosts + " does not hold; replace the server's line there only if its " +
                         "administrator confirms the new key";
    else
        check->refusal = "the server's host key " + fingerprint + " is not in " + check->known_hosts +
                         "; confirm it with the server's administrator and add it there";
    return CURLKHMATCH_MISMATCH;
}

// libcurl's host-key call: nothing may unwind through libcurl and libssh2, so
// a failure of the check itself refuses the server with its reason.
int check_host_key(void* data, int, const char* key, std::size_t length) {
    auto* check = static_cast<HostKeyCheck*>(data);
    try {
        return host_key_verdict(check, key, length);
    } catch (...) {
    }
    try {
        check->refusal = "the server's host key could not be checked";
    } catch (...) {
    }
    return CURLKHMATCH_MISMATCH;
}

// A file's bytes, handed to libcurl as it asks for them.
struct Upload {
    std::string bytes;
    std::size_t sent = 0;
};

// Returning 0 tells libcurl that the file is finished. With 40 bytes and a buffer of 16 the calls
// return 16, 16, 8 and 0; `sent` never passes the size, so the subtraction cannot wrap.
std::size_t read_upload(char* buffer, std::size_t size, std::size_t count, void* data) {
    auto* upload = static_cast<Upload*>(data);
    const std::size_t n = std::min(size * count, upload->bytes.size() - upload->sent);
    std::copy_n(upload->bytes.data() + upload->sent, n, buffer);
    upload->sent += n;
    return n;
}

// Claims all bytes as taken, because a smaller number would make libcurl fail the transfer; with
// no callback at all it would write them to standard output.
std::size_t ignore_output(char*, std::size_t size, std::size_t count, void*) { return size * count; }


// What libcurl's progress calls watch: the cancel flag, and bytes that
// stop moving (libcurl's own low-speed check averages over a few seconds
// more than the limit).
struct Watch {
    const std::atomic<bool>* cancel = nullptr;
    std::chrono::seconds stall_limit{30};
    curl_off_t moved = -1;
    std::chrono::steady_clock::time_point since;
    bool stalled = false;
};

// libcurl's progress call (at least once a second): a non-zero answer
// aborts the transfer.
int check_progress(void* data, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* watch = static_cast<Watch*>(data);
    if (watch->cancel && watch->cancel->load()) return 1;
    const auto now = std::chrono::steady_clock::now();
    if (down + up != watch->moved) {
        watch->moved = down + up;
        watch->since = now;
    } else if (now - watch->since >= watch->stall_limit) {
        watch->stalled = true;
        return 1;
    }
    return 0;
}

// A null flag means that the upload cannot be cancelled.
bool cancelled(const UploadOptions& options) { return options.cancel && options.cancel->load(); }

UploadError cancel_error(const UploadOptions& options) {
    return UploadError(options.target.url + ": the upload was cancelled");
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CommandList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// One connection to the server, kept open from request to request.
class Session {
public:
    explicit Session(const UploadOptions& options) : options_(options), curl_(curl_easy_init(), &curl_easy_cleanup) {
        if (!curl_) throw UploadError(options.target.url + ": the upload library could not start");
        if (options.target.protocol == UploadTarget::Protocol::sftp) read_host_keys();
    }

    // The file's bytes to `remote_name` in the folder.
    CURLcode put(const std::string& bytes, const std::string& remote_name) {
        Upload upload{bytes};
        prepare(file_url(remote_name), true);
        curl_easy_setopt(curl_.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl_.get(), CURLOPT_READFUNCTION, read_upload);
        curl_easy_setopt(curl_.get(), CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl_.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
        return curl_easy_perform(curl_.get());
    }

    // The server's own commands (renames, removals) in the folder; "*" before
    // one lets the others go on when it fails.
    CURLcode commands(const std::vector<std::string>& words) {
        CommandList list(nullptr, &curl_slist_free_all);
        for (const std::string& command : words) {
            curl_slist* longer = curl_slist_append(list.get(), command.c_str());
            if (!longer) return CURLE_OUT_OF_MEMORY;
            list.release();
            list.reset(longer);
        }
        // Sent after the (empty) transfer, once an FTP connection has moved
        // to the folder: a reused connection may be there already.  Not
        // cancelled: a rename once begun is carried through.
        prepare(file_url(""), false);
        curl_easy_setopt(curl_.get(), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl_.get(), CURLOPT_POSTQUOTE, list.get());
        return curl_easy_perform(curl_.get());
    }

    // Logs in and stops there (SFTP: the host key checked, the key taken).
    CURLcode log_in(bool cancellable) {
        prepare(file_url(""), cancellable);
        curl_easy_setopt(curl_.get(), CURLOPT_CONNECT_ONLY, 1L);
        return curl_easy_perform(curl_.get());
    }

    // The host key the last login accepted, and the address it reached.
    const std::string& accepted_host_key() const { return host_key_.accepted; }
    std::string primary_ip() const {
        char* ip = nullptr;
        return curl_easy_getinfo(curl_.get(), CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip ? ip : "";
    }

    // The server's last reply code (FTP), 0 when none.
    long response_code() const {
        long code = 0;
        curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    // Whether the last request ended because nothing moved.
    bool stalled() const { return watch_.stalled; }

    // Why the request failed, as the operator is told (upload_errors), and
    // whether the step it failed at belongs in the message.
    std::string reason(CURLcode code) const {
        if (watch_.stalled)
            return "the server stopped answering: nothing moved for " +
                   std::to_string(options_.stall_timeout.count()) + " seconds";
        return upload_failure_reason(failure(code));
    }
    bool names_step(CURLcode code) const { return watch_.stalled || upload_failure_names_step(failure(code)); }

private:
    // The known_hosts file, and the one key type the server is asked for.
    void read_host_keys() {
        host_key_.known_hosts = options_.known_hosts;
        host_key_.host = options_.target.host;
        host_key_.port = options_.target.port ? options_.target.port : 22;
        try {
            host_key_.keys = KnownHosts::read(options_.known_hosts);
            // For an RSA key libcurl would ask the SSH library for the
            // rsa-sha2 names too, which libssh2 1.10 does not know and strips
            // with an overlapping copy; left to itself it asks for ssh-rsa,
            // the only RSA form it has, in any case.
            if (const auto line = host_key_.keys.preferred_line(host_key_.host, host_key_.port);
                line && host_key_.keys.preferred_type(host_key_.host, host_key_.port) != "ssh-rsa")
                key_type_choice_ = std::make_unique<KeyTypeChoiceFile>(*line);
        } catch (const FileError& error) {
            throw UploadError(options_.target.url + ": the known_hosts file cannot be read: " + error.what());
        }
    }

    std::string file_url(const std::string& name) const {
        std::string url = options_.target.file_url(name);
        // ftps:// is FTP with TLS from the start (port 990) to libcurl; the
        // address means TLS asked for on the FTP port.
        if (options_.target.protocol == UploadTarget::Protocol::ftps) url.replace(0, 4, "ftp");
        return url;
    }

    void prepare(const std::string& url, bool cancellable) {
        CURL* curl = curl_.get();
        curl_easy_reset(curl);
        error_[0] = '\0';
        host_key_.refusal.clear();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ignore_output);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options_.connect_timeout.count()));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.stall_timeout.count()));
        // A stalled transfer, and a reply that does not come (an FTP data
        // connection lost), both end after the stall limit.
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(options_.stall_timeout.count()));
        watch_ = Watch{cancellable ? options_.cancel : nullptr, options_.stall_timeout, -1,
                       std::chrono::steady_clock::now(), false};
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch_);
        const UploadTarget::Protocol protocol = options_.target.protocol;
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocol == UploadTarget::Protocol::sftp ? "sftp" : "ftp");
        if (protocol == UploadTarget::Protocol::sftp) {
            curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES,
                             static_cast<long>(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_AGENT));
            if (options_.key_file) curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, options_.key_file->c_str());
            if (options_.password) curl_easy_setopt(curl, CURLOPT_KEYPASSWD, options_.password->c_str());
            // libcurl reads the key type to ask for from a known_hosts file;
            // the check itself is this program's own.
            if (key_type_choice_)
                curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, key_type_choice_->path().c_str());
            curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYFUNCTION, check_host_key);
            curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYDATA, &host_key_);
        } else {
            if (options_.password) curl_easy_setopt(curl, CURLOPT_PASSWORD, options_.password->c_str());
            if (protocol == UploadTarget::Protocol::ftps) {
                curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
                if (options_.ca_file) curl_easy_setopt(curl, CURLOPT_CAINFO, options_.ca_file->c_str());
            }
        }
    }

    // What the failed request leaves to be told (upload_errors).
    UploadFailure failure(CURLcode code) const {
        UploadFailure failure;
        failure.target = options_.target;
        failure.code = code;
        failure.detail = error_[0] ? std::string(error_) : std::string(curl_easy_strerror(code));
        long os_error = 0;
        if (curl_easy_getinfo(curl_.get(), CURLINFO_OS_ERRNO, &os_error) == CURLE_OK)
            failure.os_error = static_cast<int>(os_error);
        failure.host_key_refusal = host_key_.refusal;
        failure.key_file = options_.key_file;
        failure.known_hosts = host_key_.known_hosts;
        if (options_.target.protocol == UploadTarget::Protocol::sftp)
            failure.listed_host_key_type =
                host_key_.keys.preferred_type(host_key_.host, host_key_.port).value_or("");
        failure.password_given = options_.password.has_value();
        return failure;
    }

    const UploadOptions& options_;
    CurlHandle curl_;
    char error_[CURL_ERROR_SIZE] = {};
    HostKeyCheck host_key_;
    std::unique_ptr<KeyTypeChoiceFile> key_type_choice_;
    Watch watch_;
};

// What a failed request means for the upload's steps: a connection that
// dropped is worth one more try; one that stalled has used up the limit.
RemoteOutcome outcome_of(CURLcode code, const Session& session, const UploadOptions& options) {
    if (code == CURLE_OK) return RemoteOutcome::done;
    if (code == CURLE_ABORTED_BY_CALLBACK && session.stalled()) return RemoteOutcome::stalled;
    if (code == CURLE_ABORTED_BY_CALLBACK && cancelled(options)) return RemoteOutcome::cancelled;
    if (code == CURLE_OPERATION_TIMEDOUT) return RemoteOutcome::stalled;
    if (code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING ||
        code == CURLE_PARTIAL_FILE)
        return RemoteOutcome::dropped;
    return RemoteOutcome::refused;
}

// The target folder over FTP or FTPS: each request a libcurl transfer on one
// connection kept open, renewed after one that dropped.
class FtpFolder : public RemoteFolder {
public:
    explicit FtpFolder(const UploadOptions& options) : options_(options) { reconnect(); }

    RemoteOutcome create(const std::string& name, const std::string& bytes) override {
        return outcome(session_->put(bytes, name));
    }
    bool replaces_atomically() const override { return false; }
    RemoteOutcome rename(const std::string& from, const std::string& to) override {
        return outcome(session_->commands({"RNFR " + from, "RNTO " + to}));
    }
    RemoteOutcome remove(const std::string& name) override { return outcome(session_->commands({"DELE " + name})); }
    // MKD, whose refusal (the folder is there) is let pass; a folder that
    // could not be made shows when a file is sent there.
    RemoteOutcome make_folder(const std::string& name) override { return outcome(session_->commands({"*MKD " + name})); }
    std::optional<bool> exists(const std::string& name) override {
        const CURLcode code = session_->commands({"MDTM " + name});
        if (code == CURLE_OK) return true;
        if (code == CURLE_QUOTE_ERROR && session_->response_code() == 550) return false;
        outcome(code);
        return std::nullopt;
    }
    void reconnect() override { session_ = std::make_unique<Session>(options_); }
    std::string last_error() const override { return error_; }
    bool last_error_names_step() const override { return names_step_; }

private:
    RemoteOutcome outcome(CURLcode code) {
        if (code != CURLE_OK) {
            error_ = session_->reason(code);
            names_step_ = session_->names_step(code);
        }
        return outcome_of(code, *session_, options_);
    }

    const UploadOptions& options_;
    std::unique_ptr<Session> session_;
    std::string error_;
    bool names_step_ = true;
};

// A link for libssh2 to the SFTP server: first a login through libcurl, so
// that the host key and the key are checked as for every SFTP request, then
// a TCP connection (libcurl's, connect only) to the same address.
SftpLink connect_sftp(const UploadOptions& options) {
    Session login(options);
    // Once the upload is cancelled, a connection is for removing its
    // temporary copies, which the flag must not stop.
    const CURLcode code = login.log_in(!cancelled(options));
    if (code != CURLE_OK) throw SftpLinkError(login.reason(code), outcome_of(code, login, options));
    std::string ip = login.primary_ip();
    if (ip.find(':') != std::string::npos) ip = "[" + ip + "]";
    const int port = options.target.port ? options.target.port : 22;
    auto tcp = std::make_shared<CurlHandle>(curl_easy_init(), &curl_easy_cleanup);
    CURL* curl = tcp->get();
    if (!curl) throw SftpLinkError("the upload library could not start", RemoteOutcome::refused);
    const std::string url = "http://" + ip + ":" + std::to_string(port) + "/";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_perform(curl) != CURLE_OK || curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
        socket == CURL_SOCKET_BAD)
        throw SftpLinkError("no connection to " + options.target.server(), RemoteOutcome::dropped);
    return {tcp, static_cast<std::intptr_t>(socket), login.accepted_host_key()};
}

UploadRun upload_run(const UploadOptions& options, const UploadProgress& progress) {
    return {options.target.url, random_upload_tag(), random_upload_tag, options.cancel, progress};
}

void check_protocol(const UploadOptions& options) {
    if (options.target.protocol == UploadTarget::Protocol::ftp && !options.allow_plain_ftp)
        throw UploadError(options.target.url +
                          ": plain FTP sends the password unencrypted; use sftp:// or ftps://, or set "
                          "\"upload_allow_plain_ftp\": true in settings.json");
    // An FTP server would end the password at a line break and take the rest
    // for commands of its own; a NUL would cut it short.
    if (options.password && options.password->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        throw UploadError(options.target.url +
                          ": the password holds a line break or a NUL character, which cannot be sent; store it "
                          "again without them");
}

}  // namespace

std::string upload_site_name(const std::string& local_folder, const std::string& path) {
    const std::filesystem::path file = to_path(path);
    if (local_folder.empty()) return path_text(file.filename());
    const std::filesystem::path relative =
        file.lexically_normal().lexically_relative(to_path(local_folder).lexically_normal());
    if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".") return path_text(file.filename());
    std::string name;
    for (const std::filesystem::path& part : relative) {
        if (!name.empty()) name += '/';
        name += path_text(part);
    }
    return name;
}

std::string upload_password_target(const std::string& url) { return "Tallomar upload " + url; }

std::optional<std::string> find_upload_password(const std::string& url) {
    const char* given = std::getenv(UPLOAD_PASSWORD_VARIABLE);
    // A variable that is set but empty counts as not set, and the password store is asked instead.
    if (given && *given) return std::string(given);
    try {
        return read_secret(upload_password_target(url));
    } catch (const CredentialStoreError&) {
        return std::nullopt;
    }
}

UploadOptions::~UploadOptions() {
    if (password) clear_secret(*password);
}

UploadOptions upload_options(const Settings& settings, std::optional<std::string> password) {
    UploadOptions options;
    options.target = parse_upload_url(settings.upload_url.value_or(""));
    options.allow_plain_ftp = settings.upload_allow_plain_ftp.value_or(false);
    // Treats an empty setting like a missing one, so an empty upload_known_hosts also falls back
    // to the file in the user's home folder.
    const auto set = [](const std::optional<std::string>& value) {
        return value && !value->empty() ? std::optional<std::string>(expand_user(*value)) : std::nullopt;
    };
    options.key_file = set(settings.upload_key_file);
    options.known_hosts = set(settings.upload_known_hosts).value_or(expand_user("~/.ssh/known_hosts"));
    options.ca_file = set(settings.upload_ca_file);
    options.password = std::move(password);
    return options;
}

std::unique_ptr<RemoteFolder> open_upload_folder(const UploadOptions& options) {
    initialise_curl();
    if (options.target.protocol == UploadTarget::Protocol::sftp)
        return open_sftp_folder(options, [&options] { return connect_sftp(options); });
    return std::make_unique<FtpFolder>(options);
}

void upload_files(const UploadOptions& options, const std::vector<FileContent>& files,
                  const UploadProgress& progress) {
    initialise_curl();
    check_protocol(options);
    const SecretHold hold;
    std::vector<std::string> names;
    for (const FileContent& file : files) names.push_back(upload_site_name(options.local_folder, file.path));
    const auto folder = open_upload_folder(options);
    publish_to_folder(*folder, names, [&](std::size_t i) { return files[i].content; },
                      upload_run(options, progress));
}

void test_upload(const UploadOptions& options) {
    initialise_curl();
    check_protocol(options);
    const SecretHold hold;
    if (cancelled(options)) throw cancel_error(options);
    const auto folder = open_upload_folder(options);
    test_folder(*folder, upload_run(options, {}));
}

}  // namespace tallomar
