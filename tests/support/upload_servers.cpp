/*
 * Makes keys, certificates and settings in a temporary folder, starts sshd or a pyftpdlib script
 * on them as a child process, and lets the constructor return once the port accepts connections.
 * The port is chosen before the start, because the known_hosts lines, sshd_config and the script's
 * arguments have to name it. Keys and certificates come from outside programs called through
 * run(), so a failed one ends the constructor with an exception. Addresses and keys are worked out
 * from the folder and the port, which both outlast stop(): a test can still ask for them when the
 * server is gone.
 */
#include "support/upload_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/poll_until.h"

namespace tallomar::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A port of 127.0.0.1 that nothing listens on now.
int free_port() {
    // The address keeps port 0, so bind() lets the kernel pick a free port and getsockname() reads
    // back which. The socket is closed before the return, as the server has to bind the same port
    // itself.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no free port");
    ::close(fd);
    return ntohs(address.sin_port);
}

// Tries one connection and drops it at once. Each try has a new socket, since one whose connect()
// failed cannot portably be used again.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// Waits until the server listens; throws when it does not within 20 s.
void wait_for_server(int port, const char* what) {
    // This shows that the port is open, not that a login works. It serves FTPS too: explicit TLS
    // begins on a plain connection, so no handshake is needed here.
    if (!poll_until([&] { return accepts(port); }, 20s, 20ms)) throw std::runtime_error(std::string(what) + " did not start");
}

// Waits for the command to end. A status other than 0 becomes an exception that carries the
// command's error output, so that no later step works on a file that was not made.
void run(const std::vector<std::string>& command) {
    const ProcessResult result = run_process(command);
    if (result.exit_status != 0) throw std::runtime_error(command.front() + " failed: " + result.err);
}

// Cuts the comment off a public key line: with a count of 2, "ssh-ed25519 AAAA… client_key"
// becomes "ssh-ed25519 AAAA…". A line with fewer words gives those it has, joined by single
// spaces.
std::string first_words(const std::string& line, int count) {
    std::istringstream words(line);
    std::string out, word;
    for (int i = 0; i < count && words >> word; ++i) out += (i ? " " : "") + word;
    return out;
}

// Arguments in order: port, root folder, password, "tls" or "plain", behaviour, then certificate
// and key, which are read with "tls" alone. FtpServer's constructor builds the command in this
// order, and the behaviour names must be spelled the same in both places.
constexpr const char* kFtpServerScript = R"(import logging, os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_FTPHandler, TLS_DTPHandler
from pyftpdlib.servers import FTPServer

port, root, password, tls = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4] == "tls"
behaviour = sys.argv[5]
authorizer = DummyAuthorizer()
authorizer.add_user("radio", password, root, perm="elradfmwMT")
authorizer.add_user("reader", password, root, perm="elr")
if tls:
    # A passive data connection that curl opens (and starts TLS on) before
    # its STOR must not be taken for one that has ended.
    class DataBase(TLS_DTPHandler):
        def readable(self):
            if not self.receive and not self._initialized:
                return False
            return super().readable()
    ControlBase = TLS_FTPHandler
else:
    DataBase, ControlBase = DTPHandler, FTPHandler


class DataHandler(DataBase):
    # "stalls-data": a data connection that stops reading after its first
    # bytes, as one lost on the way would.
    def readable(self):
        if behaviour == "stalls-data" and self.tot_bytes_received > 0:
            return False
        return super().readable()


class Handler(ControlBase):
    # "refuses-renames": every RNFR refused (removals allowed);
    # "keeps-existing": an RNTO onto an existing file refused, as servers
    # whose rename does not replace do; "drops-after-rename": the first RNTO
    # of each connection is carried out and the connection then dropped
    # without an answer.
    renamed = False

    def ftp_RNFR(self, path):
        if behaviour == "refuses-renames":
            self.respond("550 Renaming is not allowed here.")
            return
        return super().ftp_RNFR(path)

    def ftp_RNTO(self, path):
        if behaviour == "keeps-existing" and self._rnfr and os.path.lexists(path):
            self._rnfr = None
            self.respond("553 The file exists.")
            return
        if behaviour == "drops-after-rename" and self._rnfr and not self.renamed:
            self.renamed = True
            self.fs.rename(self._rnfr, path)
            self._rnfr = None
            self.close()
            return
        return super().ftp_RNTO(path)


if tls:
    Handler.certfile = sys.argv[6]
    Handler.keyfile = sys.argv[7]
    Handler.tls_control_required = True
    Handler.tls_data_required = True
Handler.dtp_handler = DataHandler
Handler.authorizer = authorizer
# Errors only: nobody reads the server's output while it runs, and a pipe
# full of lines about each command would stop it.
logging.basicConfig(level=logging.ERROR)
FTPServer(("127.0.0.1", port), Handler).serve_forever()
)";

}  // namespace

// A user id without a passwd entry gives "root". The name goes into the SFTP address, because an
// sshd not run by root can log in no user but its own.
std::string current_user() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? entry->pw_name : "root";
}

// The options are filled by position, so this line has to follow the order of the fields in
// SshServerOptions.
SshServer::SshServer(bool read_only) : SshServer(SshServerOptions{read_only, {"ed25519"}, ""}) {}

SshServer::SshServer(const SshServerOptions& options) {
    const bool read_only = options.read_only;
    fs::create_directories(site());
    // Both pairs are alike; what sets them apart is that client_key alone goes into
    // authorized_keys below.
    for (const char* key : {"client_key", "other_key"})
        run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", key, "-f", dir_.file(key)});
    // The first host key is "host_key", the others "host_key_{type}".
    std::string host_keys;
    // An empty host_keys marks the first round. With {"ed25519", "rsa"} the key files are host_key
    // and host_key_rsa, and the first public key is also copied to host_key_ed25519.pub, so that
    // host_key() finds each type under the same pattern.
    for (const std::string& type : options.host_key_types) {
        const std::string file = dir_.file(host_keys.empty() ? "host_key" : "host_key_" + type);
        run({"ssh-keygen", "-q", "-t", type, "-N", "", "-C", "host_key", "-f", file});
        if (host_keys.empty()) fs::copy_file(file + ".pub", dir_.file("host_key_" + type + ".pub"));
        host_keys += "HostKey " + file + "\n";
    }
    dir_.write("authorized_keys", dir_.read("client_key.pub"));
    port_ = free_port();
    // known_hosts lists a host on a port other than 22 as "[address]:port". The address must be
    // the one url() uses, or a client finds no entry for it.
    const std::string host = "[127.0.0.1]:" + std::to_string(port_) + " ";
    dir_.write("known_hosts", host + first_words(dir_.read("host_key.pub"), 2) + "\n");
    // The same address with a key the server does not have: a client given this file sees a
    // changed host key, not an unknown host.
    dir_.write("other_known_hosts", host + first_words(dir_.read("other_key.pub"), 2) + "\n");
    // sshd keeps the first value it reads for most keywords, so extra_config, which stands before
    // the settings from AuthorizedKeysFile on, can override them. StrictModes is off because sshd
    // would otherwise check the owner and modes of the key file and the folders above it.
    dir_.write("sshd_config", "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1\n" + host_keys +
                                  options.extra_config + "\nAuthorizedKeysFile " + dir_.file("authorized_keys") +
                                  "\nPidFile " + dir_.file("sshd.pid") +
                                  "\nLogLevel ERROR\nUsePAM no\nStrictModes no\nPasswordAuthentication no\n"
                                  "KbdInteractiveAuthentication no\nSubsystem sftp internal-sftp" +
                                  std::string(read_only ? " -R" : "") + "\n");
    // sshd run by root needs its privilege-separation folder.
    if (::geteuid() == 0) fs::create_directories("/run/sshd");
    // -D keeps sshd in the foreground, so the pid held here stays that of the listening process;
    // stop() finds the connections by it. sshd starts itself again for connections and therefore
    // wants its full path.
    sshd_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/sbin/sshd", "-D", "-e", "-f", dir_.file("sshd_config")},
        ProcessOptions{dir_.path(), {}});
    wait_for_server(port_, "sshd");
}

SshServer::~SshServer() { stop(); }

// sshd serves each connection in a process of its own, in a session of its
// own: those go first, so that a stop ends the transfers under way too.
void SshServer::stop() {
    // A test may stop the server early; the destructor's call then ends here.
    if (!sshd_) return;
    const std::string parent = std::to_string(sshd_->pid());
    // Entries that are no process, and processes that end during the walk, yield no stat line and
    // are skipped by the check for a parenthesis.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        std::getline(file, stat);
        // "pid (name) state ppid …": the name may hold spaces and parentheses.
        const std::size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos) continue;
        std::istringstream rest(stat.substr(name_end + 1));
        std::string state, ppid;
        // From "412 (sshd) S 400 …" the rest gives state "S" and parent "400"; stoi reads the
        // leading 412 and stops at the space.
        if (rest >> state >> ppid && ppid == parent) ::kill(std::stoi(stat), SIGKILL);
    }
    // Comes after the walk: once sshd has ended, its children get another parent and could not be
    // told by its pid.
    sshd_.reset();
}

std::string SshServer::url() const {
    return "sftp://" + current_user() + "@127.0.0.1:" + std::to_string(port_) + site().string() + "/";
}

std::string SshServer::host_key(const std::string& type) const {
    return first_words(dir_.read("host_key_" + type + ".pub"), 2);
}

// ssh-keygen -l prints the key's length, the fingerprint, the comment and the type; the second
// word is the one wanted.
std::string SshServer::host_key_fingerprint() const {
    const ProcessResult result = run_process({"ssh-keygen", "-l", "-f", dir_.file("host_key.pub")});
    std::istringstream words(result.out);
    std::string bits, fingerprint;
    words >> bits >> fingerprint;
    return fingerprint;
}

FtpServer::FtpServer(bool tls, std::string password, Behaviour behaviour) : tls_(tls) {
    fs::create_directories(site());
    dir_.write("server.py", kFtpServerScript);
    // Indexed by the value of Behaviour, so the order here must be that of the enum.
    const char* behaviours[] = {"normal", "refuses-renames", "keeps-existing", "drops-after-rename", "stalls-data"};
    std::vector<std::string> command = {"/usr/bin/python3", dir_.file("server.py"), "", dir_.path().string(), password,
                                        tls ? "tls" : "plain", behaviours[static_cast<int>(behaviour)]};
    if (tls) {
        // Certificates valid from 2024 to 2034, so that tests run at a fixed
        // time (faketime) find them valid too.
        const auto openssl = [&](std::vector<std::string> arguments) {
            // openssl counts -days from the clock faketime gives it: 3650 days from 1 January 2024
            // end on 29 December 2033.
            arguments.insert(arguments.begin(), {"faketime", "2024-01-01 00:00:00", "openssl"});
            run(arguments);
        };
        const auto ca = [&](const std::string& name) {
            openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", dir_.file(name + ".key"), "-out", dir_.file(name + ".pem"), "-days", "3650", "-subj",
                 "/CN=Tallomar test " + name});
        };
        ca("ca");
        // Signs nothing, so a client that trusts this CA alone must refuse the server.
        ca("other_ca");
        // Clients compare the host name with this entry, which is why url() says localhost. It is
        // handed over when signing, as x509 -req does not by default take extensions from the
        // request.
        dir_.write("server.ext", "subjectAltName=DNS:localhost\n");
        openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             dir_.file("server.key"), "-out", dir_.file("server.csr"), "-subj", "/CN=localhost"});
        openssl({"x509", "-req", "-in", dir_.file("server.csr"), "-CA", dir_.file("ca.pem"), "-CAkey",
             dir_.file("ca.key"), "-CAcreateserial", "-out", dir_.file("server.pem"), "-days", "3650", "-extfile",
             dir_.file("server.ext")});
        command.push_back(dir_.file("server.pem"));
        command.push_back(dir_.file("server.key"));
    }
    port_ = free_port();
    // Fills the place left empty in the command. Choosing the port after the slow work on
    // certificates leaves little time for another program to take it.
    command[2] = std::to_string(port_);
    server_ = std::make_unique<ChildProcess>(command, ProcessOptions{dir_.path(), {}});
    wait_for_server(port_, "the FTP server");
}

FtpServer::~FtpServer() { stop(); }

void FtpServer::stop() { server_.reset(); }

std::string FtpServer::url(const std::string& user) const {
    // The login folder is the whole temporary folder, so the path needs /site/ to reach site().
    return std::string(tls_ ? "ftps" : "ftp") + "://" + user + "@localhost:" + std::to_string(port_) + "/site/";
}

}  // namespace tallomar::testing
