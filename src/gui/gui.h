// The program's main window.
#pragma once

#include <iostream>
#include <memory>

#include "app/config.h"
#include "gui/gui_filter.h"
#include "gui/gui_toolbar.h"
#include "gui/theme_manager.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/interpreter.h"
#include "gui/tk/variable.h"
#include "gui/tk/widget.h"
#include "public/gui_public_calendar.h"
#include "schedule/scheduler_controller.h"
#include "source/models.h"

namespace tallomar {

struct WindowOptions {
    // Tk's own dialogs when none is given.
    tk::Dialogs* dialogs = nullptr;
    // Where errors of the window's callbacks are reported.
    std::ostream* error_stream = &std::cerr;
    // What the public calendar tab's website generator and export folder use:
    // the clock, the console streams and the desktop opener.
    GeneratorSurroundings website = {};
};

// The main window with its state and callbacks.  The constructor opens the
// window (everything up to the event loop); run() runs the loop until the
// window is closed.
class MainWindow {
public:
    MainWindow(SchedulerController& controller, RunTimeList runtimes, Settings& settings,
               const WindowOptions& options = {});
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    virtual ~MainWindow() = default;

    void run();

    // Callbacks, run by the window's widgets.  The two that fill the tabs are
    // virtual so that a test can watch when they run (an override takes
    // effect once the constructor has returned).
    void update_group_filter();
    virtual void refresh_tree();
    virtual void redraw_calendar();
    void update_gui();
    void refresh_gui();
    void previous_week();
    void current_week();
    void next_week();
    void change_theme();

    tk::Interpreter& interpreter() { return interp_; }
    tk::Dialogs& dialogs() { return *dialogs_; }
    const RunTimeList& runtimes() const { return runtimes_; }
    const Theme& current_theme() const { return *current_theme_; }
    PublicCalendarTab& public_calendar() { return public_calendar_; }

private:
    tk::Interpreter interp_;
    std::unique_ptr<tk::Dialogs> own_dialogs_;
    tk::Dialogs* dialogs_;
    SchedulerController& controller_;
    RunTimeList runtimes_;
    Settings& settings_;

    tk::Widget root_;
    tk::StringVar theme_var_;
    const Theme* current_theme_;
    Toolbar toolbar_;
    FilterBar filter_;
    tk::Widget notebook_;
    tk::Widget events_tab_;
    tk::Widget calendar_tab_;
    tk::Widget public_tab_;
    PublicCalendarTab public_calendar_;
    tk::Widget status_;
};

// Opens the main window on the given week and runs the event loop until the
// window is closed.
void show_events(SchedulerController& controller, RunTimeList runtimes, Settings& settings);
void show_events(SchedulerController& controller, RunTimeList runtimes, Settings& settings,
                 const WindowOptions& options);

}  // namespace tallomar
