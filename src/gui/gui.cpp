#include "gui/gui.h"

#include <algorithm>
#include <set>

#include "gui/gui_menu.h"
#include "gui/gui_statusbar.h"

namespace tallomar {
namespace {

bool is_theme_id(std::string_view id) {
    return std::any_of(THEMES.begin(), THEMES.end(), [&](const ThemeEntry& entry) { return entry.id == id; });
}

// The stored theme id, or the default theme's when it names no theme.
std::string _initial_theme_id(const Settings& settings) {
    const std::string stored = setting_text(settings, "theme");
    return is_theme_id(stored) ? stored : std::string(DEFAULT_THEME);
}

// Title and size of the window, then the theme chosen at start.
const Theme& _open_root(const tk::Widget& root, const std::string& theme_id) {
    root.interpreter().call({"wm", "title", root.path(), "Tallomar 4.5.0"});
    root.interpreter().call({"wm", "geometry", root.path(), "1600x900"});
    return apply_theme(root, theme_id);
}

tk::Widget _create_notebook(const tk::Widget& root) {
    tk::Widget notebook = tk::Widget::create(root, "ttk::notebook", "notebook");
    notebook.pack({{"-side", "top"}, {"-fill", "both"}, {"-expand", 1}, {"-padx", 6}, {"-pady", 6}});
    return notebook;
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
      root_(interp_, "."),
      theme_var_(interp_, _initial_theme_id(settings)),
      current_theme_(&_open_root(root_, theme_var_.get())),
      toolbar_(create_toolbar(root_)),
      filter_(create_filter_bar(root_)),
      notebook_(_create_notebook(root_)),
      events_tab_(_add_tab(notebook_, "events", "Events")),
      calendar_tab_(_add_tab(notebook_, "calendar", "Calendar")),
      public_tab_(_add_tab(notebook_, "public", "Public Calendar")),
      // The calendar, the events list with its heading commands, and the
      // public calendar tab fill the three tabs here.
      public_calendar_(public_tab_, controller.events, runtimes_, PUBLIC_CALENDAR_FILE, &settings,
                       PublicTabSurroundings{dialogs_, options.website}),
      status_(create_statusbar(root_)) {
    toolbar_.refresh_button.configure({{"-command", interp_.create_command([this] { refresh_gui(); })}});
    toolbar_.previous_button.configure({{"-command", interp_.create_command([this] { previous_week(); })}});
    toolbar_.today_button.configure({{"-command", interp_.create_command([this] { current_week(); })}});
    toolbar_.next_button.configure({{"-command", interp_.create_command([this] { next_week(); })}});

    create_menu(root_, [this] { refresh_gui(); }, theme_var_, [this] { change_theme(); }, THEMES);
    change_theme();

    filter_.group_combo.bind("<<ComboboxSelected>>", [this] { refresh_tree(); });
    filter_.conflict_var.trace_write([this] { refresh_tree(); });
    filter_.search_var.trace_write([this] { refresh_tree(); });
    // The double-click on the events list and the calendar's own bindings go here.

    update_gui();
    // The calendar's two delayed calls after opening (scroll to the current
    // hour, redraw) are scheduled here.
}

void MainWindow::run() { interp_.main_loop(); }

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
    // The events list is refilled here from runtimes_ and the three filter values.
}

void MainWindow::redraw_calendar() {
    // The calendar is redrawn here from runtimes_ and the current theme.
}

void MainWindow::update_gui() {
    update_group_filter();
    refresh_tree();
    redraw_calendar();
    refresh_statusbar(status_, runtimes_);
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
    settings_["theme"] = theme_id;
    save_settings(settings_);
    // The conflict rows of the events list and the public calendar tab take the new colours here.
    public_calendar_.apply_theme(*current_theme_);
    redraw_calendar();
}

void show_events(SchedulerController& controller, RunTimeList runtimes, Settings& settings) {
    show_events(controller, std::move(runtimes), settings, WindowOptions{});
}

void show_events(SchedulerController& controller, RunTimeList runtimes, Settings& settings,
                 const WindowOptions& options) {
    MainWindow window(controller, std::move(runtimes), settings, options);
    window.run();
}

}  // namespace tallomar
