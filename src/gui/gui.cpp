#include "gui/gui.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "source/database.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/version.h"

#include "gui/gui_statusbar.h"
#include "gui/gui_tree.h"

namespace tallomar {
namespace {

bool is_theme_id(std::string_view id) {
    return std::any_of(THEMES.begin(), THEMES.end(), [&](const ThemeEntry& entry) { return entry.id == id; });
}

// The stored theme id, or the default theme's when it names no theme.
std::string _initial_theme_id(const Settings& settings) {
    const std::string& stored = settings.theme;
    return is_theme_id(stored) ? stored : std::string(DEFAULT_THEME);
}

// Title and size of the window, then the theme chosen at start.
const Theme& _open_root(const tk::Widget& root, const std::string& theme_id) {
    root.interpreter().call({"wm", "title", root.path(), "Tallomar " + std::string(VERSION)});
    root.interpreter().call({"wm", "geometry", root.path(), "1600x900"});
    return apply_theme(root, theme_id);
}

tk::Widget _create_notebook(const tk::Widget& root) {
    tk::Widget notebook = tk::Widget::create(root, "ttk::notebook", "notebook");
    notebook.pack({{"-side", "top"}, {"-fill", "both"}, {"-expand", 1}, {"-padx", 6}, {"-pady", 6}});
    return notebook;
}

// Publishing as the window: its clock, streams and desktop, and the
// computer's zone as the window found it.
GeneratorSurroundings _website_surroundings(const WindowOptions& options, std::optional<std::string> host) {
    GeneratorSurroundings website{options.clock, options.report, options.warnings, options.opener};
    website.host_time_zone = [host] { return host; };
    return website;
}

tk::Widget _add_tab(const tk::Widget& notebook, const char* name, const char* text) {
    tk::Widget tab = tk::Widget::create(notebook, "ttk::frame", name);
    notebook.call({"add", tab.path(), "-text", text});
    return tab;
}

}  // namespace

MainWindow::MainWindow(SchedulerController& controller, RunTimeList runtimes, Settings& settings,
                       const WindowOptions& options)
    : interp_(*options.error_stream),
      own_dialogs_(options.dialogs ? nullptr : std::make_unique<tk::TkDialogs>(interp_)),
      dialogs_(options.dialogs ? options.dialogs : own_dialogs_.get()),
      controller_(controller),
      runtimes_(std::move(runtimes)),
      settings_(settings),
      host_time_zone_(options.host_time_zone ? options.host_time_zone() : std::nullopt),
      root_(interp_, "."),
      theme_var_(interp_, _initial_theme_id(settings)),
      current_theme_(&_open_root(root_, theme_var_.get())),
      toolbar_(create_toolbar(root_)),
      filter_(create_filter_bar(root_)),
      notebook_(_create_notebook(root_)),
      events_tab_(_add_tab(notebook_, "events", "Events")),
      calendar_tab_(_add_tab(notebook_, "calendar", "Calendar")),
      public_tab_(_add_tab(notebook_, "public", "Public Calendar")),
      calendar_(create_calendar(calendar_tab_, *current_theme_,
                                [this](const RunTime& rt) { show_event_details(*dialogs_, rt); })),
      tree_(create_treeview(events_tab_)),
      public_calendar_(public_tab_, controller.events, runtimes_, PUBLIC_CALENDAR_FILE, &settings,
                       PublicTabSurroundings{dialogs_, _website_surroundings(options, host_time_zone_),
                                             [this] { _refresh_status(); }}),
      status_(create_statusbar(root_)),
      clock_(options.clock),
      menus_(create_menu(root_, [this] { refresh_gui(); }, theme_var_, [this] { change_theme(); }, THEMES)),
      reload_label_(tk::Widget::create(status_, "ttk::label", "reload",
                                       {{"-text", options.scheduler_file_problem.value_or("")},
                                        {"-style", "Status.TLabel"}})),
      warnings_(options.warnings),
      watch_(options.scheduler_file_as_read
                 ? FileWatch(settings.admin_sdl, *options.scheduler_file_as_read)
                 : FileWatch(settings.admin_sdl)),
      watch_interval_(options.watch_interval) {
    _set_commands();
    interp_.call({"place", reload_label_.path(), "-relx", 1, "-rely", 0.5, "-anchor", "e", "-x", -4});
    change_theme();

    filter_.group_combo.bind("<<ComboboxSelected>>", [this] { refresh_tree(); });
    filter_.conflict_var.trace_write([this] { refresh_tree(); });
    filter_.search_var.trace_write([this] { _once_when_idle(tree_refill_, &MainWindow::refresh_tree); });
    _bind_events_list();
    _bind_calendar();

    update_gui();
}

// The commands of the list's headings, the toolbar's buttons and the file
// chooser's menu entry, each owned by its widget.
void MainWindow::_set_commands() {
    tree_.sort_command = tree_.tree.command_with_args([this](const std::vector<tk::Obj>& args) {
        if (args.size() == 2) sort_column(tree_, args[0].text(), args[1].to_bool());
        return tk::Obj();
    });
    for (const char* column : tree_.columns)
        tree_.tree.call({"heading", column, "-command", tk::Obj::list({tree_.sort_command, column, 0})});

    const auto set_command = [](const tk::Widget& button, tk::Callback callback) {
        button.configure({{"-command", button.command(std::move(callback))}});
    };
    set_command(toolbar_.refresh_button, [this] { refresh_gui(); });
    set_command(toolbar_.previous_button, [this] { previous_week(); });
    set_command(toolbar_.today_button, [this] { current_week(); });
    set_command(toolbar_.next_button, [this] { next_week(); });

    menus_.file_menu.call({"insert", 0, "command", "-label", "Choose Admin.sdl\u2026", "-command",
                           menus_.file_menu.command([this] { choose_scheduler_file(); })});
    // Exit is the menu's last entry.
    const std::string close = menus_.file_menu.command([this] { close_window(); });
    menus_.file_menu.call({"entryconfigure", "end", "-command", close});
    interp_.call({"wm", "protocol", root_.path(), "WM_DELETE_WINDOW", close});
}

void MainWindow::close_window() {
    if (public_calendar_.has_unsaved_edits()) {
        const std::optional<std::string> answer =
            dialogs_->ask("Public Calendar", CLOSE_QUESTION, {"Save", "Don't Save", "Cancel"});
        if (!answer || *answer == "Cancel") return;
        if (*answer == "Save" && !public_calendar_.save_before_closing()) return;
    }
    interp_.call({"destroy", root_.path()});
}

void MainWindow::watch_scheduler_file() {
    if (!next_look_.pending())
        next_look_ = interp_.start_timer(static_cast<int>(watch_interval_.count()), [this] { _look_at_scheduler_file(); });
}

// One stat per look; the file is read only once a change has settled.
void MainWindow::_look_at_scheduler_file() {
    watch_scheduler_file();
    if (watch_.look()) reload_scheduler_file();
}

void MainWindow::reload_scheduler_file() {
    EventList previous = controller_.events;
    try {
        controller_.replace_events(Database(settings_, *warnings_).load_events());
        controller_.engine.source_path = settings_.admin_sdl;
        runtimes_ = controller_.refresh();
    } catch (const std::exception& error) {
        // The week on show and the controller stay with the events read before.
        controller_.replace_events(std::move(previous));
        reload_label_.configure({{"-text", "Admin.sdl could not be read: " + describe_error(error)}});
        return;
    }
    update_gui();
    reload_label_.configure({{"-text", "Admin.sdl reloaded at " + clock_().hh_mm_ss()}});
    public_calendar_.show_scheduler_changed();
}

void MainWindow::choose_scheduler_file() {
    const std::optional<std::string> chosen =
        tallomar::choose_scheduler_file(*dialogs_, scheduler_file_folder(settings_.admin_sdl));
    if (!chosen) return;
    Settings updated = settings_;
    updated.admin_sdl = *chosen;
    try {
        save_settings(updated);
    } catch (const std::exception& error) {
        dialogs_->show_error("Choose Admin.sdl",
                             "The scheduler file could not be stored in settings.json.\n\n" + describe_error(error));
        return;
    }
    settings_ = std::move(updated);
    watch_.reset(*chosen);
    reload_scheduler_file();
}

void MainWindow::_bind_events_list() {
    tree_.tree.bind(
        "<Double-Button-1>",
        [this](const std::vector<tk::Obj>& args) {
            show_selected_event(static_cast<int>(args.at(0).to_int()));
            return tk::Obj();
        },
        {"%y"});
}

// The wheel scrolls by whole notches (delta 120 each, X11's buttons 4 and 5
// one notch); a resize redraws once the burst of size changes is over, and
// so does the first layout when the calendar is first shown, which also
// scrolls it to the current hour.
void MainWindow::_bind_calendar() {
    const tk::Widget& canvas = calendar_.canvas;
    canvas.bind(
        "<MouseWheel>",
        [canvas](const std::vector<tk::Obj>& args) {
            const std::int64_t units = -(args.at(0).to_int() / 120);
            if (units != 0) canvas.call({"yview", "scroll", units, "units"});
            return tk::Obj();
        },
        {"%D"});
    interp_.call({"bind", canvas.path(), "<Button-4>", tk::Obj::list({canvas.path(), "yview", "scroll", -1, "units"})});
    interp_.call({"bind", canvas.path(), "<Button-5>", tk::Obj::list({canvas.path(), "yview", "scroll", 1, "units"})});
    canvas.bind("<Configure>", [this] { _once_when_idle(calendar_redraw_, &MainWindow::redraw_calendar); });
    canvas.bind("<Map>", [this] {
        calendar_.canvas.unbind("<Map>");
        scroll_to_current_time();
    });
}

// Runs `callback` when the loop is next idle: once, however often asked before then.
void MainWindow::_once_when_idle(tk::Timer& timer, void (MainWindow::*callback)()) {
    if (!timer.pending()) timer = interp_.when_idle([this, callback] { (this->*callback)(); });
}

void MainWindow::run() {
    watch_scheduler_file();
    interp_.main_loop();
}

void MainWindow::update_group_filter() {
    const std::string remembered = filter_.group_var.get();
    std::set<std::string> groups;
    for (const RunTimePtr& rt : runtimes_)
        if (rt->event && !rt->event->group.empty()) groups.insert(rt->event->group);
    std::vector<std::string> values{"All"};
    values.insert(values.end(), groups.begin(), groups.end());
    filter_.group_combo.configure({{"-values", tk::Obj::list(values)}});
    const bool listed = std::find(values.begin(), values.end(), remembered) != values.end();
    filter_.group_var.set(listed ? remembered : "All");
}

void MainWindow::refresh_tree() {
    populate_tree(tree_, runtimes_, filter_.group_var.get(), filter_.conflict_var.get(), filter_.search_var.get());
}

void MainWindow::redraw_calendar() { draw_calendar(calendar_, runtimes_, *current_theme_); }

void MainWindow::show_selected_event(std::optional<int> y) {
    std::string item = y ? tree_.tree.call({"identify", "row", 0, *y}).text() : std::string();
    if (item.empty()) {
        const std::vector<tk::Obj> selected = tree_.tree.call({"selection"}).elements();
        if (selected.empty()) return;
        item = selected.front().text();
    }
    if (const RunTimePtr rt = tree_._runtime_by_item.find(item)) show_event_details(*dialogs_, *rt);
}

// Puts the previous hour's line just below the top of the view.
void MainWindow::scroll_to_current_time() {
    const int hour = clock_().hour();
    const double top = std::max(0.0, static_cast<double>((hour - 1) * HOUR_HEIGHT) / CALENDAR_HEIGHT);
    calendar_.canvas.call({"yview", "moveto", top});
}

void MainWindow::update_gui() {
    update_group_filter();
    refresh_tree();
    redraw_calendar();
    _refresh_status();
}

void MainWindow::_refresh_status() {
    // A station time zone that labels the computer's times wrongly in this week.
    const auto& engine = controller_.engine;
    const std::optional<std::string> zone_warning =
        engine.week_start && engine.week_end
            ? time_zone_warning(settings_, host_time_zone_, *engine.week_start, *engine.week_end)
            : std::nullopt;
    refresh_statusbar(status_, runtimes_, zone_warning.value_or(""));
}

void MainWindow::refresh_gui() {
    runtimes_ = controller_.refresh();
    update_gui();
}

void MainWindow::previous_week() {
    runtimes_ = controller_.previous_week();
    update_gui();
}

void MainWindow::current_week() {
    runtimes_ = controller_.current_week();
    update_gui();
}

void MainWindow::next_week() {
    runtimes_ = controller_.next_week();
    update_gui();
}

void MainWindow::change_theme() {
    std::string theme_id = theme_var_.get();
    if (!is_theme_id(theme_id)) {
        theme_id = std::string(DEFAULT_THEME);
        theme_var_.set(theme_id);
    }
    current_theme_ = &apply_theme(root_, theme_id);
    settings_.theme = theme_id;
    save_settings(settings_);
    tree_.tree.call({"tag", "configure", "conflict", "-background", tk::Obj(current_theme_->conflict_row),
                     "-foreground", tk::Obj(current_theme_->text)});
    public_calendar_.apply_theme(*current_theme_);
    redraw_calendar();
}

std::optional<std::string> choose_scheduler_file(tk::Dialogs& dialogs, const std::string& folder) {
    return dialogs.choose_file(folder, SCHEDULER_FILE_TITLE, {{"Scheduler files", {"*.sdl"}}, {"All files", {"*"}}});
}

void show_events(SchedulerController& controller, RunTimeList runtimes, Settings& settings) {
    show_events(controller, std::move(runtimes), settings, WindowOptions{});
}

void show_events(SchedulerController& controller, RunTimeList runtimes, Settings& settings,
                 const WindowOptions& options) {
    MainWindow window(controller, std::move(runtimes), settings, options);
    if (options.opened) options.opened(window);
    window.run();
}

}  // namespace tallomar
