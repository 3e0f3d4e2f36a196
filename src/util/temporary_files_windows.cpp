#include <windows.h>

#include "util/temporary_files.h"
#include "util/temporary_files_platform.h"

namespace tallomar {
namespace {

// Runs on a thread of its own; returning FALSE hands the event on to the
// system's handler, which ends the program.  A switch of files in progress
// is waited for first.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: {
            StopClaim claim = claim_stop(static_cast<int>(event) + 1, false);
            for (; claim == StopClaim::busy; claim = claim_stop(static_cast<int>(event) + 1, false)) Sleep(5);
            if (claim == StopClaim::now) remove_held_temporaries();
            break;
        }
        default:
            break;
    }
    return FALSE;
}

}  // namespace

void delete_held_file(const wchar_t* name) noexcept { DeleteFileW(name); }

// The console's handler waits for a switch instead.
void block_stops() noexcept {}
void unblock_stops() noexcept {}
// Not reached: the console's handler never records a stop.
void end_stopped_program(int) noexcept {}

void remove_temporaries_when_stopped() { SetConsoleCtrlHandler(on_console_event, TRUE); }

}  // namespace tallomar
