// The program's entry: start-up banner, settings, scheduler file, the current
// week with its conflict analysis, then the main window.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "util/version.h"
#include "gui/gui.h"

namespace tallomar {

// The exit status of a report (--report) whose week has conflicts.
inline constexpr int CONFLICTS_STATUS = 3;

// Runs the start-up sequence and the window; returns the exit status.
int main();
// The same with the program's options read from its arguments (without the
// program's name): the help, the version, a usage error, the report alone, or
// the start with the window.
int main(const std::vector<std::string>& arguments);
// The start with the window's surroundings given (tests).  With report_only
// the sequence ends after the report: no chooser, no window, and the exit
// status CONFLICTS_STATUS when the week has conflicts.
int start(const WindowOptions& options, const ProgramOptions& program = {});

}  // namespace tallomar
