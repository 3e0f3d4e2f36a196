/*
 * Carries out the requests of an upload on an SFTP server. Each request first calls connection(),
 * which opens the link, the SSH session, the login and the SFTP channel when there is none, and
 * remembers a failure to connect until reconnect(). A request that libssh2 reports as failed goes
 * through failure(), which turns the library's last error into an outcome and a message and marks
 * the connection broken after a transport error. Renames take a second channel with hand-made
 * packets when the server lists OpenSSH's extension there, else libssh2's own rename. The message
 * and its step flag are shared by all the requests, so they must be read before the next one.
 */
#include "public/sftp_folder.h"

#include <curl/curl.h>
#include <libssh2.h>
#include <libssh2_sftp.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "public/upload_errors.h"

namespace tallomar {
namespace {

// The type named at the start of a key in the SSH wire form ("ssh-ed25519",
// "ecdsa-sha2-nistp256", …), or "" when the key holds none.
std::string host_key_type(const std::string& key) {
    // The name follows its length in four bytes, highest first: 00 00 00 0b, then the 11
    // characters of "ssh-ed25519". The size is checked first, as `key.size() - 4` below would wrap
    // round for a shorter key.
    if (key.size() < 4) return {};
    // Through unsigned char, or a byte of 0x80 or more would become a huge number where char is
    // signed.
    const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(key[i])); };
    const std::size_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    if (length == 0 || length > key.size() - 4) return {};
    return key.substr(4, length);
}

// Whether the SSH library can ask for host keys of `type` (it must not be
// handed a name it does not know: libssh2 1.10 then overlaps a copy).
bool supports_host_key_type(LIBSSH2_SESSION* session, const std::string& type) {
    const char** algorithms = nullptr;
    const int count = libssh2_session_supported_algs(session, LIBSSH2_METHOD_HOSTKEY, &algorithms);
    if (count <= 0 || !algorithms) return false;
    const bool found = std::any_of(algorithms, algorithms + count, [&](const char* name) { return type == name; });
    // The list is allocated by the library for the caller and must be given back through the same
    // session; the names in it are not freed.
    libssh2_free(session, algorithms);
    return found;
}

constexpr const char* kPosixRename = "posix-rename@openssh.com";
// SFTP version 3's packets (draft-ietf-secsh-filexfer-02).
constexpr unsigned char kInit = 1, kVersion = 2, kStatus = 101, kExtended = 200;
// The server states the size of its reply, so this bounds the memory that read_packet() takes on
// its word.
constexpr std::size_t kLargestReply = 256 * 1024;
// How much is written between two looks at the cancel flag.
constexpr std::size_t kWriteSlice = 256 * 1024;

// libssh2_init() sets up global state and is not thread-safe, so uploads on several threads must
// share one call.
void initialise_libssh2() {
    static std::once_flag once;
    std::call_once(once, [] { libssh2_init(0); });
}

// Highest byte first, as SSH and SFTP write numbers: 3 becomes 00 00 00 03.
void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

void put_string(std::string& out, const std::string& text) {
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

// Reads SFTP packets' fields in order; a short packet reads as zeros.
class Reader {
public:
    explicit Reader(std::string bytes) : bytes_(std::move(bytes)) {}
    bool more() const { return at_ < bytes_.size(); }
    std::uint32_t u32() {
        std::uint32_t value = 0;
        // Past the end nothing is consumed and zeros are shifted in, so `at_` never goes beyond
        // the size.
        for (int i = 0; i < 4; ++i) value = value << 8 | (at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : 0);
        return value;
    }
    std::string text() {
        // A stated length is cut to what is left: 100 with 5 bytes remaining gives those 5 and
        // puts the reader at the end.
        const std::size_t size = std::min<std::size_t>(u32(), bytes_.size() - std::min(at_, bytes_.size()));
        std::string out = bytes_.substr(std::min(at_, bytes_.size()), size);
        at_ += size;
        return out;
    }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

// One connection: the SSH session, libssh2's SFTP on one channel, and a
// second SFTP channel of this file's own for OpenSSH's extensions, which
// libssh2 1.10 neither lists nor sends.
struct Connection {
    // Members are destroyed after the destructor's body, so the link still exists while the
    // session says goodbye over its socket.
    SftpLink link;
    LIBSSH2_SESSION* session = nullptr;
    LIBSSH2_SFTP* sftp = nullptr;
    LIBSSH2_CHANNEL* extensions = nullptr;
    bool posix_rename = false;
    std::uint32_t next_id = 1;

    // The channels belong to the session and must go before it. Each pointer may be null, because
    // open_connection() can throw at any stage and leaves the clean-up to this destructor.
    ~Connection() {
        if (extensions) libssh2_channel_free(extensions);
        if (sftp) libssh2_sftp_shutdown(sftp);
        if (session) {
            libssh2_session_disconnect(session, "done");
            libssh2_session_free(session);
        }
    }
};

class SftpFolder : public RemoteFolder {
public:
    SftpFolder(const UploadOptions& options, SftpConnector connect)
        : options_(options), connect_(std::move(connect)), path_(sftp_folder_path(options.target)) {}

    // An empty `bytes` makes an empty file. When the writing fails or is cancelled, the part
    // already written stays on the server under `name`; removing it is up to the caller.
    RemoteOutcome create(const std::string& name, const std::string& bytes) override {
        if (const auto failed = connection()) return *failed;
        const std::string path = path_ + name;
        LIBSSH2_SFTP_HANDLE* handle = libssh2_sftp_open_ex(
            connection_->sftp, path.data(), static_cast<unsigned>(path.size()),
            LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_EXCL, 0644, LIBSSH2_SFTP_OPENFILE);
        if (!handle) {
            // The order matters here: failure() and missing_folder_reason() need the status of the
            // failed open, and exists() sends a request of its own that replaces it. SFTP version
            // 3 has no status for "already exists", hence the second question.
            const RemoteOutcome outcome = failure("the server refused to write in the folder");
            const std::optional<std::string> no_folder =
                outcome == RemoteOutcome::refused
                    ? missing_folder_reason(options_.target, libssh2_sftp_last_error(connection_->sftp))
                    : std::nullopt;
            if (outcome == RemoteOutcome::refused && exists(name) == true) return RemoteOutcome::taken;
            if (no_folder) {
                // Set after exists(), which may have written a message of its own. A missing
                // folder would stop any step, so the step is not named.
                error_ = *no_folder;
                names_step_ = false;
            }
            return outcome;
        }
        // libssh2 may write less than it is given, so `sent` grows by what it reports. 600 KiB
        // takes at least three rounds, with a look at the cancel flag before each.
        std::size_t sent = 0;
        RemoteOutcome outcome = RemoteOutcome::done;
        while (sent < bytes.size() && outcome == RemoteOutcome::done) {
            if (options_.cancel && options_.cancel->load()) {
                outcome = RemoteOutcome::cancelled;
                break;
            }
            const std::size_t slice = std::min(kWriteSlice, bytes.size() - sent);
            const ssize_t wrote = libssh2_sftp_write(handle, bytes.data() + sent, slice);
            if (wrote < 0) outcome = failure("the server refused to write in the folder");
            else sent += static_cast<std::size_t>(wrote);
        }
        // Closed also on a broken connection, where the close fails at once:
        // the handle is the SSH library's to free.
        if (libssh2_sftp_close(handle) != 0 && outcome == RemoteOutcome::done && !broken_)
            outcome = failure("the server refused to write in the folder");
        // A failed close counts only when the writing went well, so that the message of the first
        // failure is kept.
        return outcome;
    }

    bool replaces_atomically() const override {
        // The answer is known only once the server has listed its extensions, so this const method
        // may have to connect. Without a connection the answer is false, and the failure is kept
        // for the next request to return.
        auto* self = const_cast<SftpFolder*>(this);
        return !self->connection() && connection_->posix_rename;
    }

    RemoteOutcome rename(const std::string& from, const std::string& to) override {
        if (const auto failed = connection()) return *failed;
        if (connection_->posix_rename) return extended_rename(path_ + from, path_ + to);
        const std::string a = path_ + from, b = path_ + to;
        if (libssh2_sftp_rename_ex(connection_->sftp, a.data(), static_cast<unsigned>(a.size()), b.data(),
                                   static_cast<unsigned>(b.size()), LIBSSH2_SFTP_RENAME_NATIVE) == 0)
            return RemoteOutcome::done;
        return failure("the server refused to rename in the folder");
    }

    // A file that is not there gives refused ("no such file or folder"), not done.
    RemoteOutcome remove(const std::string& name) override {
        if (const auto failed = connection()) return *failed;
        const std::string path = path_ + name;
        if (libssh2_sftp_unlink_ex(connection_->sftp, path.data(), static_cast<unsigned>(path.size())) == 0)
            return RemoteOutcome::done;
        return failure("the server refused to remove a file in the folder");
    }

    RemoteOutcome make_folder(const std::string& name) override {
        if (const auto failed = connection()) return *failed;
        const std::string path = path_ + name;
        if (libssh2_sftp_mkdir_ex(connection_->sftp, path.data(), static_cast<unsigned>(path.size()), 0755) == 0)
            return RemoteOutcome::done;
        // The message must be made before is_folder(), whose request replaces the library's last
        // error. It stays in `error_` even when the answer turns out to be done.
        const RemoteOutcome outcome = failure("the server refused to make a folder");
        // Refused as there already (OpenSSH says only "failure").
        if (outcome == RemoteOutcome::refused && is_folder(path)) return RemoteOutcome::done;
        return outcome;
    }

    // Asks about the name itself (LSTAT), so a symbolic link counts as there even when its target
    // is missing.
    std::optional<bool> exists(const std::string& name) override {
        if (connection()) return std::nullopt;
        const std::string path = path_ + name;
        LIBSSH2_SFTP_ATTRIBUTES attributes{};
        if (libssh2_sftp_stat_ex(connection_->sftp, path.data(), static_cast<unsigned>(path.size()),
                                 LIBSSH2_SFTP_LSTAT, &attributes) == 0)
            return true;
        // Only the server's plain "no such file" means false. The SFTP status says something about
        // this request only when the session's error is an SFTP one, so both are tested; any other
        // failure leaves the question open.
        if (libssh2_session_last_errno(connection_->session) == LIBSSH2_ERROR_SFTP_PROTOCOL &&
            libssh2_sftp_last_error(connection_->sftp) == LIBSSH2_FX_NO_SUCH_FILE)
            return false;
        failure("the server did not say which files the folder holds");
        return std::nullopt;
    }

    // Only clears the state: the new connection is made by the next request. Forgetting
    // `link_failure_` is what allows another try after a failed connection.
    void reconnect() override {
        connection_.reset();
        broken_ = false;
        link_failure_.reset();
    }

    std::string last_error() const override { return error_; }
    bool last_error_names_step() const override { return names_step_; }

private:
    // Follows links (STAT), unlike exists(): a link to a folder serves as a folder. A server that
    // sends no permissions leaves the type unknown, which counts as no folder.
    bool is_folder(const std::string& path) {
        LIBSSH2_SFTP_ATTRIBUTES attributes{};
        return libssh2_sftp_stat_ex(connection_->sftp, path.data(), static_cast<unsigned>(path.size()),
                                    LIBSSH2_SFTP_STAT, &attributes) == 0 &&
               (attributes.flags & LIBSSH2_SFTP_ATTR_PERMISSIONS) && LIBSSH2_SFTP_S_ISDIR(attributes.permissions);
    }

    // Connects when not connected; the outcome of a failure to (until
    // reconnect() asks for another try).
    std::optional<RemoteOutcome> connection() {
        // A connection that broke in use is replaced by the next request without reconnect(). A
        // failure to connect is not tried again: each request gets the same outcome at once, so a
        // dead server does not cost a full timeout per step.
        if (broken_) connection_.reset();
        broken_ = false;
        if (connection_) return std::nullopt;
        if (link_failure_) return link_failure_;
        try {
            connection_ = open_connection();
            return std::nullopt;
        } catch (const SftpLinkError& error) {
            connection_.reset();
            error_ = error.what();
            // The connection or the login: any step would have met it.
            names_step_ = false;
            link_failure_ = error.outcome();
            return link_failure_;
        }
    }

    // The steps depend on their order: the key type is chosen before the handshake, and the host
    // key compared before the login, so that no password or key is used with another server. Any
    // throw destroys the local Connection, which closes whatever was opened so far.
    std::unique_ptr<Connection> open_connection() {
        initialise_libssh2();
        auto connection = std::make_unique<Connection>();
        connection->link = connect_();
        connection->session = libssh2_session_init();
        if (!connection->session) throw SftpLinkError("the SSH library could not start", RemoteOutcome::refused);
        LIBSSH2_SESSION* session = connection->session;
        libssh2_session_set_blocking(session, 1);
        // libssh2 counts in milliseconds, so a limit of 30 becomes 30000. A blocking call that
        // takes longer fails with LIBSSH2_ERROR_TIMEOUT, which is reported as stalled.
        libssh2_session_set_timeout(session, static_cast<long>(options_.stall_timeout.count()) * 1000);
        // The server is asked for the type of key the login accepted, which
        // need not be the SSH library's first choice.
        const std::string type_name = host_key_type(connection->link.host_key);
        if (!type_name.empty() && supports_host_key_type(session, type_name))
            libssh2_session_method_pref(session, LIBSSH2_METHOD_HOSTKEY, type_name.c_str());
        if (libssh2_session_handshake(session, static_cast<libssh2_socket_t>(connection->link.socket)) != 0)
            throw link_error(session, "the SSH handshake failed");
        // The whole key is compared, with its size because it is binary and may hold zero bytes. A
        // server with several keys would fail here if it showed one of another type, which is why
        // the type is asked for above.
        std::size_t size = 0;
        int type = 0;
        const char* key = libssh2_session_hostkey(session, &size, &type);
        if (!key || std::string(key, size) != connection->link.host_key)
            throw SftpLinkError("the server's host key changed between two connections of the upload",
                                RemoteOutcome::refused);
        log_in(session);
        connection->sftp = libssh2_sftp_init(session);
        if (!connection->sftp) throw link_error(session, "the server offers no SFTP");
        // Comes last and does not throw for a server without the extension: `posix_rename` then
        // stays false and rename() uses the ordinary request.
        open_extensions(*connection);
        return connection;
    }

    // Serves the stages before `connection_` is set, where failure() has no session to ask. The
    // message text belongs to the session, so it is copied into a string before the throw destroys
    // the session.
    static SftpLinkError link_error(LIBSSH2_SESSION* session, const std::string& doing) {
        char* message = nullptr;
        const int code = libssh2_session_last_error(session, &message, nullptr, 0);
        const bool dropped = code == LIBSSH2_ERROR_SOCKET_RECV || code == LIBSSH2_ERROR_SOCKET_SEND ||
                             code == LIBSSH2_ERROR_SOCKET_DISCONNECT;
        const std::string detail = message && *message ? message : "no detail";
        if (code == LIBSSH2_ERROR_TIMEOUT)
            return SftpLinkError("the server stopped answering: " + detail, RemoteOutcome::stalled);
        return SftpLinkError(doing + ": " + detail, dropped ? RemoteOutcome::dropped : RemoteOutcome::refused);
    }

    // The key file (with its passphrase), or else the agent's keys.
    void log_in(LIBSSH2_SESSION* session) {
        const std::string& user = options_.target.user;
        const auto refused = [&] {
            return SftpLinkError("the server refused the login (user name, password or key)", RemoteOutcome::refused);
        };
        if (options_.key_file) {
            // With null for the public key file, libssh2 works the public key out of the private
            // one. When a key file is set the agent is not tried, even if the server refuses the
            // key.
            if (libssh2_userauth_publickey_fromfile_ex(session, user.data(), static_cast<unsigned>(user.size()),
                                                       nullptr, options_.key_file->c_str(),
                                                       options_.password ? options_.password->c_str() : nullptr) != 0)
                throw refused();
            return;
        }
        LIBSSH2_AGENT* agent = libssh2_agent_init(session);
        if (!agent) throw refused();
        bool in = false;
        if (libssh2_agent_connect(agent) == 0 && libssh2_agent_list_identities(agent) == 0) {
            libssh2_agent_publickey* identity = nullptr;
            // Passing the previous identity asks for the one after it, and null for the first. The
            // loop ends at the first key the server accepts, or at the end of the list.
            while (!in && libssh2_agent_get_identity(agent, &identity, identity) == 0)
                in = libssh2_agent_userauth(agent, user.c_str(), identity) == 0;
        }
        // The agent is not part of Connection, so it has to be freed here, before the throw.
        libssh2_agent_disconnect(agent);
        libssh2_agent_free(agent);
        if (!in) throw refused();
    }

    // The second SFTP channel and the extensions its server lists; a
    // server that gives no such channel is used without them.
    void open_extensions(Connection& connection) {
        LIBSSH2_CHANNEL* channel = libssh2_channel_open_session(connection.session);
        if (!channel) return;
        // Stored before the talk begins, so that ~Connection() frees the channel on each early
        // return below.
        connection.extensions = channel;
        // The opening packet has no request id: type 1 and version 3 give 01 00 00 00 03, before
        // which send_packet() puts the length 00 00 00 05.
        std::string init(1, static_cast<char>(kInit));
        put_u32(init, 3);
        std::string reply;
        if (libssh2_channel_subsystem(channel, "sftp") != 0 || !send_packet(channel, init) ||
            !read_packet(channel, reply) || reply.empty() || static_cast<unsigned char>(reply[0]) != kVersion)
            return;
        Reader fields(reply.substr(1));
        // Skips the server's version number. What follows is pairs of an extension's name and its
        // data; the data must be read too, or it would be taken for the next name. Each round
        // consumes at least one byte, so the loop ends even on a malformed reply.
        fields.u32();
        while (fields.more()) {
            const std::string name = fields.text();
            fields.text();
            if (name == kPosixRename) connection.posix_rename = true;
        }
    }

    static bool send_packet(LIBSSH2_CHANNEL* channel, const std::string& body) {
        std::string packet;
        // A packet is framed like a string, four bytes of length and then the body, so
        // put_string() does both.
        put_string(packet, body);
        for (std::size_t sent = 0; sent < packet.size();) {
            const ssize_t n = libssh2_channel_write(channel, packet.data() + sent, packet.size() - sent);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    static bool read_exactly(LIBSSH2_CHANNEL* channel, std::string& out, std::size_t size) {
        out.resize(size);
        for (std::size_t got = 0; got < size;) {
            const ssize_t n = libssh2_channel_read(channel, out.data() + got, size - got);
            // Zero means the channel ended before `size` bytes came, which is as much a failure as
            // an error code. A `size` of 0 succeeds with an empty text, so callers test for an
            // empty reply before reading its type.
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    static bool read_packet(LIBSSH2_CHANNEL* channel, std::string& body) {
        std::string length;
        if (!read_exactly(channel, length, 4)) return false;
        // The size is tested before read_exactly() makes room for it.
        const std::uint32_t size = Reader(length).u32();
        return size <= kLargestReply && read_exactly(channel, body, size);
    }

    // OpenSSH's rename(2): `to` replaced in one step.
    RemoteOutcome extended_rename(const std::string& from, const std::string& to) {
        const std::uint32_t id = connection_->next_id++;
        std::string request(1, static_cast<char>(kExtended));
        put_u32(request, id);
        put_string(request, kPosixRename);
        put_string(request, from);
        put_string(request, to);
        std::string reply;
        if (!send_packet(connection_->extensions, request) || !read_packet(connection_->extensions, reply))
            return failure("the connection dropped while renaming");
        // The reply is the type, the id, the status and a message. std::min keeps substr() from
        // throwing on an empty reply.
        Reader fields(reply.substr(std::min<std::size_t>(1, reply.size())));
        // This test also moves the reader past the id, so the next number read is the status.
        // After an answer that does not fit, nobody knows whether the rename took place, hence
        // dropped and not refused.
        if (reply.empty() || static_cast<unsigned char>(reply[0]) != kStatus || fields.u32() != id) {
            error_ = "the server's answer to a rename made no sense";
            names_step_ = true;
            return RemoteOutcome::dropped;
        }
        const std::uint32_t status = fields.u32();
        if (status == 0) return RemoteOutcome::done;
        const std::string message = fields.text();
        names_step_ = true;
        error_ = "the server refused to rename in the folder: " + (message.empty() ? "status " + std::to_string(status) : message);
        return RemoteOutcome::refused;
    }

    // The outcome and message of the request that just failed.
    RemoteOutcome failure(const std::string& doing) {
        char* message = nullptr;
        const int code = libssh2_session_last_error(connection_->session, &message, nullptr, 0);
        std::string detail = message && *message ? message : "no detail";
        names_step_ = true;
        if (code == LIBSSH2_ERROR_SFTP_PROTOCOL)
            detail = sftp_status(libssh2_sftp_last_error(connection_->sftp));
        if (code == LIBSSH2_ERROR_SFTP_PROTOCOL) {
            error_ = doing + ": " + detail;
            return RemoteOutcome::refused;
        }
        error_ = (code == LIBSSH2_ERROR_TIMEOUT ? std::string("the server stopped answering") : doing) + ": " + detail;
        // The session cannot go on after a transport error.
        broken_ = true;
        return code == LIBSSH2_ERROR_TIMEOUT ? RemoteOutcome::stalled : RemoteOutcome::dropped;
    }

    static std::string sftp_status(unsigned long status) {
        switch (status) {
            case LIBSSH2_FX_NO_SUCH_FILE: return "no such file or folder";
            case LIBSSH2_FX_PERMISSION_DENIED: return "permission denied";
            case LIBSSH2_FX_FAILURE: return "the server's operation failed";
            default: return "SFTP status " + std::to_string(status);
        }
    }

    // A reference, not a copy: the options must outlive the folder, and the cancel flag is read
    // through them during a write.
    const UploadOptions& options_;
    SftpConnector connect_;
    std::string path_;
    std::unique_ptr<Connection> connection_;
    // The outcome of the last failed try to connect, empty when none is remembered.
    std::optional<RemoteOutcome> link_failure_;
    // The connection cannot go on (a transport error): the next request
    // takes a new one.
    bool broken_ = false;
    std::string error_;
    bool names_step_ = true;
};

}  // namespace

// Makes no connection yet; a server that cannot be reached shows at the first request.
std::unique_ptr<RemoteFolder> open_sftp_folder(const UploadOptions& options, SftpConnector connect) {
    return std::make_unique<SftpFolder>(options, std::move(connect));
}

std::string sftp_folder_path(const UploadTarget& target) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    char* path = nullptr;
    // The folder as given is the fallback when libcurl cannot parse the URL. Otherwise the path is
    // URL-decoded ("%20" becomes a space), since SFTP takes plain names. CURLU_NON_SUPPORT_SCHEME
    // lets the parser accept a scheme that this libcurl was built without.
    std::string decoded = target.folder;
    if (url && curl_url_set(url.get(), CURLUPART_URL, target.file_url("").c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(url.get(), CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK) {
        decoded = path;
        curl_free(path);
    }
    // The closing slash lets the class append names directly, and must be added before the test
    // below so that "/~" is recognised as well. "/~/www" becomes "www/", which the server resolves
    // from the login's starting folder; "/srv/www" becomes "/srv/www/".
    if (!decoded.ends_with('/')) decoded += '/';
    return decoded.starts_with("/~/") ? decoded.substr(3) : decoded;
}

}  // namespace tallomar
