// The program's main window.
#pragma once

#include "app/config.h"
#include "schedule/scheduler_controller.h"
#include "source/models.h"

namespace tallomar {

// Opens the main window on the given week and runs the event loop until the
// window is closed.
void show_events(SchedulerController& controller, RunTimeList runtimes, Settings& settings);

}  // namespace tallomar
