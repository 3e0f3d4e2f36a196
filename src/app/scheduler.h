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

// The start's own dialogs: what the first start needs, and the choice when
// the configured scheduler file cannot be read.
inline constexpr const char* START_TITLE = "Tallomar";
inline constexpr const char* FIRST_START_MESSAGE =
    "Tallomar reads the RadioBOSS scheduler file, Admin.sdl. It is usually in the Scheduler folder of "
    "RadioBOSS's data folder. Choose it in the next window.";
inline constexpr const char* UNREADABLE_SCHEDULER_FILE = "Admin.sdl could not be read: ";
inline constexpr const char* CHOOSE_ANOTHER_FILE = "Choose Another File\u2026";
inline constexpr const char* QUIT = "Quit";
inline constexpr const char* UNREADABLE_SETTINGS = "settings.json could not be read: ";
inline constexpr const char* OPEN_FOLDER = "Open Folder";
inline constexpr const char* SETTINGS_READ_AGAIN = "\n\nCorrect the file in its folder: it is read again at each Open Folder.";

// Whether the start ended on an error the user has seen already, in the box
// that said the scheduler file (or settings.json) could not be read and was
// answered with Quit:
// a windowed program shows no second box for it.
bool start_error_was_shown();

// Runs the start-up sequence and the window; returns the exit status.
int main();
// The same with the program's options read from its arguments (without the
// program's name): the help, the version, a usage error, the report alone, or
// the start with the window.
int main(const std::vector<std::string>& arguments);
// The start with the window's surroundings given (tests).  With report_only
// the sequence ends after the report: no chooser, no window, and the exit
// status CONFLICTS_STATUS when the week has conflicts.  Otherwise a first
// start (no scheduler file configured) says what is needed and asks for the
// file, and a configured file that cannot be read is said in a box that
// offers another one, when a window can be shown; without one, the start
// ends on the one-line error.  A settings.json that cannot be read is said in
// a box too, which opens the folder it is in and reads it again, or quits.
int start(const WindowOptions& options, const ProgramOptions& program = {});

}  // namespace tallomar
