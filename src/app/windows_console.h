// Standard streams of the Windows programs.  tallomar.exe is a GUI-subsystem
// program: Windows gives it no console, so started from a command prompt it
// borrows the prompt's console for its report, and started from the desktop
// its start-up error is shown in a message box.  Built on Windows only.
#pragma once

#include <string>
#include <vector>

namespace tallomar::windows {

// The program's arguments (without its name) as UTF-8, from the wide command
// line: the narrow argv of main() holds only what the ANSI code page can spell.
std::vector<std::string> utf8_arguments();

// Console output as UTF-8 (the console's code page is put back at exit), so
// non-ASCII names in the report show as written.  Nothing without a console.
void use_utf8_console();

// Runs `program` (a GUI-subsystem program's main) with its report where the
// user can see it: standard output and error that lead nowhere are connected
// to the console of the parent process, when it has one; when standard error
// still leads nowhere and `program` fails, what it wrote there is shown in an
// error message box titled `title`, unless `already_shown` says the user has
// seen the error in a box of the program's own.  Returns the program's exit
// status.
int run_windowed(int (*program)(), const wchar_t* title, bool (*already_shown)() = nullptr);

}  // namespace tallomar::windows
