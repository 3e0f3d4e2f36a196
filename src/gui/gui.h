// The program's main window.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "source/config.h"
#include "source/settings_store.h"
#include "gui/code_page_bar.h"
#include "gui/gui_calendar.h"
#include "gui/gui_filter.h"
#include "gui/gui_menu.h"
#include "gui/gui_toolbar.h"
#include "gui/gui_treeview.h"
#include "gui/theme_manager.h"
#include "gui/window_placement.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/interpreter.h"
#include "gui/tk/timer.h"
#include "gui/tk/variable.h"
#include "gui/tk/widget.h"
#include "gui/public_calendar/public_calendar_tab.h"
#include "schedule/scheduler_controller.h"
#include "source/file_watch.h"
#include "source/models.h"
#include "util/desktop_open.h"
#include "util/time_zones.h"

namespace tallomar {

class MainWindow;

struct WindowOptions {
    // Tk's own dialogs when none is given.
    tk::Dialogs* dialogs = nullptr;
    // Where errors of the window's callbacks are reported.
    std::ostream* error_stream = standard_error();
    // "Now", for the scroll of the calendar to the current hour, the time of
    // a reload and the week the public calendar tab publishes.
    Clock clock = system_clock();
    // The desktop that opens the published page and the export folder.
    DesktopOpener* opener = &system_desktop_opener();
    // Where publishing reports its week computation, and its warnings (and
    // where a read of the scheduler file reports the code page of a file that
    // is not UTF-8).
    std::ostream* report = standard_output();
    std::ostream* warnings = standard_error();
    // How often the scheduler file is looked at, and how it was when the
    // window's events were read (the file as the window opens when not given).
    std::chrono::milliseconds watch_interval{2000};
    std::optional<FileSignature> scheduler_file_as_read{};
    // Why the window's events are none (the scheduler file holds no events),
    // said in the status bar as the window opens.
    std::optional<std::string> scheduler_file_problem{};
    // The code page the window's events were read in ("" for UTF-8 text),
    // said above the status bar as the window opens.
    std::string scheduler_file_code_page{};
    // The computer's time zone (the station's while the settings set none),
    // asked once as the window opens.
    HostTimeZone host_time_zone = detect_host_time_zone;
    // Runs once the window is open, before its event loop (show_events).
    std::function<void(MainWindow&)> opened{};
    // What uploads the website (the network and the password store when not given).
    UploadServices uploads{};
};

// The main window with its state and callbacks.  The constructor opens the
// window (everything up to the event loop) and starts no timer; the calendar
// scrolls to the current hour when it is first shown.  run() watches the
// scheduler file and runs the loop until the window is closed.  Every
// setting the window and its tabs change is saved through `settings`, which
// outlives the window; the window follows the changes it hears of there.
class MainWindow {
public:
    MainWindow(SchedulerController& controller, RunTimeList runtimes, SettingsStore& settings,
               const WindowOptions& options = {});
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void run();
    // Looks at the scheduler file every watch interval from now on, and
    // reloads it once a change has settled; run() starts this.
    void watch_scheduler_file();

    // Callbacks, run by the window's widgets.
    void update_group_filter();
    void refresh_tree();
    void redraw_calendar();
    void update_gui();
    void refresh_gui();
    void previous_week();
    void current_week();
    void next_week();
    // Applies the theme the View menu's variable names (the default one when
    // it names none) and saves it; a theme that cannot be saved stays for
    // this run, and the status bar says so.
    void change_theme();
    // Opens the details of the list row at height `y` of the list, or else of
    // the first selected row; nothing when there is neither.
    void show_selected_event(std::optional<int> y = std::nullopt);
    void scroll_to_current_time();
    // Puts the calendar's line of the current time where the clock says, and
    // again at the start of each minute; run() starts this.
    void move_now_line();
    // Reads the scheduler file again and shows the same week of its events;
    // says in the status bar when it did, or why it could not (then the week
    // on show stays, also when the file now holds no events).
    void reload_scheduler_file();
    // File > "Choose Admin.sdl…": stores the chosen file and reads it; a
    // choice that cannot be stored changes nothing (an error box says why).
    void choose_scheduler_file();
    // File > Exit and the window manager's close button: closes the window,
    // which ends the loop.  With unsaved edits in the Public Calendar tab it
    // first asks whether to save them: Save saves and closes (stays open,
    // the error shown, when saving fails), Don't Save closes, Cancel (or no
    // answer) leaves the window open.
    void close_window();

    tk::Interpreter& interpreter() { return interp_; }
    tk::Dialogs& dialogs() { return *dialogs_; }
    const RunTimeList& runtimes() const { return runtimes_; }
    const Theme& current_theme() const { return *current_theme_; }
    const Settings& settings() const { return settings_.settings(); }
    PublicCalendarTab& public_calendar() { return public_calendar_; }
    CodePageBar& code_page_bar() { return code_page_bar_; }

private:
    tk::Interpreter interp_;
    std::unique_ptr<tk::Dialogs> own_dialogs_;
    tk::Dialogs* dialogs_;
    SchedulerController& controller_;
    RunTimeList runtimes_;
    SettingsStore& settings_;
    const std::optional<std::string> host_time_zone_;

    tk::Widget root_;
    tk::StringVar theme_var_;
    const Theme* current_theme_;
    Toolbar toolbar_;
    FilterBar filter_;
    tk::Widget notebook_;
    tk::Widget events_tab_;
    tk::Widget calendar_tab_;
    tk::Widget public_tab_;
    Calendar calendar_;
    TreeView tree_;
    PublicCalendarTab public_calendar_;
    tk::Widget status_;
    // Which code page a scheduler file that is not UTF-8 was read in.
    CodePageBar code_page_bar_;
    std::string code_page_used_;
    Clock clock_;
    Menus menus_;
    tk::Widget reload_label_;
    bool upload_note_ = false;
    std::ostream* warnings_;
    std::ostream* error_stream_;
    FileWatch watch_;
    std::chrono::milliseconds watch_interval_;
    // The scheduler file as the events on show were read from it.
    FileSignature read_signature_;
    tk::Timer next_look_;
    // Typing and resizing ask for many refills and redraws in a row; each
    // burst gets one, when the loop is next idle.
    tk::Timer tree_refill_;
    tk::Timer calendar_redraw_;
    tk::Timer now_line_;
    std::optional<WindowPlacement> placement_;
    // Declared last: it ends first, before what the window's listener reaches.
    SettingsStore::Subscription settings_heard_;

    void _set_commands();
    // What the window shows of a change of the settings: another scheduler
    // file (or code page) is watched and read, the station's zone warned of.
    void _settings_changed(const Settings& before, const Settings& after);
    // Watches and reads the scheduler file the settings name.
    void _switch_scheduler_file();
    // The size and place the window closes at, saved for the next start; a
    // window that cannot save them closes all the same.
    void _remember_geometry();
    void _bind_events_list();
    void _bind_calendar();
    void _bind_keys();
    void _bind_week_keys_first(const std::vector<std::pair<const char*, tk::Callback>>& keys);
    // The note at the status bar's end (a reload, a problem, an upload's
    // progress or result); an upload's result goes with the next update of
    // the week on show.
    void _show_note(const std::string& text, bool about_upload = false);
    void _place_note();
    void _focus_search();
    // The week's counts, and the station zone's warning, in the status bar.
    void _refresh_status();
    void _once_when_idle(tk::Timer& timer, void (MainWindow::*callback)());
    void _look_at_scheduler_file();
    // Reads the scheduler file and shows the same week of its events; false,
    // with the reason in the status bar, when it cannot be read.
    bool _read_scheduler_file();
    // The run times of the current week, which the public calendar tab shows.
    RunTimeList _public_week_runtimes() const;
};

inline constexpr const char* SCHEDULER_FILE_TITLE = "Choose the scheduler file (Admin.sdl)";
inline constexpr const char* CLOSE_QUESTION = "Save changes to the public calendar before closing?";

// The chooser of the scheduler file, "Scheduler files" (*.sdl) then "All
// files", starting in `folder`.
std::optional<std::string> choose_scheduler_file(tk::Dialogs& dialogs, const std::string& folder);

// Opens the main window on the given week and runs the event loop until the
// window is closed.
void show_events(SchedulerController& controller, RunTimeList runtimes, SettingsStore& settings);
void show_events(SchedulerController& controller, RunTimeList runtimes, SettingsStore& settings,
                 const WindowOptions& options);

}  // namespace tallomar
