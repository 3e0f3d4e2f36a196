/*
 * Sets one process-wide flag on Ctrl+C or Ctrl+Break while the handler is registered.
 */
#include "app/stop_signals.h"

#include <windows.h>

namespace tallomar {
namespace {

std::atomic<bool> stop_asked{false};

BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    stop_asked.store(true);
    // TRUE keeps the event from the default handler, which would end the process.
    return TRUE;
}

}  // namespace

StopSignals::StopSignals() {
    stop_asked.store(false);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

StopSignals::~StopSignals() { SetConsoleCtrlHandler(on_console_event, FALSE); }

const std::atomic<bool>& StopSignals::flag() const { return stop_asked; }

}  // namespace tallomar
