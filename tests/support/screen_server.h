// An X server of a given screen size for one test (Xvfb on a display number
// of its own), with or without a window manager (openbox).  Both end with
// the object.
#pragma once

#include <memory>
#include <string>

#include "support/process.h"

namespace tallomar::testing {

class ScreenServer {
public:
    // Throws std::runtime_error when the server or the window manager does not
    // come up within a few seconds.
    ScreenServer(int width, int height, bool window_manager);
    ~ScreenServer();
    ScreenServer(const ScreenServer&) = delete;
    ScreenServer& operator=(const ScreenServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

private:
    void stop();

    std::string display_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> window_manager_;
};

}  // namespace tallomar::testing
