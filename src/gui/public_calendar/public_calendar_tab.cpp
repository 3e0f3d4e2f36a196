/*
 * Assembles the tab from a program list, an editor, a live preview and a publish bar with its
 * station and upload helpers, and passes news between them through callbacks. The constructor
 * loads the selection file, builds the widgets, fills the rows and only then marks the state as
 * saved. Afterwards a stored edit goes from the editor through the list's filters to the preview,
 * while a scheduler file read again refreshes the list before the preview. The rest is layout:
 * resize events keep the divider within limits and move the preview below or beside the editor.
 */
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
// The Live Preview is never shorter than this while the tab is laid out below
// the editor; a tab with less room puts it beside the editor.
constexpr std::int64_t kMinimumPreviewHeight = 200;
constexpr std::int64_t kMinimumPreviewWidth = 260;
// A tab shorter than this leaves out the instruction above the panes.
constexpr std::int64_t kShortTabHeight = 520;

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

// Members are initialised in the order the header declares them, and several rely on it:
// own_settings_ comes before the reference that may bind to it, and own_dialogs_ before dialogs_,
// whose initialiser fills it. The warnings stream and the time zone are read from
// `surroundings.website` before publish_ moves it away. `events` is not moved, because the body
// loads the rows from it after the preview has received it.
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
    // Loaded before the rows are made, since list_.load takes config_. A failure here leaves the
    // constructor before the frames below are made.
    config_.load(*warnings_);
    // The store can outlive the tab's widgets, hence the test for destruction. Only settings that
    // the preview depends on redraw it; saving another export folder, for instance, does not.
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
    // Handed over as pointers after construction, because publish_ is declared, and so
    // constructed, before the station dialog and the uploads.
    publish_.set_uploads(&uploads_);
    publish_.set_station(&station_);
    list_.watch_filters();
    const tk::Widget& instruction = make(child(content_, "instruction"), "ttk::label", {{"-text", kInstruction}});
    instruction.pack({{"-fill", "x"}, {"-padx", 8}, {"-pady", pad(0, 6)}});
    // The instruction wraps at the tab's width.
    instruction.bind("<Configure>", life_.guarded([instruction] {
                         tk::Interpreter& interp = instruction.interpreter();
                         const std::int64_t width = interp.call({"winfo", "width", instruction.path()}).to_int();
                         // Tk reports a width of 1 until the label is laid out. Setting
                         // -wraplength can change the label's height and so raise another
                         // <Configure>; comparing first ends that round.
                         if (width > 1 && instruction.cget("-wraplength").text() != std::to_string(width))
                             instruction.configure({{"-wraplength", width}});
                     }));
    _build_panes();
    list_._bind_mousewheel();
    // The widgets can go before this object does. The flag is set first, so that a settings change
    // arriving afterwards no longer touches the preview.
    content_.bind("<Destroy>", life_.guarded([this] {
                      life_.destroyed = true;
                      uploads_.stop();
                      editor_._cancel_delayed_apply();
                      list_.unbind_mousewheel();
                  }));
    _load_candidates(events);
    // has_unsaved_edits compares with the rows stored here, which are empty until now. It comes
    // after loading, so that the rows as first shown, with one already in the editor, are the
    // baseline.
    publish_.mark_saved();
}

// The body runs before any member is destroyed, so the flag is already down while the parts are
// taken apart.
PublicCalendarTab::~PublicCalendarTab() { *life_.alive = false; }

void PublicCalendarTab::_build_panes() {
    make(panes_, "ttk::panedwindow", {{"-orient", "horizontal"}})
        .pack({{"-fill", "both"}, {"-expand", 1}, {"-padx", 8}, {"-pady", pad(0, 8)}});
    const tk::Widget& programs = make(child(panes_, "programs"), "ttk::frame");
    const tk::Widget& right = make(child(panes_, "right"), "ttk::frame");
    // The weights divide extra width one to two: of 300 additional pixels the list gets 100 and
    // the right side 200.
    panes_.call({"add", programs.path(), "-weight", 1});
    panes_.call({"add", right.path(), "-weight", 2});
    // Neither side gets narrower than it can be used at, however the divider
    // is dragged or the window resized (while the panes have room for both).
    const auto keep_widths = life_.guarded([this] {
        const std::int64_t width = life_.interp.call({"winfo", "width", panes_.path()}).to_int();
        // Below 660 pixels the lower limit of the clamp would exceed the upper one, which
        // std::clamp does not allow.
        if (width < kMinimumListWidth + kMinimumEditorWidth) return;
        const std::int64_t divider = panes_.call({"sashpos", 0}).to_int();
        // With a width of 1000 the divider may stand from 240 to 580, so one dragged to 700
        // returns to 580.
        const std::int64_t kept = std::clamp(divider, kMinimumListWidth, width - kMinimumEditorWidth);
        if (kept != divider) panes_.call({"sashpos", 0, kept});
    });
    panes_.bind("<Configure>", keep_widths);
    panes_.bind("<ButtonRelease-1>", keep_widths);
    panes_.bind("<B1-Motion>", keep_widths);
    list_.build();
    editor_.build(dialogs_);
    preview_.build();
    // Bound after the editor and preview are built, since the handler looks both up by path. The
    // right pane reports divider moves, and the content frame reports the tab height that decides
    // on the instruction.
    right.bind("<Configure>", life_.guarded([this] { _arrange_for_height(); }));
    content_.bind("<Configure>", life_.guarded([this] { _arrange_for_height(); }));
}

// Beside the editor, the preview takes what the editor leaves of the right
// pane's width, and no less than kMinimumPreviewWidth: the divider moves
// left for it as far as the list allows.
void PublicCalendarTab::_share_width_with_editor() {
    tk::Interpreter& interp = life_.interp;
    const tk::Widget right = child(panes_, "right");
    const tk::Widget preview = child(right, "preview");
    const std::int64_t editor = interp.call({"winfo", "reqwidth", child(right, "editor").path()}).to_int();
    const std::int64_t total = interp.call({"winfo", "width", panes_.path()}).to_int();
    const std::int64_t divider = panes_.call({"sashpos", 0}).to_int();
    // For a total of 1000 and an editor asking for 500 this gives 216; a divider at 300 then moves
    // to 240, the list's minimum. A divider already further left stays where it is.
    const std::int64_t wanted = total - editor - kMinimumPreviewWidth - 24;
    if (wanted < divider) {
        const std::int64_t moved = std::max(kMinimumListWidth, wanted);
        if (moved != divider) panes_.call({"sashpos", 0, moved});
    }
    const std::int64_t width = interp.call({"winfo", "width", right.path()}).to_int();
    const std::int64_t height = interp.call({"winfo", "height", right.path()}).to_int();
    // A right pane of 800 with an editor asking for 500 leaves 284; at 700 only 184 would be left,
    // so the minimum of 260 applies.
    const std::int64_t shared = std::max(kMinimumPreviewWidth, width - editor - 16);
    // The frame holds to a set size only while pack propagation is off, which _arrange_for_height
    // arranges. Unchanged values are not written again, which spares needless layout rounds.
    if (interp.call({preview.path(), "cget", "-width"}).to_int() != shared) preview.configure({{"-width", shared}});
    if (interp.call({preview.path(), "cget", "-height"}).to_int() != height - 8)
        preview.configure({{"-height", std::max<std::int64_t>(height - 8, 1)}});
}

void PublicCalendarTab::_arrange_for_height() {
    tk::Interpreter& interp = life_.interp;
    const std::int64_t tab_height = interp.call({"winfo", "height", content_.path()}).to_int();
    const tk::Widget instruction = child(content_, "instruction");
    // A height of 1 means that Tk has not laid the tab out yet, so nothing is decided from it.
    if (tab_height > 1) {
        const bool show = tab_height >= kShortTabHeight;
        if (show != instruction_shown_) {
            if (show) {
                // Without -before, the label would be packed last and end up under the panes.
                instruction.pack({{"-fill", "x"}, {"-padx", 8}, {"-pady", pad(0, 6)}, {"-before", panes_.path()}});
            } else {
                interp.call({"pack", "forget", instruction.path()});
            }
            instruction_shown_ = show;
        }
    }
    const tk::Widget right = child(panes_, "right");
    const std::int64_t height = interp.call({"winfo", "height", right.path()}).to_int();
    if (height <= 1) return;
    // The requested height is what the editor's contents need, whatever height it has been given,
    // so it can be compared in either arrangement.
    const std::int64_t editor = interp.call({"winfo", "reqheight", child(right, "editor").path()}).to_int();
    // Below the editor the preview would have what the editor leaves; a
    // margin keeps the choice from flipping at the boundary.
    const std::int64_t below = height - editor - 8;
    // With an editor asking for 400, the preview goes beside it once the pane is shorter than 608,
    // and returns below only from 632 on.
    const bool beside = preview_beside_ ? below < kMinimumPreviewHeight + 24 : below < kMinimumPreviewHeight;
    const std::string editor_path = child(right, "editor").path();
    const std::string preview_path = child(right, "preview").path();
    // Runs before the early return, because the widths must follow a resize even when the
    // arrangement stays the same.
    if (beside) _share_width_with_editor();
    if (beside == preview_beside_) return;
    preview_beside_ = beside;
    // Propagation off makes the frame keep the size set for it; on, it follows its contents again.
    interp.call({"pack", "propagate", preview_path, beside ? 0 : 1});
    if (beside) {
        // Packed first, the preview keeps its width; the editor takes the rest.
        interp.call({"pack", "configure", preview_path, "-side", "right", "-pady", pad(0, 8), "-before", editor_path});
        interp.call({"pack", "configure", editor_path, "-side", "left", "-fill", "both", "-expand", 1});
    } else {
        // Packed first and without expanding, the editor keeps its requested height. Packing a
        // managed widget again retains options that are not named, so those that differ between
        // the two arrangements are named in both branches.
        interp.call({"pack", "configure", editor_path, "-side", "top", "-fill", "x", "-expand", 0, "-before",
                     preview_path});
        interp.call({"pack", "configure", preview_path, "-side", "top", "-pady", 0});
    }
}

void PublicCalendarTab::_load_candidates(const EventList& events) {
    list_.load(events, runtimes_, config_);
    preview_._refresh_preview();
    const std::vector<CandidateRow*> visible = list_._visible_rows();
    // When the filters leave no row visible, none is selected.
    if (!visible.empty()) select_row(*visible.front());
}

// A row ticked for the first time takes RadioBOSS's colour and description;
// the editor, when it shows the row, keeps what was typed and shows the rest.
void PublicCalendarTab::_first_ticked(CandidateRow& row) {
    const bool current = editor_.current_row() == &row;
    // Stores the typed text in the row before the details are taken, so that showing the row again
    // does not lose it.
    if (current) editor_.apply_editor(false);
    // The details must be taken for every row, so that call stands first; only a change to the row
    // in the editor needs showing.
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

// The selection file is not read again: the list is matched against config_ as held in memory. The
// list reloads first because the preview draws on its rows.
void PublicCalendarTab::scheduler_file_read(const EventList& events, RunTimeList runtimes) {
    runtimes_ = std::move(runtimes);
    list_.reload(events, runtimes_, config_);
    preview_.set_schedule(events, runtimes_);
}

// Clicks in the list and the first load both come through here, which keeps the editor and the
// marked row in step.
void PublicCalendarTab::select_row(CandidateRow& row) {
    editor_.select_row(row);
    list_.mark_current(&row);
}

}  // namespace tallomar
