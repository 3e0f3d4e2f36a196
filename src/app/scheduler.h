// The program's entry: start-up banner, settings, scheduler file, the current
// week with its conflict analysis, then the main window.
#pragma once

#include <string_view>

#include "gui/gui.h"

namespace tallomar {

inline constexpr std::string_view VERSION = "4.5.0";

// Runs the start-up sequence and the window; returns the exit status.
int main();
// The same with the window's surroundings given (tests).
int start(const WindowOptions& options);

}  // namespace tallomar
