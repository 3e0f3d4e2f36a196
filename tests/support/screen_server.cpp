#include "support/screen_server.h"

#include <X11/Xlib.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

namespace tallomar::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Asks `ready` again every few milliseconds until it holds; false after
// `deadline`.
bool poll_until(const std::function<bool()>& ready, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    while (!ready()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A display number whose lock file and socket are free.
int free_display_number() {
    for (int number = 90; number < 190; ++number) {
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

bool can_open(const std::string& display_name) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (display) XCloseDisplay(display);
    return display != nullptr;
}

}  // namespace

ScreenServer::ScreenServer(int width, int height, bool window_manager) {
    const int number = free_display_number();
    display_ = ":" + std::to_string(number);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", display_, "-screen", "0", screen, "-nolisten", "tcp"}, ProcessOptions{});
    if (!poll_until([&] { return can_open(display_); }, std::chrono::seconds(30)))
        throw std::runtime_error("Xvfb did not start on " + display_);
    if (!window_manager) return;
    window_manager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"},
                                                     ProcessOptions{{}, {{"DISPLAY", display_}}});
    // The work area is what the program asks for; openbox sets it once it runs.
    if (!poll_until([&] { return root_has(display_, "_NET_WORKAREA"); }, std::chrono::seconds(30)))
        throw std::runtime_error("openbox did not start on " + display_);
}

// Asked to end, so that each cleans up after itself (the server its lock
// file and socket); killed when one does not end in time.
ScreenServer::~ScreenServer() {
    for (std::unique_ptr<ChildProcess>* process : {&window_manager_, &server_}) {
        if (!*process) continue;
        ::kill((*process)->pid(), SIGTERM);
        (*process)->wait(std::chrono::seconds(10));
        process->reset();
    }
}

}  // namespace tallomar::testing
