#include "gui/gui.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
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

// Title of the window, then the theme chosen at start; the size follows once
// everything is in it (WindowPlacement).
const Theme& _open_root(const tk::Widget& root, const std::string& theme_id) {
    root.interpreter().call({"wm", "title", root.path(), "Tallomar " + std::string(VERSION)});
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

MainWindow::MainWindow(SchedulerController& controller, RunTimeList runtimes, SettingsStore& settings,
                       const WindowOptions& options)
    : interp_(*options.error_stream),
      own_dialogs_(options.dialogs ? nullptr : std::make_unique<tk::TkDialogs>(interp_)),
      dialogs_(options.dialogs ? options.dialogs : own_dialogs_.get()),
      controller_(controller),
      runtimes_(std::move(runtimes)),
      settings_(settings),
      host_time_zone_(options.host_time_zone ? options.host_time_zone() : std::nullopt),
      root_(interp_, "."),
      theme_var_(interp_, _initial_theme_id(settings.settings())),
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
                       PublicTabSurroundings{dialogs_, _website_surroundings(options, host_time_zone_), options.uploads,
                                             // The upload's progress and result at the status bar's right.
                                             [this](const std::string& text) { _show_note(text, true); }}),
      status_(create_statusbar(root_)),
      code_page_bar_(root_, status_, settings, *dialogs_),
      code_page_used_(options.scheduler_file_code_page),
      clock_(options.clock),
      menus_(create_menu(root_, [this] { refresh_gui(); }, theme_var_, [this] { change_theme(); }, THEMES)),
      reload_label_(tk::Widget::create(status_, "ttk::label", "reload",
                                       {{"-text", options.scheduler_file_problem.value_or("")},
                                        {"-style", "Status.TLabel"}})),
      warnings_(options.warnings),
      error_stream_(options.error_stream),
      watch_(options.scheduler_file_as_read
                 ? FileWatch(settings.settings().scheduler_file(), *options.scheduler_file_as_read)
                 : FileWatch(settings.settings().scheduler_file())),
      watch_interval_(options.watch_interval),
      read_signature_(options.scheduler_file_as_read.value_or(file_signature(settings.settings().scheduler_file()))) {
    _set_commands();
    // The status bar comes before the notebook in the packing order, so a
    // small window takes its missing space from the notebook, never from the
    // status bar.
    interp_.call({"pack", "configure", status_.path(), "-before", notebook_.path()});
    status_.bind("<Configure>", [this] { _place_note(); });
    code_page_bar_.show(settings.settings().scheduler_file(), code_page_used_);
    placement_.emplace(root_, settings.settings().window_geometry);
    settings_heard_ = settings_.subscribe(
        [this](const Settings& before, const Settings& after) { _settings_changed(before, after); });
    change_theme();

    // The calendar follows the filters too, redrawn once the loop is idle.
    filter_.group_combo.bind("<<ComboboxSelected>>", [this] {
        _once_when_idle(calendar_redraw_, &MainWindow::redraw_calendar);
        refresh_tree();
    });
    filter_.conflict_var.trace_write([this] {
        _once_when_idle(calendar_redraw_, &MainWindow::redraw_calendar);
        refresh_tree();
    });
    filter_.search_var.trace_write([this] {
        _once_when_idle(calendar_redraw_, &MainWindow::redraw_calendar);
        _once_when_idle(tree_refill_, &MainWindow::refresh_tree);
    });
    _bind_events_list();
    _bind_calendar();
    _bind_keys();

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

    menus_.file_menu.call({"insert", 0, "command", "-label", "Choose Admin.sdl\u2026", "-underline", 0, "-command",
                           menus_.file_menu.command([this] { choose_scheduler_file(); })});
    // The week steps and the search, with the keys that do the same (_bind_keys).
    const tk::Widget& view = menus_.view_menu;
    const auto view_entry = [&view](int index, const char* label, int underline, const char* keys, tk::Callback callback) {
        view.call({"insert", index, "command", "-label", label, "-underline", underline, "-accelerator", keys,
                   "-command", view.command(std::move(callback))});
    };
    view_entry(0, "Previous Week", 0, "Ctrl+Left", [this] { previous_week(); });
    view_entry(1, "Today", 0, "Ctrl+Home", [this] { current_week(); });
    view_entry(2, "Next Week", 0, "Ctrl+Right", [this] { next_week(); });
    view_entry(3, "Search", 0, "Ctrl+F", [this] { _focus_search(); });
    view.call({"insert", 4, "separator"});
    menus_.file_menu.call({"insert", 2, "command", "-label", "Save Public Calendar", "-underline", 0, "-accelerator",
                           "Ctrl+S", "-command", menus_.file_menu.command([this] { public_calendar_.publish_bar().save(); })});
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
    _remember_geometry();
    interp_.call({"destroy", root_.path()});
}

void MainWindow::_remember_geometry() {
    const std::optional<std::string> geometry = placement_->geometry_to_remember();
    if (!geometry) return;
    try {
        settings_.save([&](Settings& settings) { settings.window_geometry = *geometry; });
    } catch (const SettingsSaveError& error) {
        *error_stream_ << "The window's size could not be saved: " << describe_error(error) << "\n";
    }
}

void MainWindow::_settings_changed(const Settings& before, const Settings& after) {
    if (!interp_.main_window_exists()) return;
    if (before.admin_sdl != after.admin_sdl || before.admin_sdl_encoding != after.admin_sdl_encoding) {
        _switch_scheduler_file();
        return;
    }
    _refresh_status();
}

void MainWindow::_switch_scheduler_file() {
    const std::string path = settings().scheduler_file();
    watch_.reset(path);
    read_signature_ = file_signature(path);
    _read_scheduler_file();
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
    const FileSignature signature = file_signature(settings().scheduler_file());
    if (!_read_scheduler_file()) return;
    read_signature_ = signature;
}

bool MainWindow::_read_scheduler_file() {
    EventList previous = controller_.events;
    try {
        controller_.replace_events(Database(settings(), *warnings_, &code_page_used_).load_events());
        controller_.engine.source_path = settings().scheduler_file();
        runtimes_ = controller_.refresh();
    } catch (const std::exception& error) {
        // The week on show and the controller stay with the events read before.
        controller_.replace_events(std::move(previous));
        _show_note("Admin.sdl could not be read: " + describe_error(error));
        return false;
    }
    update_gui();
    code_page_bar_.show(settings().scheduler_file(), code_page_used_);
    public_calendar_.scheduler_file_read(controller_.events, _public_week_runtimes());
    _show_note("Admin.sdl reloaded at " + clock_().hh_mm_ss());
    return true;
}

// The public calendar tab shows the current week, whichever week the window shows.
RunTimeList MainWindow::_public_week_runtimes() const {
    if (controller_.week_offset == 0) return runtimes_;
    std::ostream discard(nullptr);
    ScheduleEngine engine(clock_, discard);
    engine.source_path = controller_.engine.source_path;
    return engine.generate(controller_.events, 0);
}

void MainWindow::choose_scheduler_file() {
    const std::optional<std::string> chosen =
        tallomar::choose_scheduler_file(*dialogs_, scheduler_file_folder(settings().scheduler_file()));
    if (!chosen) return;
    // Another file is switched to as the settings change (_settings_changed).
    const bool same = *chosen == settings().admin_sdl;
    try {
        settings_.save([&](Settings& settings) { settings.admin_sdl = *chosen; });
    } catch (const SettingsSaveError& error) {
        dialogs_->show_error("Choose Admin.sdl",
                             "The scheduler file could not be stored in settings.json.\n\n" + describe_error(error));
        return;
    }
    if (same) _switch_scheduler_file();
}

namespace {

// Widgets in which the arrow and Home keys with Ctrl move the insertion cursor.
bool _edits_text(tk::Interpreter& interp, const std::string& path) {
    if (path.empty() || !interp.call({"winfo", "exists", path}).to_bool()) return false;
    const std::string type = interp.call({"winfo", "class", path}).text();
    if (type == "TCombobox") return !interp.call({path, "instate", "readonly"}).to_bool();
    return type == "TEntry" || type == "Entry" || type == "Text" || type == "Spinbox";
}

}  // namespace

// The window's keys, bound on the top level (every widget of the window
// passes its keys there after its own bindings).  Ctrl with Left, Right and
// Home keeps its meaning in fields where one types (word and line steps);
// Alt with Left and Right steps the week everywhere.
void MainWindow::_bind_keys() {
    const auto on_key = [this](std::initializer_list<const char*> sequences, tk::Callback callback) {
        for (const char* sequence : sequences) {
            interp_.call({"bind", root_.path(), sequence,
                          root_.command([callback, this] {
                              if (interp_.main_window_exists()) callback();
                          })});
        }
    };
    const auto unless_typing = [this](void (MainWindow::*step)()) {
        return [this, step] {
            if (!_edits_text(interp_, interp_.call({"focus"}).text())) (this->*step)();
        };
    };
    on_key({"<Control-f>", "<Control-F>"}, [this] { _focus_search(); });
    on_key({"<F5>"}, [this] { refresh_gui(); });
    const std::vector<std::pair<const char*, tk::Callback>> week_keys = {
        {"<Alt-Left>", [this] { previous_week(); }},
        {"<Alt-Right>", [this] { next_week(); }},
        {"<Control-Left>", unless_typing(&MainWindow::previous_week)},
        {"<Control-Right>", unless_typing(&MainWindow::next_week)},
        {"<Control-Home>", unless_typing(&MainWindow::current_week)},
    };
    for (const auto& [sequence, step] : week_keys) on_key({sequence}, step);
    _bind_week_keys_first(week_keys);
    on_key({"<Control-q>", "<Control-Q>"}, [this] { close_window(); });
    on_key({"<Control-s>", "<Control-S>"}, [this] {
        if (notebook_.call({"select"}).text() == public_tab_.path()) public_calendar_.publish_bar().save();
    });
}

// The notebook takes Left and Right (with any modifier) for its tabs, and
// the list for its rows, before the window's own keys: on them the week keys
// run first, from tags of their own ahead of the widget's class, and end the
// key's handling there.
void MainWindow::_bind_week_keys_first(const std::vector<std::pair<const char*, tk::Callback>>& keys) {
    const char* step_tag = "WeekKeys";
    const char* stop_tag = "WeekKeysDone";
    for (const auto& [sequence, step] : keys) {
        interp_.call({"bind", step_tag, sequence, root_.command([this, step = step] {
                          if (interp_.main_window_exists()) step();
                      })});
        interp_.call({"bind", stop_tag, sequence, tk::Obj::list({"return", "-level", 0, "-code", "break"})});
    }
    for (const tk::Widget* widget : {&notebook_, &calendar_.canvas, &tree_.tree}) {
        std::vector<tk::Obj> tags = interp_.call({"bindtags", widget->path()}).elements();
        tags.insert(tags.begin() + 1, {tk::Obj(step_tag), tk::Obj(stop_tag)});
        interp_.call({"bindtags", widget->path(), tk::Obj::list(tags)});
    }
}

// The cursor in the search field, its text selected for typing over.
void MainWindow::_focus_search() {
    interp_.call({"focus", filter_.search_entry.path()});
    filter_.search_entry.call({"selection", "range", 0, "end"});
    filter_.search_entry.call({"icursor", "end"});
}

void MainWindow::_bind_events_list() {
    tree_.tree.bind(
        "<Double-Button-1>",
        [this](const std::vector<tk::Obj>& args) {
            show_selected_event(static_cast<int>(args.at(0).to_int()));
            return tk::Obj();
        },
        {"%y"});
    // Enter opens the selected row.
    for (const char* key : {"<Return>", "<KP_Enter>"}) tree_.tree.bind(key, [this] { show_selected_event(); });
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
    move_now_line();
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

// The starts the list shows, in the week's days, with today's heading and
// the line of the current time.
void MainWindow::redraw_calendar() {
    const RunTimeList shown =
        filtered_runtimes(runtimes_, filter_.group_var.get(), filter_.conflict_var.get(), filter_.search_var.get());
    draw_calendar(calendar_, shown, *current_theme_, CalendarWeek{controller_.engine.week_start, clock_()});
}

// The line of the current time, moved at the start of every minute from now on.
void MainWindow::move_now_line() {
    if (!interp_.main_window_exists()) return;
    const DateTime now = clock_();
    draw_now_line(calendar_, *current_theme_, now);
    now_line_ = interp_.start_timer((60 - now.second()) * 1000, [this] { move_now_line(); });
}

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
    // An upload's result stays until the next thing done succeeds.
    if (upload_note_ && !public_calendar_.upload_actions().busy()) _show_note("");
}

void MainWindow::_show_note(const std::string& text, bool about_upload) {
    reload_label_.configure({{"-text", text}});
    upload_note_ = about_upload && !text.empty();
    _place_note();
}

// Beside the counts at the status bar's right when both fit, else on a row
// of its own below them: the note never covers the week.
void MainWindow::_place_note() {
    if (!interp_.main_window_exists()) return;
    const std::string note = reload_label_.cget("-text").text();
    tk::Obj font = interp_.call({"ttk::style", "lookup", "Status.TLabel", "-font"});
    if (font.text().empty()) font = tk::Obj("TkDefaultFont");
    const std::int64_t counts = interp_.call({"font", "measure", font, status_.cget("-text")}).to_int();
    const std::int64_t width = interp_.call({"winfo", "width", status_.path()}).to_int();
    // Measured unwrapped: below, a note wider than the bar wraps to its width.
    if (reload_label_.cget("-wraplength").text() != "0") reload_label_.configure({{"-wraplength", 0}});
    const std::int64_t note_width = interp_.call({"winfo", "reqwidth", reload_label_.path()}).to_int();
    const bool below = !note.empty() && counts + note_width + 32 > width;
    if (below && note_width > width - 8 && width > 16) reload_label_.configure({{"-wraplength", width - 16}});
    const std::int64_t under = below ? interp_.call({"winfo", "reqheight", reload_label_.path()}).to_int() : 0;
    status_.configure({{"-padding", below ? tk::Obj::list({4, 4, 4, 4 + under}) : tk::Obj(4)}});
    if (below)
        interp_.call({"place", reload_label_.path(), "-relx", 1, "-rely", 1, "-anchor", "se", "-x", -4, "-y", -4});
    else
        interp_.call({"place", reload_label_.path(), "-relx", 1, "-rely", 0.5, "-anchor", "e", "-x", -4, "-y", 0});
}

void MainWindow::_refresh_status() {
    // A station time zone that labels the computer's times wrongly in this week.
    const auto& engine = controller_.engine;
    const std::optional<std::string> zone_warning =
        engine.week_start && engine.week_end
            ? time_zone_warning(settings(), host_time_zone_, *engine.week_start, *engine.week_end)
            : std::nullopt;
    refresh_statusbar(status_, runtimes_, zone_warning.value_or(""));
    _place_note();
}

// Reads the scheduler file again and computes the shown week from it; where
// the file cannot be read, the week is computed again from the events read
// before (and the status bar says why).
void MainWindow::refresh_gui() {
    const FileSignature signature = file_signature(settings().scheduler_file());
    if (_read_scheduler_file()) {
        read_signature_ = signature;
        watch_.reset(settings().scheduler_file());
        return;
    }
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
    tree_.tree.call({"tag", "configure", "conflict", "-background", tk::Obj(current_theme_->conflict_row),
                     "-foreground", tk::Obj(current_theme_->text)});
    public_calendar_.apply_theme(*current_theme_);
    redraw_calendar();
    try {
        settings_.save([&](Settings& settings) { settings.theme = theme_id; });
    } catch (const SettingsSaveError& error) {
        _show_note("The theme is used for this run only: " + std::string(error.what()));
    }
}

std::optional<std::string> choose_scheduler_file(tk::Dialogs& dialogs, const std::string& folder) {
    return dialogs.choose_file(folder, SCHEDULER_FILE_TITLE, {{"Scheduler files", {"*.sdl"}}, {"All files", {"*"}}});
}

void show_events(SchedulerController& controller, RunTimeList runtimes, SettingsStore& settings) {
    show_events(controller, std::move(runtimes), settings, WindowOptions{});
}

void show_events(SchedulerController& controller, RunTimeList runtimes, SettingsStore& settings,
                 const WindowOptions& options) {
    MainWindow window(controller, std::move(runtimes), settings, options);
    if (options.opened) options.opened(window);
    window.run();
}

}  // namespace tallomar
