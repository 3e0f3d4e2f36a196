#include "support/screen_server.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "support/poll_until.h"

namespace tallomar::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A display number from `from` on whose lock file and socket are free.
int free_display_number(int from) {
    for (int number = from; number < from + 100; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X" + n + "-lock") && !std::filesystem::exists("/tmp/.X11-unix/X" + n))
            return number;
    }
    throw std::runtime_error("no free X display number");
}

// Whether the display's root window carries `property`, set by the server
// (or the window manager).
bool root_has(const std::string& display_name, const char* property) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return false;
    const Atom atom = XInternAtom(display, property, True);
    bool present = false;
    if (atom != None) {
        int count = 0;
        Atom* properties = XListProperties(display, DefaultRootWindow(display), &count);
        for (int i = 0; i < count; ++i) present = present || properties[i] == atom;
        if (properties) XFree(properties);
    }
    XCloseDisplay(display);
    return present;
}

// Whether the process has ended (it is not reaped: its owner waits for it).
bool has_ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool can_open(const std::string& display_name) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (display) XCloseDisplay(display);
    return display != nullptr;
}

}  // namespace

ScreenServer::ScreenServer(int width, int height, bool window_manager) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // A display number can be taken by another server between the look for a
    // free one and the start: the whole start is tried again then, six times
    // at most.  The server must not reset when its last client leaves (as
    // the look whether it is up does): a client that comes during a reset,
    // openbox, finds no display.
    std::string why;
    int number = 200;
    for (int attempt = 0; attempt < 6; ++attempt, ++number) {
        number = free_display_number(number);
        display_ = ":" + std::to_string(number);
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", display_, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, ProcessOptions{});
        const pid_t server = server_->pid();
        if (!poll_until([&] { return has_ended(server) || can_open(display_); }, std::chrono::seconds(30), std::chrono::milliseconds(20)) ||
            has_ended(server)) {
            why = "Xvfb did not start on " + display_;
            stop();
            continue;
        }
        if (!window_manager) return;
        window_manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"},
                                                         ProcessOptions{{}, {{"DISPLAY", display_}}});
        const pid_t pid = window_manager_->pid();
        // The work area is what the program asks for; openbox sets it once it runs.
        if (poll_until([&] { return root_has(display_, "_NET_WORKAREA") || has_ended(pid); }, std::chrono::seconds(30), std::chrono::milliseconds(20)) &&
            !has_ended(pid))
            return;
        ::kill(pid, SIGTERM);
        const ProcessResult result = window_manager_->wait(std::chrono::seconds(5));
        window_manager_.reset();
        why = "openbox did not start on " + display_ + " (exit status " + std::to_string(result.exit_status) + ": " +
              result.out + result.err + ")";
        stop();
    }
    throw std::runtime_error(why);
}

// Asked to end, so that each cleans up after itself (the server its lock
// file and socket); killed when one does not end in time.
ScreenServer::~ScreenServer() { stop(); }

void ScreenServer::stop() {
    for (std::unique_ptr<ChildProcess>* process : {&window_manager_, &server_}) {
        if (!*process) continue;
        ::kill((*process)->pid(), SIGTERM);
        (*process)->wait(std::chrono::seconds(10));
        process->reset();
    }
}

}  // namespace tallomar::testing
