// Uploading to real servers started for the tests: OpenSSH's sshd (SFTP with
// a key and a known_hosts file) and pyftpdlib (FTPS with a private CA, plain
// FTP): the files byte for byte under their own names, an earlier site
// replaced, the refusals with their reasons, and no temporary file left.
#include "public/site_upload.h"
#include "public/upload_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/poll_until.h"
#include "support/temp_dir.h"
#include "support/upload_servers.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/sha256.h"

namespace tallomar::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPassword = "s3cret-Zelmora-Pa55";

// The files of a folder, by name, with their bytes.
std::vector<std::pair<std::string, std::string>> folder_files(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.emplace_back(entry.path().filename().string(), read_bytes(entry.path()));
    std::sort(files.begin(), files.end());
    return files;
}

// The size of this run's temporary copy of `name` in `site` (0 when none yet).
std::uintmax_t temporary_size(const fs::path& site, const std::string& name) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(site, error)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with("." + name + ".") && file.ends_with(".tallomar-upload")) {
            const auto size = fs::file_size(entry.path(), error);
            return error ? 0 : size;
        }
    }
    return 0;
}

// A publication of three files, written to a folder and kept in memory;
// `week` makes each run's bytes its own.
struct Publication {
    TempDir dir;
    std::vector<FileContent> contents;

    explicit Publication(const std::string& week, std::size_t page_size = 0) {
        std::string page = "<!DOCTYPE html><title>" + week + "</title>\n";
        if (page.size() < page_size) page.append(page_size - page.size(), 'x');
        for (auto [name, bytes] : {std::pair<const char*, std::string>{"schedule.ics", "BEGIN:VCALENDAR\r\nX-WEEK:" +
                                                                                          week + "\r\nEND:VCALENDAR\r\n"},
                                   {"programs.json", "{\"week\": \"" + week + "\"}"},
                                   {"index.html", page}})
            contents.push_back({dir.write(name, bytes), bytes});
    }
    std::vector<std::pair<std::string, std::string>> files() const { return folder_files(dir.path()); }
};

// One kind of server with the options that reach it.
struct Server {
    std::string name;
    std::function<fs::path()> site;
    std::function<UploadOptions()> options;
    std::shared_ptr<void> keep;  // the running server
};

Server sftp_server() {
    auto server = std::make_shared<SshServer>();
    return {"sftp", [server] { return server->site(); },
            [server] {
                UploadOptions options;
                options.target = parse_upload_url(server->url());
                options.key_file = server->client_key();
                options.known_hosts = server->known_hosts();
                return options;
            },
            server};
}

Server ftp_server(bool tls) {
    auto server = std::make_shared<FtpServer>(tls, kPassword);
    return {tls ? "ftps" : "ftp", [server] { return server->site(); },
            [server, tls] {
                UploadOptions options;
                options.target = parse_upload_url(server->url());
                options.password = kPassword;
                if (tls) options.ca_file = server->ca_file();
                options.allow_plain_ftp = !tls;
                return options;
            },
            server};
}

TEST(SiteUpload, SendsTheFilesByteForByteAndReplacesAnEarlierSite) {
    for (Server server : {sftp_server(), ftp_server(true), ftp_server(false)}) {
        SCOPED_TRACE(server.name);
        for (const char* week : {"2026-12-14", "2026-12-21"}) {
            const Publication publication(week);
            std::vector<std::pair<std::size_t, std::size_t>> progress;
            // While the upload holds the password, the process cannot be dumped.
            std::vector<int> dumpable;
            upload_files(server.options(), publication.contents, [&](std::size_t done, std::size_t total) {
                progress.emplace_back(done, total);
                dumpable.push_back(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0));
            });
            EXPECT_EQ(folder_files(server.site()), publication.files()) << week;
            EXPECT_EQ(progress, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
            EXPECT_EQ(dumpable, std::vector<int>(4, 0));
            EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
        }
        // The bytes given, not what the folder holds by the time they are
        // sent (a later run's files, or none).
        {
            const Publication publication("2026-12-28");
            const auto expected = publication.files();
            const Publication later("2027-01-04");
            for (const FileContent& file : publication.contents)
                fs::copy_file(later.dir.path() / fs::path(file.path).filename(), file.path,
                              fs::copy_options::overwrite_existing);
            fs::remove(publication.contents.front().path);
            upload_files(server.options(), publication.contents);
            EXPECT_EQ(folder_files(server.site()), expected);
        }
        // The test of the settings writes nothing that stays.
        test_upload(server.options());
        EXPECT_EQ(folder_files(server.site()).size(), 3u);
    }
}

// The programmes' calendars and pictures go into folders of their own on the
// server, made when missing and used as they are the next time, before the
// page; a file of a programme no longer published stays there.
TEST(SiteUpload, FilesInFoldersBelowThePageGoIntoFoldersOfTheSameNames) {
    for (Server server : {sftp_server(), ftp_server(true), ftp_server(false)}) {
        SCOPED_TRACE(server.name);
        for (const char* week : {"2026-12-14", "2026-12-21"}) {
            TempDir dir;
            std::vector<FileContent> files;
            std::vector<std::string> order;
            for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
                     {"programs/night.ics", std::string("BEGIN:VCALENDAR ") + week},
                     {"images/night.png", std::string("\x89PNG ") + week},
                     {"images/night-small.png", std::string("small ") + week},
                     {"schedule.ics", week},
                     {"index.html", std::string("<title>") + week}}) {
                fs::create_directories((dir.path() / name).parent_path());
                files.push_back({dir.write(name, bytes), bytes});
            }
            if (std::string(week) == "2026-12-21") files.erase(files.begin());  // no longer published
            std::vector<std::pair<std::size_t, std::size_t>> progress;
            UploadOptions options = server.options();
            options.local_folder = dir.path().string();
            upload_files(options, files, [&](std::size_t done, std::size_t total) {
                progress.emplace_back(done, total);
            });
            ASSERT_EQ(progress.back(), (std::pair<std::size_t, std::size_t>{files.size(), files.size()}));
            for (std::size_t i = 0; i + 1 < progress.size(); ++i) EXPECT_EQ(progress[i].first, i);
            EXPECT_EQ(read_bytes(server.site() / "images" / "night.png"), std::string("\x89PNG ") + week);
            EXPECT_EQ(read_bytes(server.site() / "images" / "night-small.png"), std::string("small ") + week);
            EXPECT_EQ(read_bytes(server.site() / "index.html"), std::string("<title>") + week);
            EXPECT_EQ(read_bytes(server.site() / "programs" / "night.ics"), "BEGIN:VCALENDAR 2026-12-14");
            // Nothing but the published files, no temporary copy in any folder.
            EXPECT_EQ(folder_files(server.site() / "images").size(), 2u);
            EXPECT_EQ(folder_files(server.site() / "programs").size(), 1u);
        }
    }
}

// Each refusal names the address and why; the site is left as it was and no
// temporary file stays behind.
TEST(SiteUpload, RefusalsSayWhyAndLeaveTheSiteAsItWas) {
    const auto ssh = std::make_shared<SshServer>();
    const auto read_only_ssh = std::make_shared<SshServer>(true);
    const auto ftps = std::make_shared<FtpServer>(true, kPassword);
    const auto ftp = std::make_shared<FtpServer>(false, kPassword);
    const auto sftp_options = [](const SshServer& server) {
        UploadOptions options;
        options.target = parse_upload_url(server.url());
        options.key_file = server.client_key();
        options.known_hosts = server.known_hosts();
        return options;
    };
    const auto ftp_options = [](const FtpServer& server, bool tls, const std::string& user = "radio") {
        UploadOptions options;
        options.target = parse_upload_url(server.url(user));
        options.password = kPassword;
        if (tls) options.ca_file = server.ca_file();
        options.allow_plain_ftp = true;
        return options;
    };
    struct Case {
        std::string name;
        std::function<fs::path()> site;
        UploadOptions options;
        std::vector<std::string> said;  // parts of the message
        std::vector<std::string> unsaid = {"sending", "(2/-31)"};  // no step where it tells nothing
    };
    const auto stopped_ssh = std::make_shared<SshServer>();
    stopped_ssh->stop();
    const auto stopped_ftp = std::make_shared<FtpServer>(false, kPassword);
    stopped_ftp->stop();
    const TempDir empty;
    const std::string no_hosts = empty.write("known_hosts", "");
    const std::string passphrase_key = empty.file("passphrase_key");
    ASSERT_EQ(run_process({"ssh-keygen", "-q", "-t", "ed25519", "-N", "a passphrase", "-f", passphrase_key}).exit_status,
              0);
    std::vector<Case> cases;
    {
        UploadOptions options = sftp_options(*ssh);
        options.key_file = ssh->other_key();
        cases.push_back({"a key the server does not take", [ssh] { return ssh->site(); }, options,
                         {"the server refused the login of " + current_user() + " with the key " + ssh->other_key()}});
    }
    {
        UploadOptions options = sftp_options(*ssh);
        options.key_file = empty.file("no_such_key");
        cases.push_back({"a key file that is not there", [ssh] { return ssh->site(); }, options,
                         {"the key file " + empty.file("no_such_key") + " does not exist"},
                         {"sending", "refused the login"}});
    }
    {
        UploadOptions options = sftp_options(*ssh);
        options.key_file = empty.path().string();  // a folder: no file to read
        cases.push_back({"a key file that cannot be read", [ssh] { return ssh->site(); }, options,
                         {"the key file " + empty.path().string() + " cannot be read"}, {"sending", "refused"}});
    }
    {
        UploadOptions options = sftp_options(*ssh);
        options.key_file = passphrase_key;
        cases.push_back({"a key kept under a passphrase, none given", [ssh] { return ssh->site(); }, options,
                         {"the key " + passphrase_key + " needs its passphrase", "TALLOMAR_UPLOAD_PASSWORD"}});
    }
    {
        UploadOptions options = sftp_options(*ssh);
        const std::string folder = ssh->site().parent_path().string() + "/no-such-folder/";
        options.target = parse_upload_url("sftp://" + current_user() + "@127.0.0.1:" + std::to_string(ssh->port()) +
                                          folder);
        cases.push_back({"an SFTP folder that is not there", [ssh] { return ssh->site(); }, options,
                         {"the server has no folder " + folder}});
    }
    {
        UploadOptions options = ftp_options(*ftps, true);
        options.target = parse_upload_url("ftps://radio@localhost:" + std::to_string(ftps->port()) + "/nowhere/");
        cases.push_back({"an FTP folder that is not there", [ftps] { return ftps->site(); }, options,
                         {"the server has no folder /nowhere/"}});
    }
    {
        UploadOptions options = sftp_options(*stopped_ssh);
        cases.push_back({"an SSH server that is not running", [stopped_ssh] { return stopped_ssh->site(); }, options,
                         {"could not connect to 127.0.0.1:" + std::to_string(stopped_ssh->port()) +
                          " (the connection was refused"}});
    }
    {
        UploadOptions options = ftp_options(*stopped_ftp, false);
        cases.push_back({"an FTP server that is not running", [stopped_ftp] { return stopped_ftp->site(); }, options,
                         {"could not connect to localhost:" + std::to_string(stopped_ftp->port()) + " ("}});
    }
    {
        UploadOptions options = sftp_options(*ssh);
        options.known_hosts = no_hosts;
        cases.push_back({"an unknown host key", [ssh] { return ssh->site(); }, options,
                         {"the server's host key " + ssh->host_key_fingerprint() + " is not in " + no_hosts}});
    }
    {
        UploadOptions options = sftp_options(*ssh);
        options.known_hosts = ssh->other_known_hosts();
        cases.push_back({"a changed host key", [ssh] { return ssh->site(); }, options,
                         {"the server's host key has changed: it is now " + ssh->host_key_fingerprint()}});
    }
    cases.push_back({"a read-only SFTP folder", [read_only_ssh] { return read_only_ssh->site(); },
                     sftp_options(*read_only_ssh), {"sending schedule.ics: the server refused to write"}, {}});
    {
        UploadOptions options = ftp_options(*ftps, true);
        options.ca_file = ftps->other_ca_file();
        cases.push_back({"an untrusted certificate", [ftps] { return ftps->site(); }, options,
                         {"the server's certificate is not trusted"}});
    }
    {
        UploadOptions options = ftp_options(*ftps, true);
        options.password = "wrong";
        cases.push_back({"a wrong password", [ftps] { return ftps->site(); }, options,
                         {"the server refused the login of radio (user name or password)"}});
    }
    {
        UploadOptions options = ftp_options(*ftps, true);
        options.password.reset();
        cases.push_back({"no password", [ftps] { return ftps->site(); }, options,
                         {"the server refused the login of radio", "TALLOMAR_UPLOAD_PASSWORD"}});
    }
    cases.push_back({"a read-only FTP user", [ftps] { return ftps->site(); }, ftp_options(*ftps, true, "reader"),
                     {"sending schedule.ics: the server refused to write in the folder"}, {}});
    {
        UploadOptions options = ftp_options(*ftp, false);
        options.allow_plain_ftp = false;
        cases.push_back({"plain FTP not allowed", [ftp] { return ftp->site(); }, options,
                         {"plain FTP sends the password unencrypted"}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path site = c.site();
        std::ofstream(site / "index.html", std::ios::binary) << "the old page";
        const Publication publication("2026-12-14");
        try {
            upload_files(c.options, publication.contents);
            ADD_FAILURE() << "no error";
        } catch (const UploadError& error) {
            const std::string said = describe_error(error);
            EXPECT_TRUE(said.starts_with("Upload error: " + c.options.target.url + ": ")) << said;
            for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << said;
            for (const std::string& part : c.unsaid) EXPECT_EQ(said.find(part), std::string::npos) << said;
            EXPECT_EQ(said.find(kPassword), std::string::npos) << said;
        }
        EXPECT_EQ(folder_files(site), (std::vector<std::pair<std::string, std::string>>{{"index.html", "the old page"}}));
        fs::remove(site / "index.html");
    }
}

// The server's host key against known_hosts files as OpenSSH's client reads
// them, on real servers: an Ed25519 (and ECDSA) one, an RSA-only one, and an
// RSA-only one that still signs with SHA-1.  An empty expectation is a login.
TEST(SiteUpload, HostKeysAreCheckedAsOpenSshChecksThem) {
    const SshServer modern(SshServerOptions{false, {"ed25519", "ecdsa"}, ""});
    const SshServer rsa(SshServerOptions{false, {"rsa"}, ""});
    const SshServer rsa_sha1(SshServerOptions{false, {"rsa"}, "HostKeyAlgorithms +ssh-rsa"});
    const auto name = [](const SshServer& server, int offset = 0) {
        return "[127.0.0.1]:" + std::to_string(server.port() + offset);
    };
    // A line the SSH library's own reader stops at: a key type it does not know.
    const std::string type = "sk-ssh-ed25519@openssh.com";
    const std::string unknown_type_key =
        type + " " + base64_unpadded(std::string("\0\0\0\x1a", 4) + type + std::string(36, '\x07'));
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    const bool sha1_rsa_only = std::string(curl->libssh_version).starts_with("libssh2/1.10");
    struct Case {
        const char* label;
        const SshServer& server;
        std::string known_hosts;
        std::string said;  // a part of the refusal; empty for a login
        bool hashed = false;
    };
    const std::vector<Case> cases = {
        {"listed with its port", modern, name(modern) + " " + modern.host_key() + "\n", ""},
        {"only its ECDSA key listed", modern, name(modern) + " " + modern.host_key("ecdsa") + "\n", ""},
        {"revoked", modern, name(modern) + " " + modern.host_key() + "\n@revoked * " + modern.host_key() + "\n",
         "is marked @revoked in"},
        {"Windows line ends", modern, "# the station's server\r\n" + name(modern) + " " + modern.host_key() + "\r\n",
         ""},
        {"unreadable lines before the right one", modern,
         "other.example.org " + unknown_type_key + "\n" + name(modern) + "\n" + name(modern) + " " +
             modern.host_key() + "\n",
         ""},
        {"no port is port 22 only", modern, "127.0.0.1 " + modern.host_key() + "\n", "is not in"},
        {"another port", modern, name(modern, 1) + " " + modern.host_key() + "\n", "is not in"},
        {"hashed", modern, name(modern) + " " + modern.host_key() + "\n", "", true},
        {"hashed for another port", modern, name(modern, 1) + " " + modern.host_key() + "\n", "is not in", true},
        {"RSA only", rsa, name(rsa) + " " + rsa.host_key("rsa") + "\n",
         sha1_rsa_only ? "only with the old ssh-rsa (SHA-1) signatures" : ""},
        {"RSA only, signing with SHA-1", rsa_sha1, name(rsa_sha1) + " " + rsa_sha1.host_key("rsa") + "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir dir;
        const std::string known_hosts = dir.write("known_hosts", c.known_hosts);
        if (c.hashed) {
            ASSERT_EQ(run_process({"ssh-keygen", "-q", "-H", "-f", known_hosts}).exit_status, 0);
            ASSERT_TRUE(read_file(known_hosts).starts_with("|1|"));
        }
        UploadOptions options;
        options.target = parse_upload_url(c.server.url());
        options.key_file = c.server.client_key();
        options.known_hosts = known_hosts;
        try {
            test_upload(options);
            EXPECT_EQ(c.said, "") << "logged in";
        } catch (const UploadError& error) {
            EXPECT_NE(c.said, "") << error.what();
            EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
        }
    }
}

// A password that an FTP server would end at a line break (and read what
// follows as commands of its own) or that a NUL would cut short never reaches
// a server: the file the rest would delete is still there.
TEST(SiteUpload, APasswordWithALineBreakOrNulNeverReachesTheServer) {
    const FtpServer server(false, kPassword);
    std::ofstream(server.site() / "keep.txt", std::ios::binary) << "kept";
    for (const std::string& tail : {std::string("\r\nDELE keep.txt"), std::string("\nDELE keep.txt"),
                                   std::string("\0DELE keep.txt", 14)}) {
        UploadOptions options;
        options.target = parse_upload_url(server.url());
        options.allow_plain_ftp = true;
        options.password = kPassword + tail;
        try {
            upload_files(options, Publication("2026-12-14").contents);
            ADD_FAILURE() << "no error";
        } catch (const UploadError& error) {
            EXPECT_NE(std::string(error.what()).find("the password holds a line break or a NUL character"),
                      std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).find(kPassword), std::string::npos) << error.what();
        }
        EXPECT_EQ(folder_files(server.site()), (std::vector<std::pair<std::string, std::string>>{{"keep.txt", "kept"}}));
    }
}

// A server that stops while a file is on its way: the old site stays whole
// under its names, and the upload fails with a reason.
TEST(SiteUpload, AServerThatStopsMidTransferLeavesTheOldSiteWhole) {
    SshServer server;
    UploadOptions options;
    options.target = parse_upload_url(server.url());
    options.key_file = server.client_key();
    options.known_hosts = server.known_hosts();
    options.connect_timeout = 5s;
    upload_files(options, Publication("2026-12-14").contents);
    const auto old_site = folder_files(server.site());

    // The page is large; the server stops once its temporary copy has begun.
    const Publication next("2026-12-21", 20 * 1024 * 1024);
    std::atomic<bool> done = false;
    std::thread stopper([&] {
        poll_until([&] { return done || temporary_size(server.site(), "index.html") > 0; });
        server.stop();
    });
    EXPECT_THROW(upload_files(options, next.contents), UploadError);
    done = true;
    stopper.join();
    auto site = folder_files(server.site());
    site.erase(std::remove_if(site.begin(), site.end(), [](const auto& file) { return file.first.starts_with("."); }),
               site.end());
    EXPECT_TRUE(site == old_site) << "the old site changed";
}

// A server that takes connections on 127.0.0.1 and never says a word.
class SilentServer {
public:
    SilentServer() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket_, 4) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no listening socket");
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() {
        for (int client : clients_) ::close(client);
        ::close(socket_);
    }
    int port() const { return port_; }
    // Takes the next connection; false when none came within `deadline`.
    bool accept_one(std::chrono::milliseconds deadline) {
        pollfd waiting{socket_, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(deadline.count())) != 1) return false;
        const int client = ::accept(socket_, nullptr, nullptr);
        if (client < 0) return false;
        clients_.push_back(client);
        return true;
    }

private:
    int socket_;
    int port_ = 0;
    std::vector<int> clients_;
};

// The flag set from another thread ends an upload at once, whether the
// server is silent during the handshake or the files are on their way; the
// long time-outs show that the end is the flag's, not a time-out's.
TEST(SiteUpload, TheCancelFlagEndsTheUploadWhereverItIs) {
    SshServer ssh;
    SilentServer silent;
    const Publication large("2026-12-21", 40 * 1024 * 1024);
    struct Case {
        const char* label;
        std::string url;
        // Runs on the test's thread until the upload has got as far as the case wants.
        std::function<bool()> under_way;
    };
    const std::vector<Case> cases = {
        {"handshake with a silent server",
         "sftp://" + current_user() + "@127.0.0.1:" + std::to_string(silent.port()) + "/site/",
         [&] { return silent.accept_one(10s); }},
        {"a file on its way", ssh.url(),
         [&] { return poll_until([&] { return temporary_size(ssh.site(), "index.html") > 0; }, 10s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::atomic<bool> cancel = false;
        UploadOptions options;
        options.target = parse_upload_url(c.url);
        options.key_file = ssh.client_key();
        options.known_hosts = ssh.known_hosts();
        options.connect_timeout = 60s;
        options.stall_timeout = 60s;
        options.cancel = &cancel;
        std::string error;
        std::thread upload([&] {
            try {
                upload_files(options, large.contents);
            } catch (const UploadError& e) {
                error = e.what();
            }
        });
        const bool under_way = c.under_way();
        cancel = true;
        upload.join();
        ASSERT_TRUE(under_way);
        EXPECT_EQ(error, c.url + ": the upload was cancelled");
    }
    // The test of the settings too, and a flag set before anything starts.
    std::atomic<bool> cancel = true;
    UploadOptions options;
    options.target = parse_upload_url(ssh.url());
    options.cancel = &cancel;
    try {
        test_upload(options);
        ADD_FAILURE() << "no error";
    } catch (const UploadError& e) {
        EXPECT_EQ(std::string(e.what()), ssh.url() + ": the upload was cancelled");
    }
}

// The files below a folder, by their paths with "/", with their bytes.
std::vector<std::pair<std::string, std::string>> tree_files(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.emplace_back(entry.path().lexically_relative(folder).generic_string(), read_bytes(entry.path()));
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SiteUpload, CarriesTheFilesOfSubfoldersIntoFoldersItCreates) {
    const char* kService = "radiodns/spi/3.1/SI.xml";
    const char* kDay = "radiodns/spi/3.1/id/radio.example.org/zelmora/20261214_PI.xml";
    for (Server server : {sftp_server(), ftp_server(true), ftp_server(false)}) {
        SCOPED_TRACE(server.name);
        // Twice: the folders made by the first upload are there for the second.
        for (const char* week : {"2026-12-14", "2026-12-21"}) {
            TempDir local;
            std::vector<FileContent> files;
            for (const char* name : {"programs.json", kService, kDay, "index.html"}) {
                const std::string bytes = std::string(name) + " of " + week + "\n";
                const fs::path path = local.path() / "export" / fs::path(name);
                fs::create_directories(path.parent_path());
                std::ofstream(path, std::ios::binary) << bytes;
                files.push_back({path.string(), bytes});
            }
            UploadOptions options = server.options();
            options.local_folder = (local.path() / "export").string();
            upload_files(options, files);
            EXPECT_EQ(tree_files(server.site()), tree_files(local.path() / "export")) << week;
        }
    }
}

TEST(SiteUpload, AFilesSiteNameIsItsPathBelowTheLocalFolder) {
    struct Case {
        const char* folder;
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"", "/x/export/radiodns/SI.xml", "SI.xml"},
        {"/x/export", "/x/export/index.html", "index.html"},
        {"/x/export", "/x/export/radiodns/spi/3.1/SI.xml", "radiodns/spi/3.1/SI.xml"},
        {"/x/export/", "/x/export/./radiodns/SI.xml", "radiodns/SI.xml"},
        {"export", "export/radiodns/SI.xml", "radiodns/SI.xml"},
        {"/x/export", "/y/index.html", "index.html"},  // not below it: the name alone
    };
    for (const Case& c : cases) EXPECT_EQ(upload_site_name(c.folder, c.path), c.name) << c.folder << " " << c.path;
}

}  // namespace
}  // namespace tallomar::testing

namespace tallomar::testing {
namespace {

// The names in `folder` and below that an upload may leave only for a
// moment: temporary copies and copies set aside.
std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".tallomar-upload") || name.ends_with(".tallomar-old")) found.push_back(name);
    }
    return found;
}

void write_site(const fs::path& site, const Publication& publication) {
    for (const auto& [name, bytes] : publication.files()) std::ofstream(site / name, std::ios::binary) << bytes;
}

UploadOptions plain_ftp_options(const FtpServer& server) {
    UploadOptions options;
    options.target = parse_upload_url(server.url());
    options.password = kPassword;
    options.allow_plain_ftp = true;
    return options;
}

// Servers that refuse renames, that refuse to rename onto a file, or that
// drop the connection once a rename is done: no published name is ever
// removed before its replacement is known to be there, and the site ends
// whole, old or new, with nothing of the upload's left behind.
TEST(SiteUpload, MisbehavingServersNeverLoseAPublishedFile) {
    using Behaviour = FtpServer::Behaviour;
    struct Case {
        const char* label;
        Behaviour behaviour;
        // A switch broken off by an earlier run: index.html set aside.
        bool broken_off = false;
        std::string error;  // empty: the upload succeeds
    };
    const std::vector<Case> cases = {
        {"renames refused, removals allowed", Behaviour::refuses_renames, false,
         "renaming schedule.ics into place: the server refused to write in the folder"},
        {"a rename does not replace", Behaviour::keeps_existing, false, ""},
        {"a switch an earlier run broke off", Behaviour::keeps_existing, true, ""},
        {"the connection drops after each first rename", Behaviour::drops_after_rename, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FtpServer server(false, kPassword, c.behaviour);
        const Publication old_site("2026-12-14"), next("2026-12-21");
        write_site(server.site(), old_site);
        if (c.broken_off) fs::rename(server.site() / "index.html", server.site() / aside_upload_name("index.html"));
        try {
            upload_files(plain_ftp_options(server), next.contents);
            EXPECT_EQ(c.error, "") << "no error";
        } catch (const UploadError& error) {
            EXPECT_NE(c.error, "") << error.what();
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
        EXPECT_EQ(folder_files(server.site()), c.error.empty() ? next.files() : old_site.files());
    }
}

// Two uploads at once into one folder, fifty times over SFTP and FTPS:
// both succeed, each takes none of the other's temporary copies, and every
// published name holds a whole file of one of the two.
TEST(SiteUpload, TwoUploadsAtOnceLeaveEveryNameWhole) {
    for (Server server : {sftp_server(), ftp_server(true)}) {
        SCOPED_TRACE(server.name);
        // Pages of a few kilobytes: the test server's TLS data connections
        // (pyftpdlib 1.5.7) cut files of more than about 100 KB short now
        // and then, which is not what is tested here.
        const Publication first("2026-12-14", 6 * 1024), second("2026-12-21", 9 * 1024);
        const auto files_a = first.files(), files_b = second.files();
        const UploadOptions options = server.options();
        int failures = 0;
        for (int pair = 0; pair < 50; ++pair) {
            std::string errors[2];
            std::thread other([&] {
                try {
                    upload_files(options, second.contents);
                } catch (const UploadError& error) {
                    errors[1] = error.what();
                }
            });
            try {
                upload_files(options, first.contents);
            } catch (const UploadError& error) {
                errors[0] = error.what();
            }
            other.join();
            EXPECT_EQ(errors[0] + errors[1], "") << "pair " << pair;
            const auto site = folder_files(server.site());
            ASSERT_EQ(site.size(), 3u) << "pair " << pair;
            for (std::size_t i = 0; i < 3; ++i)
                if (site[i] != files_a[i] && site[i] != files_b[i]) {
                    ADD_FAILURE() << site[i].first << " is not whole after pair " << pair << ": " << site[i].second.size() << " bytes, " << site[i].second.substr(0, 60);
                    ++failures;
                }
            if (failures) break;
        }
    }
}

// A symbolic link planted at the run's temporary name is not written
// through: the file it points to stays as it was.  Over SFTP the file is
// created exclusively, so the upload takes another name and succeeds.
TEST(SiteUpload, ALinkPlantedAtATemporaryNameIsNotFollowed) {
    const TempDir outside;
    for (Server server : {sftp_server(), ftp_server(true)}) {
        SCOPED_TRACE(server.name);
        const std::string target = outside.write(server.name + "-victim.txt", "not the site's");
        const Publication old_site("2026-12-14"), next("2026-12-21");
        write_site(server.site(), old_site);
        const std::string planted = temporary_upload_name("index.html", "planted");
        fs::create_symlink(target, server.site() / planted);
        const UploadOptions options = server.options();
        const auto folder = open_upload_folder(options);
        UploadRun run{options.target.url, "planted", [] { return std::string("fresh"); }, nullptr, {}};
        std::vector<std::string> names;
        for (const FileContent& file : next.contents) names.push_back(fs::path(file.path).filename().string());
        bool uploaded = true;
        try {
            publish_to_folder(*folder, names, [&](std::size_t i) { return next.contents[i].content; }, run);
        } catch (const UploadError& error) {
            uploaded = false;
            EXPECT_NE(std::string(error.what()).find("sending index.html"), std::string::npos) << error.what();
        }
        EXPECT_EQ(read_bytes(target), "not the site's");
        EXPECT_TRUE(fs::is_symlink(server.site() / planted));
        fs::remove(server.site() / planted);
        if (server.name == "sftp") {
            EXPECT_TRUE(uploaded);
        }
        EXPECT_EQ(folder_files(server.site()), uploaded ? next.files() : old_site.files());
    }
}

// Folder paths that the address spells oddly ("..", an escaped quote) name
// one folder for the copies and for the renames: the site arrives there
// and no temporary copy stays anywhere.
TEST(SiteUpload, OddlySpelledFoldersLeaveNoTemporaryCopies) {
    for (Server server : {sftp_server(), ftp_server(true)}) {
        SCOPED_TRACE(server.name);
        fs::create_directories(server.site() / "a\"b");
        const std::string base = server.options().target.url;
        const std::vector<std::pair<std::string, fs::path>> cases = {
            {base + "missing/../", server.site()},
            {base + "a%22b/", server.site() / "a\"b"},
        };
        for (const auto& [url, folder] : cases) {
            SCOPED_TRACE(url);
            UploadOptions options = server.options();
            options.target = parse_upload_url(url);
            const Publication publication("2026-12-14");
            EXPECT_NO_THROW(upload_files(options, publication.contents));
            EXPECT_EQ(folder_files(folder).size(), folder == server.site() ? 4u : 3u);
            EXPECT_EQ(leftovers(server.site().parent_path()), std::vector<std::string>{});
        }
    }
}

// A data connection that stops moving ends the upload after the stall
// limit once, not once per try; a try more would take twice the limit.
TEST(SiteUpload, AStalledDataConnectionEndsWithinTheStallLimit) {
    FtpServer server(false, kPassword, FtpServer::Behaviour::stalls_data);
    UploadOptions options = plain_ftp_options(server);
    options.stall_timeout = 3s;
    const Publication large("2026-12-21", 64 * 1024 * 1024);
    const auto start = std::chrono::steady_clock::now();
    try {
        upload_files(options, {large.contents.back()});
        ADD_FAILURE() << "no error";
    } catch (const UploadError& error) {
        EXPECT_NE(std::string(error.what()).find("the server stopped answering"), std::string::npos) << error.what();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 3s);
    EXPECT_LT(took, 6s);
    EXPECT_EQ(leftovers(server.site()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tallomar::testing
