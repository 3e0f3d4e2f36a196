// build/tallomar-website uploading the demo station's site while signals
// come at random moments (SIGTERM, SIGINT, SIGHUP), to real servers behind a
// relay that slows every exchange as an internet host would: no round
// leaves a published name missing or cut, or a temporary copy behind.  The
// rounds per protocol come from TALLOMAR_SIGNAL_ROUNDS (12 by default; the
// figures for 300 are in the notes of the change).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/upload_servers.h"

namespace tallomar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProgram = std::string(TALLOMAR_BINARY_DIR) + "/tallomar-website";
const char* const kFaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
// The names checked on the server after each round; the test for mixed sets below counts on there
// being four.
const char* const kNames[] = {"index.html", "now.html", "programs.json", "schedule.ics"};

// The port in the address stays 0, so the kernel picks a free one and getsockname reads it back
// into `port`. It listens on loopback only, and the caller owns the returned descriptor.
int listening_socket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no listening socket");
    port = ntohs(address.sin_port);
    return fd;
}

// Forwards connections on a port of its own to `target_port`, each chunk
// after a delay (the control connection only, for FTP).
class SlowRelay {
public:
    SlowRelay(int target_port, std::chrono::milliseconds delay) : target_(target_port), delay_(delay) {
        // Listening starts before the thread does, so port() is valid once the constructor returns
        // and early connections wait in the backlog.
        listener_ = listening_socket(port_);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the listener is closed only after the join, as serve() polls it until
    // then. serve() in turn returns only when no pipe is left, so no detached thread uses the
    // object after it is gone.
    ~SlowRelay() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    void serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            // The 100 ms limit lets the loop notice stop_ when no connection comes.
            if (::poll(&waiting, 1, 100) != 1) continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(target_));
            if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            // Detached and counted: hundreds of connections come and go.
            ++pipes_;
            // The count goes up before the thread starts; raised inside it, the final wait in
            // serve() could see 0 while a pipe was about to begin.
            std::thread([this, client, server] {
                pipe(client, server);
                --pipes_;
            }).detach();
        }
        while (pipes_ > 0) std::this_thread::sleep_for(10ms);
    }

    // One thread carries both directions and closes both sockets at the end. With a 15 ms delay, a
    // request and its answer take at least 30 ms.
    void pipe(int a, int b) {
        char buffer[64 * 1024];
        for (bool open = true; open && !stop_;) {
            pollfd ends[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(ends, 2, 100) <= 0) continue;
            for (int i = 0; i < 2 && open; ++i) {
                // A hang-up or error is also passed on to read, whose result of 0 or less then
                // ends the pipe.
                if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    open = false;
                    break;
                }
                std::this_thread::sleep_for(delay_);
                // MSG_NOSIGNAL: an end that a signal closed is no SIGPIPE here.
                if (::send(ends[1 - i].fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) open = false;
            }
        }
        ::close(a);
        ::close(b);
    }

    int target_, port_ = 0, listener_ = -1;
    std::chrono::milliseconds delay_;
    // Shared by the destroying thread, the accepting thread and the pipes, hence atomic.
    std::atomic<bool> stop_ = false;
    std::atomic<int> pipes_ = 0;
    std::thread thread_;
};

// A file that cannot be opened reads as an empty string, so the test checks separately whether a
// name exists.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each round adds to exactly one of uploaded, cancelled and stopped_before. missing, cut and left
// count files, so one round can add several; mixed counts rounds.
struct Counts {
    int rounds = 0, uploaded = 0, cancelled = 0, stopped_before = 0, missing = 0, cut = 0, mixed = 0, left = 0;
};

TEST(UploadSignals, RandomSignalsNeverLeaveANameMissing) {
    const char* given = std::getenv("TALLOMAR_SIGNAL_ROUNDS");
    const int rounds = given ? std::atoi(given) : 12;
    constexpr const char* kPassword = "Signal-Pa55";
    testing::SshServer ssh;
    testing::FtpServer ftps(true, kPassword);
    // Declared after the servers and so destroyed before them. The delay stretches the upload,
    // giving random signals more chance to land inside it.
    SlowRelay ssh_relay(ssh.port(), 15ms), ftp_relay(ftps.port(), 15ms);
    testing::TempDir dir;
    for (const char* file : {"Admin.sdl", "public_calendar.json"})
        fs::copy_file(fs::path(TALLOMAR_SOURCE_DIR) / "demo" / file, dir.path() / file);
    // The relay's port in the SFTP address, and the host key listed for it.
    const std::string ssh_port = std::to_string(ssh.port()), relay_port = std::to_string(ssh_relay.port());
    // The client looks up the host key by the address it dials, which is the relay's, so the
    // server's port in the entry has to be exchanged.
    std::string known = read_all(ssh.known_hosts());
    known.replace(known.find(ssh_port), ssh_port.size(), relay_port);
    const std::string relay_known_hosts = dir.write("relay_known_hosts", known);
    std::string sftp_url = ssh.url(), ftps_url = ftps.url();
    // The colon is part of the match so that the same digits elsewhere in the address are not hit;
    // for ":2222" five characters are replaced, the port's four and the colon.
    sftp_url.replace(sftp_url.find(":" + ssh_port), ssh_port.size() + 1, ":" + relay_port);
    ftps_url.replace(ftps_url.find(":" + std::to_string(ftps.port())), std::to_string(ftps.port()).size() + 1,
                     ":" + std::to_string(ftp_relay.port()));
    struct Protocol {
        const char* name;
        nlohmann::json settings;
        // The server's folder on disk, which the test fills and reads directly, not through the
        // relay.
        fs::path site;
    };
    const std::vector<Protocol> protocols = {
        {"sftp",
         {{"upload_url", sftp_url}, {"upload_key_file", ssh.client_key()}, {"upload_known_hosts", relay_known_hosts}},
         ssh.site()},
        {"ftps", {{"upload_url", ftps_url}, {"upload_ca_file", ftps.ca_file()}}, ftps.site()},
    };
    // Seeded anew each time, so a second run of the test signals at other moments.
    std::mt19937 random(std::random_device{}());
    for (const Protocol& protocol : protocols) {
        SCOPED_TRACE(protocol.name);
        nlohmann::json settings = protocol.settings;
        settings["admin_sdl"] = "Admin.sdl";
        settings["export_directory"] = "site";
        // Both protocols work in the same folder, so the second one's settings replace the
        // first's.
        dir.write("settings.json", settings.dump());
        const testing::ProcessOptions options{dir.path(),
                                              {{"TALLOMAR_UPLOAD_PASSWORD", kPassword},
                                               {"HOME", dir.path().string()},
                                               // At a fixed time, so that every run writes the
                                               // same bytes (libfaketime in the program's own
                                               // process, which the signals go to).
                                               {"LD_PRELOAD", kFaketime},
                                               {"FAKETIME", "2025-01-08 12:00:00"},
                                               {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}}};
        const std::vector<std::string> command = {kProgram, "--no-open"};
        // One whole run first: the new files, and how long a run takes.
        const auto start = std::chrono::steady_clock::now();
        // Goes through the relay like the later runs, so its duration includes the delays and can
        // scale the moments of the signals.
        const testing::ProcessResult whole = testing::run_process(command, options);
        const auto took = std::chrono::steady_clock::now() - start;
        // Fatal, because without a complete run there are neither reference bytes nor a usable
        // duration.
        ASSERT_EQ(whole.exit_status, 0) << whole.err;
        std::map<std::string, std::string> fresh;
        // Taken from the local export folder, so a server file equal to it has also arrived
        // unchanged.
        for (const char* name : kNames) fresh[name] = read_all(dir.path() / "site" / name);
        Counts counts;
        // Used in turn by round % 3: 12 rounds send each signal four times.
        const int signals[] = {SIGTERM, SIGINT, SIGHUP};
        for (int round = 0; round < rounds; ++round) {
            // The round number in the text makes a leftover from an earlier round recognisable: in
            // round 3, "old now.html of round 2" is neither old nor new and counts as cut.
            for (const char* name : kNames)
                std::ofstream(protocol.site / name, std::ios::binary) << "old " << name << " of round " << round;
            testing::ChildProcess run(command, options);
            // Somewhere between a tenth and the whole of the measured time: for a run of 2 s, from
            // 0.2 s to 2 s after the start.
            std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(took) *
                                        std::uniform_real_distribution<double>(0.1, 1.0)(random));
            ::kill(run.pid(), signals[round % 3]);
            const testing::ProcessResult result = run.wait(60s);
            ++counts.rounds;
            // A run can still end with 0 when the signal comes too late to stop it. The last
            // branch takes every other ending, whatever its cause.
            if (result.exit_status == 0) ++counts.uploaded;
            else if (result.err.find("the upload was cancelled") != std::string::npos) ++counts.cancelled;
            else ++counts.stopped_before;
            int fresh_names = 0;
            for (const char* name : kNames) {
                const fs::path file = protocol.site / name;
                if (!fs::exists(file)) {
                    ++counts.missing;
                    continue;
                }
                const std::string bytes = read_all(file);
                // A file must be wholly new or wholly this round's old text; anything else was
                // cut, and its first 40 bytes are reported.
                if (bytes == fresh[name]) ++fresh_names;
                else if (bytes != "old " + std::string(name) + " of round " + std::to_string(round)) {
                    ++counts.cut;
                    ADD_FAILURE() << name << " holds " << bytes.size() << " bytes: " << bytes.substr(0, 40)
                                  << "; the run said " << result.exit_status << " " << result.err;
                }
            }
            // Two new files beside two old ones make a mixed set. This is printed but not
            // asserted, since each file is still whole.
            if (fresh_names != 0 && fresh_names != 4) ++counts.mixed;
            for (const auto& entry : fs::directory_iterator(protocol.site))
                if (entry.path().filename().string().starts_with(".")) ++counts.left;
            // Cleared after counting, so a copy left by one round is not counted again in the
            // next.
            for (const auto& entry : fs::directory_iterator(protocol.site))
                if (entry.path().filename().string().starts_with(".")) fs::remove(entry.path());
        }
        std::cout << protocol.name << ": " << counts.rounds << " signals: " << counts.uploaded << " uploads done, "
                  << counts.cancelled << " cancelled, " << counts.stopped_before << " stopped before the upload; "
                  << counts.missing << " names missing, " << counts.cut << " cut, " << counts.mixed
                  << " mixed sets, " << counts.left << " temporary copies left" << std::endl;
        // Checked after all rounds and after the summary is printed, so a failure comes with the
        // full figures, and the next protocol still runs.
        EXPECT_EQ(counts.missing, 0);
        EXPECT_EQ(counts.cut, 0);
        EXPECT_EQ(counts.left, 0);
    }
}

}  // namespace
}  // namespace tallomar
