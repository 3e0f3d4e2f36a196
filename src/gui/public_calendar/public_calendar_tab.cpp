#include "gui/public_calendar/public_calendar_tab.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tallomar {
namespace {

using namespace public_tab;

// The narrowest the program list and the editor with the preview become.
constexpr std::int64_t kMinimumListWidth = 240;
constexpr std::int64_t kMinimumEditorWidth = 420;

constexpr const char* kInstruction =
    "First, tick the box in the Publish column for each program you want to include. Edit its public details, "
    "then click Save Settings. Finally, click Generate Website to create the updated public calendar.";

// Tk's own dialogs over the window of `parent`, kept in `own`, unless dialogs are given.
tk::Dialogs& dialogs_for(const tk::Widget& parent, tk::Dialogs* given, std::unique_ptr<tk::Dialogs>& own) {
    if (given) return *given;
    tk::Interpreter& interp = parent.interpreter();
    own = std::make_unique<tk::TkDialogs>(interp, interp.call({"winfo", "toplevel", parent.path()}).text());
    return *own;
}

}  // namespace

PublicCalendarTab::PublicCalendarTab(const tk::Widget& parent, EventList events, RunTimeList runtimes,
                                     std::string config_filename, SettingsStore* settings,
                                     PublicTabSurroundings surroundings)
    : life_(parent.interpreter()),
      own_settings_(settings ? nullptr : std::make_unique<SettingsStore>()),
      settings_(settings ? *settings : *own_settings_),
      warnings_(surroundings.website.warnings),
      host_time_zone_(surroundings.website.host_time_zone ? surroundings.website.host_time_zone() : std::nullopt),
      runtimes_(std::move(runtimes)),
      config_(std::move(config_filename)),
      content_(child(parent, "content")),
      toolbar_(child(content_, "toolbar")),
      panes_(child(content_, "panes")),
      list_(life_, toolbar_, child(panes_, "programs"),
            {[this](CandidateRow& row) { select_row(row); }, [this] { preview_._refresh_preview(); },
             [this](CandidateRow& row) { _first_ticked(row); },
             [this](const std::string& under_pointer, std::int64_t delta) {
                 return preview_.take_wheel(under_pointer, delta);
             }}),
      editor_(life_, child(panes_, "right"), [this] { _editor_applied(); }),
      dialogs_(dialogs_for(parent, surroundings.dialogs, own_dialogs_)),
      preview_(life_, child(panes_, "right"), list_, events, runtimes_, config_.filename, [this] { return station(); },
               [this] { return settings_.settings().page_language_or_default(); }),
      publish_(life_, toolbar_, list_, editor_, config_, settings_, dialogs_, std::move(surroundings.website)),
      station_(life_, toolbar_, settings_, dialogs_, host_time_zone_),
      uploads_(life_, toolbar_, settings_, dialogs_, std::move(surroundings.uploads),
               std::move(surroundings.show_status)) {
    config_.load(*warnings_);
    settings_heard_ = settings_.subscribe([this](const Settings& before, const Settings& after) {
        if (life_.destroyed) return;
        if (before.station_name != after.station_name || before.station_tagline != after.station_tagline ||
            before.time_zone != after.time_zone || before.page_language != after.page_language ||
            before.time_format != after.time_format)
            preview_._refresh_preview();
    });

    make(content_, "ttk::frame").pack({{"-fill", "both"}, {"-expand", 1}});
    make(toolbar_, "ttk::frame").pack({{"-fill", "x"}, {"-padx", 8}, {"-pady", 8}});
    list_.build_filters();
    publish_.build();
    station_.build();
    uploads_.build();
    publish_.set_uploads(&uploads_);
    list_.watch_filters();
    const tk::Widget& instruction = make(child(content_, "instruction"), "ttk::label", {{"-text", kInstruction}});
    instruction.pack({{"-fill", "x"}, {"-padx", 8}, {"-pady", pad(0, 6)}});
    // The instruction wraps at the tab's width.
    instruction.bind("<Configure>", life_.guarded([instruction] {
                         tk::Interpreter& interp = instruction.interpreter();
                         const std::int64_t width = interp.call({"winfo", "width", instruction.path()}).to_int();
                         if (width > 1 && instruction.cget("-wraplength").text() != std::to_string(width))
                             instruction.configure({{"-wraplength", width}});
                     }));
    _build_panes();
    list_._bind_mousewheel();
    content_.bind("<Destroy>", life_.guarded([this] {
                      life_.destroyed = true;
                      uploads_.stop();
                      editor_._cancel_delayed_apply();
                      list_.unbind_mousewheel();
                  }));
    _load_candidates(events);
    publish_.mark_saved();
}

PublicCalendarTab::~PublicCalendarTab() { *life_.alive = false; }

void PublicCalendarTab::_build_panes() {
    make(panes_, "ttk::panedwindow", {{"-orient", "horizontal"}})
        .pack({{"-fill", "both"}, {"-expand", 1}, {"-padx", 8}, {"-pady", pad(0, 8)}});
    const tk::Widget& programs = make(child(panes_, "programs"), "ttk::frame");
    const tk::Widget& right = make(child(panes_, "right"), "ttk::frame");
    panes_.call({"add", programs.path(), "-weight", 1});
    panes_.call({"add", right.path(), "-weight", 2});
    // Neither side gets narrower than it can be used at, however the divider
    // is dragged or the window resized (while the panes have room for both).
    const auto keep_widths = life_.guarded([this] {
        const std::int64_t width = life_.interp.call({"winfo", "width", panes_.path()}).to_int();
        if (width < kMinimumListWidth + kMinimumEditorWidth) return;
        const std::int64_t divider = panes_.call({"sashpos", 0}).to_int();
        const std::int64_t kept = std::clamp(divider, kMinimumListWidth, width - kMinimumEditorWidth);
        if (kept != divider) panes_.call({"sashpos", 0, kept});
    });
    panes_.bind("<Configure>", keep_widths);
    panes_.bind("<ButtonRelease-1>", keep_widths);
    panes_.bind("<B1-Motion>", keep_widths);
    list_.build();
    editor_.build(dialogs_);
    preview_.build();
}

void PublicCalendarTab::_load_candidates(const EventList& events) {
    list_.load(events, runtimes_, config_);
    preview_._refresh_preview();
    const std::vector<CandidateRow*> visible = list_._visible_rows();
    if (!visible.empty()) select_row(*visible.front());
}

// A row ticked for the first time takes RadioBOSS's colour and description;
// the editor, when it shows the row, keeps what was typed and shows the rest.
void PublicCalendarTab::_first_ticked(CandidateRow& row) {
    const bool current = editor_.current_row() == &row;
    if (current) editor_.apply_editor(false);
    if (take_radioboss_details(row) && current) editor_.show_current_row();
}

void PublicCalendarTab::_editor_applied() {
    list_._apply_filters();
    preview_._refresh_preview();
}

void PublicCalendarTab::apply_theme(const Theme& theme) {
    list_.apply_theme(theme);
    editor_.apply_theme(theme);
}

void PublicCalendarTab::scheduler_file_read(const EventList& events, RunTimeList runtimes) {
    runtimes_ = std::move(runtimes);
    list_.reload(events, runtimes_, config_);
    preview_.set_schedule(events, runtimes_);
}

void PublicCalendarTab::select_row(CandidateRow& row) {
    editor_.select_row(row);
    list_.mark_current(&row);
}

}  // namespace tallomar
