#include <windows.h>

#include "util/temporary_files.h"
#include "util/temporary_files_platform.h"

namespace tallomar {
namespace {

// Runs on a thread of its own; returning FALSE hands the event on to the
// system's handler, which ends the program.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            remove_held_temporaries();
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

void delete_held_file(const wchar_t* name) noexcept { DeleteFileW(name); }

void remove_temporaries_when_stopped() { SetConsoleCtrlHandler(on_console_event, TRUE); }

}  // namespace tallomar
