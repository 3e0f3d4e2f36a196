#include "public/site_upload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "public/known_hosts.h"
#include "public/upload_errors.h"
#include "util/credential_store.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/secret_memory.h"
#include "util/sha256.h"
#include "util/text.h"

namespace tallomar {
namespace {

constexpr const char* kTestFileName = "tallomar-upload-test.txt";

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
};

int check_host_key(void* data, int, const char* key, std::size_t length) {
    auto* check = static_cast<HostKeyCheck*>(data);
    const std::string_view blob(key, length);
    const HostKeyMatch match = check->keys.check(check->host, check->port, blob);
    if (match == HostKeyMatch::known) return CURLKHMATCH_OK;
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

// A file's bytes, handed to libcurl as it asks for them.
struct Upload {
    std::string bytes;
    std::size_t sent = 0;
};

std::size_t read_upload(char* buffer, std::size_t size, std::size_t count, void* data) {
    auto* upload = static_cast<Upload*>(data);
    const std::size_t n = std::min(size * count, upload->bytes.size() - upload->sent);
    std::copy_n(upload->bytes.data() + upload->sent, n, buffer);
    upload->sent += n;
    return n;
}

std::size_t ignore_output(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// libcurl's progress call: a non-zero answer aborts the transfer.
int check_cancel(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(data);
    return cancel->load() ? 1 : 0;
}

bool cancelled(const UploadOptions& options) { return options.cancel && options.cancel->load(); }

UploadError cancel_error(const UploadOptions& options) {
    return UploadError(options.target.url + ": the upload was cancelled");
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CommandList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Connections that dropped, or stalled, are worth one more try.
bool dropped(CURLcode code) {
    return code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING ||
           code == CURLE_PARTIAL_FILE || code == CURLE_OPERATION_TIMEDOUT;
}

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
        prepare(file_url(remote_name));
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
        // to the folder: a reused connection may be there already.
        prepare(file_url(""));
        curl_easy_setopt(curl_.get(), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl_.get(), CURLOPT_POSTQUOTE, list.get());
        return curl_easy_perform(curl_.get());
    }

    // "{url}: {reason}" for a request that failed with `code`.
    UploadError error(CURLcode code, const std::string& doing) const {
        if (code == CURLE_ABORTED_BY_CALLBACK && cancelled(options_)) return cancel_error(options_);
        return UploadError(options_.target.url + ": " + upload_failure_reason(failure(code, doing)));
    }

private:
    // The known_hosts file, and the one key type the server is asked for.
    void read_host_keys() {
        host_key_.known_hosts = options_.known_hosts;
        host_key_.host = options_.target.host;
        host_key_.port = options_.target.port ? options_.target.port : 22;
        try {
            host_key_.keys = KnownHosts::read(options_.known_hosts);
            if (const auto line = host_key_.keys.preferred_line(host_key_.host, host_key_.port))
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

    void prepare(const std::string& url) {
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
        if (options_.cancel) {
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_cancel);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(options_.cancel));
        }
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
    UploadFailure failure(CURLcode code, const std::string& doing) const {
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
        failure.step = doing;
        return failure;
    }

    const UploadOptions& options_;
    CurlHandle curl_;
    char error_[CURL_ERROR_SIZE] = {};
    HostKeyCheck host_key_;
    std::unique_ptr<KeyTypeChoiceFile> key_type_choice_;
};

// The server's commands that put `temporary` in the place of `name`: a
// rename, which replaces an existing file on most FTP servers; where it does
// not (OpenSSH's SFTP), the old file is removed first.
std::vector<std::string> rename_commands(const UploadTarget& target, const std::string& name, bool remove_first) {
    const std::string from = target.command_path(upload_temporary_name(name));
    const std::string to = target.command_path(name);
    if (target.protocol == UploadTarget::Protocol::sftp) {
        std::vector<std::string> words;
        if (remove_first) words.push_back("*rm \"" + to + "\"");
        words.push_back("rename \"" + from + "\" \"" + to + "\"");
        return words;
    }
    std::vector<std::string> words;
    if (remove_first) words.push_back("*DELE " + to);
    words.push_back("RNFR " + from);
    words.push_back("RNTO " + to);
    return words;
}

std::string remove_command(const UploadTarget& target, const std::string& name) {
    const std::string path = target.command_path(name);
    return target.protocol == UploadTarget::Protocol::sftp ? "*rm \"" + path + "\"" : "*DELE " + path;
}

// Runs `request` and, once more on a fresh connection when the connection
// dropped; throws the session's error for any other failure.
template <class Request>
void with_one_retry(std::unique_ptr<Session>& session, const UploadOptions& options, const std::string& doing,
                    Request request) {
    CURLcode code = request(*session);
    if (dropped(code)) {
        session = std::make_unique<Session>(options);
        code = request(*session);
    }
    if (code != CURLE_OK) throw session->error(code, doing);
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

// Removes the temporary files from the server, as far as it still answers
// (a cancelled upload leaves them at once, for the next one to replace).
void remove_temporaries(const UploadOptions& options, const std::vector<std::string>& names) {
    if (names.empty() || cancelled(options)) return;
    try {
        Session session(options);
        std::vector<std::string> words;
        for (const std::string& name : names) words.push_back(remove_command(options.target, upload_temporary_name(name)));
        session.commands(words);
    } catch (const std::exception&) {
        // The failure already being reported says more.
    }
}

}  // namespace

std::string upload_temporary_name(const std::string& name) { return "." + name + ".tallomar-upload"; }

std::string upload_password_target(const std::string& url) { return "Tallomar upload " + url; }

std::optional<std::string> find_upload_password(const std::string& url) {
    const char* given = std::getenv(UPLOAD_PASSWORD_VARIABLE);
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
    const auto set = [](const std::optional<std::string>& value) {
        return value && !value->empty() ? std::optional<std::string>(expand_user(*value)) : std::nullopt;
    };
    options.key_file = set(settings.upload_key_file);
    options.known_hosts = set(settings.upload_known_hosts).value_or(expand_user("~/.ssh/known_hosts"));
    options.ca_file = set(settings.upload_ca_file);
    options.password = std::move(password);
    return options;
}

void upload_files(const UploadOptions& options, const std::vector<FileContent>& files,
                  const UploadProgress& progress) {
    initialise_curl();
    check_protocol(options);
    const SecretHold hold;
    std::vector<std::string> names;
    for (const FileContent& file : files) names.push_back(path_text(to_path(file.path).filename()));
    std::vector<std::string> sent;
    try {
        auto session = std::make_unique<Session>(options);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (cancelled(options)) throw cancel_error(options);
            if (progress) progress(i, files.size());
            const std::string& bytes = files[i].content;
            sent.push_back(names[i]);
            with_one_retry(session, options, "sending " + names[i],
                           [&](Session& s) { return s.put(bytes, upload_temporary_name(names[i])); });
        }
        for (const std::string& name : names) {
            with_one_retry(session, options, "renaming " + name + " into place", [&](Session& s) {
                const CURLcode code = s.commands(rename_commands(options.target, name, false));
                return code == CURLE_QUOTE_ERROR ? s.commands(rename_commands(options.target, name, true)) : code;
            });
            sent.erase(std::find(sent.begin(), sent.end(), name));
        }
        if (progress) progress(files.size(), files.size());
    } catch (const UploadError&) {
        remove_temporaries(options, sent);
        throw;
    }
}

void test_upload(const UploadOptions& options) {
    initialise_curl();
    check_protocol(options);
    const SecretHold hold;
    if (cancelled(options)) throw cancel_error(options);
    auto session = std::make_unique<Session>(options);
    const std::string name = upload_temporary_name(kTestFileName);
    try {
        with_one_retry(session, options, "writing a test file",
                       [&](Session& s) { return s.put("Tallomar upload test\n", name); });
    } catch (const UploadError&) {
        remove_temporaries(options, {kTestFileName});
        throw;
    }
    with_one_retry(session, options, "removing the test file", [&](Session& s) {
        return s.commands({remove_command(options.target, name).substr(1)});
    });
}

}  // namespace tallomar
