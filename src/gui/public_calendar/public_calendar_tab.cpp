#include "gui/public_calendar/public_calendar_tab.h"

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <unordered_map>
#include <utility>

#include "util/file_io.h"
#include "util/text.h"

namespace tallomar {
namespace {

using tk::Obj;

constexpr const char* kPreviewBackground = "#111827";
constexpr const char* kEmptyPreviewForeground = "#D1D5DB";
constexpr const char* kEmptyPreviewText = "Select one or more programs\nto display the live preview.";
constexpr const char* kEmptyPreviewName = "empty";
constexpr const char* kFontFamily = "Segoe UI";
// Brightness 140 on the scale of the weighted sum 299 R + 587 G + 114 B.
constexpr long kBrightnessThreshold = 140 * 1000;
constexpr const char* kInstruction =
    "First, tick the box in the Publish column for each program you want to include. Edit its public details, "
    "then click Save Settings. Finally, click Generate Website to create the updated public calendar.";
constexpr const char* kColorDialogTitle = "Choose Public Calendar Color";
constexpr const char* kFolderDialogTitle = "Choose Export Folder";
// The tag of the rows' items on the program list's canvas, and the space
// above and below each row.
constexpr const char* kRowTag = "row";
constexpr std::int64_t kRowSpace = 2;

// Chains of hourly starts that make an event a suggested program: at least 2
// run times, and fewer than 18 (an event started on the full hour around the
// clock is no program; its blocks never reach the page).
constexpr std::size_t kMinChain = 2;
constexpr std::size_t kMaxChain = 17;
// A start joins a chain 50 to 70 minutes after the chain's last start.
constexpr std::int64_t kMinGapSeconds = 50 * 60;
constexpr std::int64_t kMaxGapSeconds = 70 * 60;

Obj font(int size, bool bold = false) {
    return bold ? Obj::list({kFontFamily, size, "bold"}) : Obj::list({kFontFamily, size});
}

// Space before and after, as one pad value.
Obj pad(int before, int after) { return Obj::list({before, after}); }

// How each kind of preview widget is packed.
tk::Options preview_packing(PreviewSlot::Kind kind) {
    switch (kind) {
        case PreviewSlot::Empty: return {{"-fill", "x"}, {"-padx", 20}, {"-pady", 30}};
        case PreviewSlot::Heading: return {{"-fill", "x"}, {"-padx", 12}, {"-pady", pad(12, 6)}};
        case PreviewSlot::Card: break;
    }
    return {{"-fill", "x"}, {"-padx", 12}, {"-pady", 4}};
}

// The handle of the widget `name` inside `parent`; nothing is created.
tk::Widget child(const tk::Widget& parent, std::string_view name) {
    const std::string prefix = parent.path() == "." ? "" : parent.path();
    return tk::Widget(parent.interpreter(), prefix + "." + std::string(name));
}

// Creates the widget a handle names.
tk::Widget make(const tk::Widget& widget, std::string_view type, const tk::Options& options = {}) {
    std::vector<Obj> words{type, widget.path()};
    tk::append_options(words, options);
    widget.interpreter().call(words);
    return widget;
}

void grid(const tk::Widget& widget, const tk::Options& options) {
    std::vector<Obj> words{"grid", widget.path()};
    tk::append_options(words, options);
    widget.interpreter().call(words);
}

// The entry a ticked row stands for: its internal name for an empty public
// name, the default colour for an empty one.
PublicCalendarEntry entry_of(const CandidateRow& row) {
    return {row.event_id, row.public_name.empty() ? row.internal_name : row.public_name, row.description,
            row.color.empty() ? DEFAULT_PUBLIC_COLOR : row.color, true};
}

bool is_hex_digit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hex_value(char32_t c) {
    if (c <= '9') return static_cast<int>(c - '0');
    return static_cast<int>((c | 0x20) - 'a' + 10);
}

// Red, green and blue from characters 2-3, 4-5 and 6-7 of the colour text
// (the first character is not looked at, characters after the seventh are
// ignored); nothing when a piece is missing or not hexadecimal.
std::optional<std::array<int, 3>> read_rgb(std::string_view color) {
    const std::u32string chars = to_code_points(sanitize_utf8(color));
    std::array<int, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t first = 1 + 2 * i;
        if (first >= chars.size()) return std::nullopt;
        const std::size_t last = std::min(first + 2, chars.size());
        int value = 0;
        for (std::size_t k = first; k < last; ++k) {
            if (!is_hex_digit(chars[k])) return std::nullopt;
            value = value * 16 + hex_value(chars[k]);
        }
        rgb[i] = value;
    }
    return rgb;
}

bool is_bright(const std::array<int, 3>& rgb) {
    return 299L * rgb[0] + 587L * rgb[1] + 114L * rgb[2] >= kBrightnessThreshold;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The colour a text paints: itself when it is "#RRGGBB", else the default.
std::string paint_color(std::string_view color) {
    return is_hex_color(color) ? std::string(color) : std::string(DEFAULT_PUBLIC_COLOR);
}

// A path in the platform's own notation (back slashes on Windows).
std::string platform_path(std::string_view path) { return path_text(to_path(path).make_preferred()); }

std::string row_label(const CandidateRow& row) {
    if (row.group_name.empty()) return row.internal_name;
    return row.internal_name + "  [" + row.group_name + "]";
}

std::string row_search_text(const CandidateRow& row) {
    return unicode_lower(row.internal_name + " " + row.group_name + " " + row.public_name);
}

// Whether one chain, when it ends, makes its event a suggested program.
bool chain_qualifies(std::size_t length) { return length >= kMinChain && length <= kMaxChain; }

// Whether the start times of one event on one day, sorted, hold a qualifying chain.
bool has_hourly_chain(std::span<const DateTime> starts) {
    std::size_t length = 0;
    DateTime last;
    for (const DateTime& start : starts) {
        if (start.minute() != 0) {
            if (chain_qualifies(length)) return true;
            length = 0;
            continue;
        }
        const std::int64_t gap = start.seconds_since(last);
        if (length > 0 && gap >= kMinGapSeconds && gap <= kMaxGapSeconds) {
            ++length;
        } else {
            if (chain_qualifies(length)) return true;
            length = 1;
        }
        last = start;
    }
    return chain_qualifies(length);
}

}  // namespace

bool is_hex_color(std::string_view color) {
    return color.size() == 7 && color[0] == '#' &&
           std::all_of(color.begin() + 1, color.end(), [](char c) { return is_hex_digit(static_cast<unsigned char>(c)); });
}

std::string _contrast_color(std::string_view color) {
    const auto rgb = read_rgb(color);
    return rgb && is_bright(*rgb) ? "#000000" : "#FFFFFF";
}

std::set<std::string> _detect_program_candidates(const RunTimeList& runtimes, const PublicCalendarConfig& config) {
    // Starts by event id (the ids live in the events, which outlive this call).
    std::unordered_map<std::string_view, std::vector<DateTime>> starts_by_id;
    for (const RunTimePtr& rt : runtimes) {
        if (!rt->event || rt->event->id.empty()) continue;
        starts_by_id[rt->event->id].push_back(rt->start);
    }
    std::set<std::string> suggested;
    for (auto& [id, starts] : starts_by_id) {
        std::sort(starts.begin(), starts.end());
        // Each calendar date on its own: runs of equal dates in start order.
        for (auto first = starts.begin(); first != starts.end();) {
            const DateTime date = first->date();
            auto last = first;
            while (last != starts.end() && last->date() == date) ++last;
            if (has_hourly_chain({first, last})) {
                suggested.emplace(id);
                break;
            }
            first = last;
        }
    }
    const std::set<std::string> selected = config.selected_ids();
    suggested.insert(selected.begin(), selected.end());
    return suggested;
}

PublicCalendarTab::PublicCalendarTab(const tk::Widget& parent, EventList events, RunTimeList runtimes,
                                     std::string config_filename, Settings* settings,
                                     PublicTabSurroundings surroundings)
    : interp_(parent.interpreter()),
      parent_(parent),
      events_(std::move(events)),
      runtimes_(std::move(runtimes)),
      own_settings_(settings ? nullptr : std::make_unique<Settings>(load_settings())),
      settings_(settings ? settings : own_settings_.get()),
      website_(std::move(surroundings.website)),
      config_(std::move(config_filename)),
      search_var_(interp_),
      view_var_(interp_, VIEW_SUGGESTED),
      editor_name_var_(interp_),
      editor_color_var_(interp_, DEFAULT_PUBLIC_COLOR),
      content_(child(parent, "content")),
      toolbar_(child(content_, "toolbar")),
      panes_(child(content_, "panes")),
      canvas_(child(parent, "content.panes.programs.body.canvas")),
      editor_name_entry_(child(parent, "content.panes.right.editor.name")),
      description_text_(child(parent, "content.panes.right.editor.description")),
      editor_color_button_(child(parent, "content.panes.right.editor.color_frame.color")),
      preview_canvas_(child(parent, "content.panes.right.preview.inner.canvas")),
      preview_frame_(child(preview_canvas_, "frame")) {
    if (surroundings.dialogs) {
        dialogs_ = surroundings.dialogs;
    } else {
        own_dialogs_ = std::make_unique<tk::TkDialogs>(interp_, interp_.call({"winfo", "toplevel", parent.path()}).text());
        dialogs_ = own_dialogs_.get();
    }
    config_.load();
    suggested_ids_ = _detect_program_candidates(runtimes_, config_);

    make(content_, "ttk::frame").pack({{"-fill", "both"}, {"-expand", 1}});
    _build_toolbar();
    make(child(content_, "instruction"), "ttk::label", {{"-text", kInstruction}})
        .pack({{"-fill", "x"}, {"-padx", 8}, {"-pady", pad(0, 6)}});
    _build_panes();
    _bind_mousewheel();
    content_.bind("<Destroy>", guarded([this] {
                      destroyed_ = true;
                      _cancel_delayed_apply();
                  }));
    _load_candidates();
}

PublicCalendarTab::~PublicCalendarTab() {
    *alive_ = false;
    _cancel_delayed_apply();
}

tk::Callback PublicCalendarTab::guarded(tk::Callback callback) const {
    return [alive = alive_, callback = std::move(callback)] {
        if (*alive) callback();
    };
}

std::string PublicCalendarTab::_command(tk::Callback callback) { return interp_.create_command(guarded(std::move(callback))); }

void PublicCalendarTab::_build_toolbar() {
    make(toolbar_, "ttk::frame").pack({{"-fill", "x"}, {"-padx", 8}, {"-pady", 8}});
    const auto left = [&](const char* name, const char* type, const tk::Options& options, Obj padx) {
        make(child(toolbar_, name), type, options).pack({{"-side", "left"}, {"-padx", std::move(padx)}});
    };
    left("search_label", "ttk::label", {{"-text", "Search:"}}, pad(0, 5));
    left("search", "ttk::entry", {{"-width", 26}, {"-textvariable", search_var_.name()}}, pad(0, 12));
    left("view_label", "ttk::label", {{"-text", "View:"}}, pad(0, 5));
    left("view", "ttk::combobox",
         {{"-width", 20},
          {"-state", "readonly"},
          {"-textvariable", view_var_.name()},
          {"-values", Obj::list({VIEW_SUGGESTED, VIEW_SELECTED, VIEW_ALL})}},
         pad(0, 12));
    left("select_visible", "ttk::button", {{"-text", "Select Visible"}, {"-command", _command([this] { select_all(); })}},
         2);
    left("clear_visible", "ttk::button", {{"-text", "Clear Visible"}, {"-command", _command([this] { clear_all(); })}},
         2);
    const auto right = [&](const char* name, const char* text, tk::Callback command) {
        make(child(toolbar_, name), "ttk::button", {{"-text", text}, {"-command", _command(std::move(command))}})
            .pack({{"-side", "right"}, {"-padx", 2}});
    };
    right("generate", "Generate Website", [this] { publish_website(); });
    right("open_folder", "Open Export Folder", [this] { open_export_folder(); });
    right("choose_folder", "Choose Export Folder", [this] { choose_export_folder(); });
    right("save", "Save Settings", [this] { save(); });

    search_var_.trace_write(guarded([this] { _apply_filters(); }));
    child(toolbar_, "view").bind("<<ComboboxSelected>>", guarded([this] { _apply_filters(); }));
}

void PublicCalendarTab::_build_panes() {
    make(panes_, "ttk::panedwindow", {{"-orient", "horizontal"}})
        .pack({{"-fill", "both"}, {"-expand", 1}, {"-padx", 8}, {"-pady", pad(0, 8)}});
    const tk::Widget& programs = make(child(panes_, "programs"), "ttk::frame");
    const tk::Widget& right = make(child(panes_, "right"), "ttk::frame");
    panes_.call({"add", programs.path(), "-weight", 1});
    panes_.call({"add", right.path(), "-weight", 2});
    _build_program_list(programs);
    _build_editor(right);
    _build_preview(right);
}

// A canvas filling `body` from the left, with a vertical scroll bar at its right.
void PublicCalendarTab::_build_scrolled_canvas(const tk::Widget& body, const tk::Widget& canvas,
                                               tk::Options options) {
    const tk::Widget scrollbar = child(body, "scrollbar");
    options.push_back({"-highlightthickness", 0});
    options.push_back({"-yscrollcommand", Obj::list({scrollbar.path(), "set"})});
    make(canvas, "canvas", options).pack({{"-side", "left"}, {"-fill", "both"}, {"-expand", 1}});
    make(scrollbar, "ttk::scrollbar", {{"-orient", "vertical"}, {"-command", Obj::list({canvas.path(), "yview"})}})
        .pack({{"-side", "right"}, {"-fill", "y"}});
}

void PublicCalendarTab::_build_program_list(const tk::Widget& pane) {
    const tk::Widget& header = make(child(pane, "header"), "ttk::frame");
    header.pack({{"-fill", "x"}, {"-pady", pad(0, 4)}});
    make(child(header, "publish"), "ttk::label", {{"-text", "Publish"}, {"-width", 9}}).pack({{"-side", "left"}});
    make(child(header, "event"), "ttk::label", {{"-text", "RadioBOSS Event"}}).pack({{"-side", "left"}});
    const tk::Widget& body = make(child(pane, "body"), "ttk::frame");
    body.pack({{"-fill", "both"}, {"-expand", 1}});
    _build_scrolled_canvas(body, canvas_, {});

    select_row_command_ = interp_.create_command_with_args([alive = alive_, this](const std::vector<Obj>& args) {
        if (*alive && !args.empty()) select_row(*rows_.at(static_cast<std::size_t>(args[0].to_int())));
        return Obj();
    });
    row_checked_command_ = _command([this] { _row_selection_changed(); });
    canvas_.bind("<Map>", guarded([this] { _open_list(); }));
}

void PublicCalendarTab::show_scheduler_changed() {
    const tk::Widget programs = child(panes_, "programs");
    const tk::Widget notice = child(programs, "changed");
    if (interp_.call({"winfo", "exists", notice.path()}).to_bool()) return;
    make(notice, "ttk::label", {{"-text", "The scheduler file has changed; restart to list new events here."}})
        .pack({{"-fill", "x"}, {"-pady", pad(0, 4)}, {"-before", child(programs, "header").path()}});
}

void PublicCalendarTab::_build_editor(const tk::Widget& pane) {
    const tk::Widget& editor = make(child(pane, "editor"), "ttk::labelframe", {{"-text", "Public Program Editor"}});
    editor.pack({{"-fill", "x"}, {"-padx", pad(8, 0)}, {"-pady", pad(0, 8)}});
    interp_.call({"grid", "columnconfigure", editor.path(), 1, "-weight", 1});

    const auto label = [&](const char* name, const char* text, int row, const char* sticky, int pady) {
        grid(make(child(editor, name), "ttk::label", {{"-text", text}}),
             {{"-row", row}, {"-column", 0}, {"-sticky", sticky}, {"-padx", 8}, {"-pady", pady}});
    };
    label("name_label", "Public Name:", 0, "w", 6);
    make(editor_name_entry_, "ttk::entry", {{"-textvariable", editor_name_var_.name()}});
    grid(editor_name_entry_, {{"-row", 0}, {"-column", 1}, {"-sticky", "ew"}, {"-padx", 8}, {"-pady", 6}});
    label("description_label", "Description:", 1, "nw", 6);
    make(description_text_, "text", {{"-height", 4}, {"-wrap", "word"}});
    grid(description_text_, {{"-row", 1}, {"-column", 1}, {"-sticky", "ew"}, {"-padx", 8}, {"-pady", 6}});
    label("color_label", "Color:", 2, "w", 8);
    const tk::Widget& color_frame = make(child(editor, "color_frame"), "ttk::frame");
    grid(color_frame, {{"-row", 2}, {"-column", 1}, {"-sticky", "w"}, {"-padx", 8}, {"-pady", 8}});
    make(editor_color_button_, "button",
         {{"-text", DEFAULT_PUBLIC_COLOR},
          {"-width", 12},
          {"-relief", "groove"},
          {"-command", _command([this] { choose_editor_color(); })}})
        .pack({{"-side", "left"}});
    make(child(color_frame, "apply"), "ttk::button", {{"-text", "Apply"}, {"-command", _command([this] { apply_editor(); })}})
        .pack({{"-side", "left"}, {"-padx", 8}});

    editor_name_var_.trace_write(guarded([this] { _editor_changed(); }));
    _set_editor_state(false);
}

void PublicCalendarTab::_build_preview(const tk::Widget& pane) {
    const tk::Widget& preview = make(child(pane, "preview"), "ttk::labelframe", {{"-text", "Live Preview"}});
    preview.pack({{"-fill", "both"}, {"-expand", 1}, {"-padx", pad(8, 0)}});
    const tk::Widget& inner = make(child(preview, "inner"), "ttk::frame");
    inner.pack({{"-fill", "both"}, {"-expand", 1}, {"-padx", 8}, {"-pady", 8}});
    _build_scrolled_canvas(inner, preview_canvas_, {{"-background", kPreviewBackground}});
    // The cards' frame at the canvas's top left: the scroll region follows its
    // size, and it takes the canvas's width.
    make(preview_frame_, "frame", {{"-background", kPreviewBackground}});
    const tk::Widget canvas = preview_canvas_;
    const Obj item = canvas.call({"create", "window", 0, 0, "-anchor", "nw", "-window", preview_frame_.path()});
    preview_frame_.bind("<Configure>",
                        guarded([canvas] { canvas.configure({{"-scrollregion", canvas.call({"bbox", "all"})}}); }));
    canvas.bind(
        "<Configure>",
        [alive = alive_, canvas, item](const std::vector<Obj>& args) {
            if (*alive && !args.empty()) canvas.call({"itemconfigure", item, "-width", args[0]});
            return Obj();
        },
        {"%w"});
}

// The wheel scrolls the program list wherever the pointer is while the list
// is on show: <MouseWheel> where the system reports a delta, buttons 4 and 5
// (one notch up, one down) on X11.
void PublicCalendarTab::_bind_mousewheel() {
    const std::string command = interp_.create_command_with_args([alive = alive_, this](const std::vector<Obj>& args) {
        if (!*alive || args.empty()) return Obj();
        if (const auto delta = parse_whole_number(args[0].text())) _on_mousewheel(*delta);
        return Obj();
    });
    interp_.call({"bind", "all", "<MouseWheel>", Obj::list({command, "%D"})});
    interp_.call({"bind", "all", "<Button-4>", Obj::list({command, 120})});
    interp_.call({"bind", "all", "<Button-5>", Obj::list({command, -120})});
}

void PublicCalendarTab::_on_mousewheel(std::int64_t delta) {
    if (destroyed_ || !interp_.call({"winfo", "ismapped", canvas_.path()}).to_bool()) return;
    const std::int64_t units = -(delta / 120);
    if (units != 0) canvas_.call({"yview", "scroll", units, "units"});
}

void PublicCalendarTab::apply_theme(const Theme& theme) {
    canvas_.configure({{"-background", theme.background}});
    description_text_.configure({{"-background", theme.input},
                                 {"-foreground", theme.text},
                                 {"-insertbackground", theme.text},
                                 {"-selectbackground", theme.selection},
                                 {"-selectforeground", theme.text},
                                 {"-highlightbackground", theme.border},
                                 {"-highlightcolor", theme.accent}});
}

// ---- Rows, filters and the editor

void PublicCalendarTab::_load_candidates() {
    for (const auto& row : rows_)
        if (row->built) row->frame.destroy();
    canvas_.call({"delete", kRowTag});
    current_row_ = nullptr;
    rows_.clear();
    const std::vector<EventCandidate> candidates = config_.build_event_candidates(events_);
    rows_.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) _build_row(candidates[i], static_cast<int>(i));
    _apply_filters();
    _refresh_preview();
    const std::vector<CandidateRow*> visible = _visible_rows();
    if (!visible.empty()) select_row(*visible.front());
}

void PublicCalendarTab::_build_row(const EventCandidate& candidate, int index) {
    const tk::Widget frame = child(canvas_, "row" + std::to_string(index));
    auto row = std::make_unique<CandidateRow>(CandidateRow{frame, candidate.event_id, candidate.internal_name,
                                                           candidate.group_name, tk::BooleanVar(interp_, candidate.selected),
                                                           candidate.public_name, candidate.description, candidate.color,
                                                           child(frame, "button"), Obj(), -1, -1, 0, ""});
    row->search_text = row_search_text(*row);
    rows_.push_back(std::move(row));
}

// The row's widgets and its canvas item, hidden until placed.  A themed
// widget makes its window on the display at once, a round trip per few
// widgets, so rows get theirs only when first shown in the opened list.
void PublicCalendarTab::_build_row_widgets(CandidateRow& row, std::size_t index) {
    make(row.frame, "ttk::frame");
    const tk::Widget check = child(row.frame, "check");
    make(check, "ttk::checkbutton", {{"-variable", row.selected_var.name()}, {"-command", row_checked_command_}});
    make(row.button, "ttk::button",
         {{"-text", row_label(row)}, {"-command", Obj::list({select_row_command_, static_cast<std::int64_t>(index)})}});
    interp_.call({"grid", "columnconfigure", row.frame.path(), 1, "-weight", 1});
    grid(check, {{"-row", 0}, {"-column", 0}, {"-sticky", "w"}, {"-padx", pad(0, 8)}});
    grid(row.button, {{"-row", 0}, {"-column", 1}, {"-sticky", "ew"}});
    row.item = canvas_.call({"create", "window", 0, 0, "-anchor", "nw", "-window", row.frame.path(), "-state", "hidden",
                             "-tags", kRowTag});
    row.built = true;
}

// The first time the list is on screen, the rows on show get their widgets.
void PublicCalendarTab::_open_list() {
    if (list_opened_ || destroyed_) return;
    list_opened_ = true;
    _show_rows();
}

// Which rows show, and in which places; where the list has been opened, the
// canvas follows.
void PublicCalendarTab::_apply_filters() {
    const std::string search = unicode_lower(trim(search_var_.get()));
    const std::string view = view_var_.get();
    std::int64_t place = 0;
    for (const auto& row : rows_) {
        bool shown = search.empty() || row->search_text.find(search) != std::string::npos;
        if (shown) {
            if (view == VIEW_SUGGESTED) shown = suggested_ids_.count(row->event_id) > 0;
            else if (view == VIEW_SELECTED) shown = row->selected_var.get();
            else shown = view == VIEW_ALL;
        }
        row->list_place = shown ? place++ : -1;
    }
    if (list_opened_) _show_rows();
}

// Builds the widgets of rows on show that have none yet, then brings the
// canvas to the rows' places: rows on show stand one below the other, in row
// order, all as wide as the widest of them; the others are hidden.  Only
// rows whose place changes are touched, so a keystroke in the search field
// costs a toolkit call or two per row that moves, none per row that stays.
void PublicCalendarTab::_show_rows() {
    std::vector<CandidateRow*> fresh;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        CandidateRow& row = *rows_[i];
        if (row.list_place < 0 || row.built) continue;
        _build_row_widgets(row, i);
        fresh.push_back(&row);
    }
    if (!fresh.empty()) {
        interp_.call({"update", "idletasks"});
        if (row_pitch_ == 0)
            row_pitch_ = interp_.call({"winfo", "reqheight", fresh.front()->frame.path()}).to_int() + 2 * kRowSpace;
        for (CandidateRow* row : fresh) row->width = interp_.call({"winfo", "reqwidth", row->frame.path()}).to_int();
        row_width_ = -1;  // the new items take the common width too
    }
    std::int64_t shown = 0;
    std::int64_t width = 0;
    for (const auto& row : rows_) {
        if (!row->built) continue;
        if (row->list_place >= 0) {
            if (row->item_place != row->list_place)
                canvas_.call({"coords", row->item, 0, row->list_place * row_pitch_ + kRowSpace});
            if (row->item_place < 0) canvas_.call({"itemconfigure", row->item, "-state", "normal"});
            width = std::max(width, row->width);
            ++shown;
        } else if (row->item_place >= 0) {
            canvas_.call({"itemconfigure", row->item, "-state", "hidden"});
        }
        row->item_place = row->list_place;
    }
    if (width != row_width_) canvas_.call({"itemconfigure", kRowTag, "-width", width});
    row_width_ = width;
    canvas_.configure({{"-scrollregion", Obj::list({0, 0, width, shown * row_pitch_})}});
}

void PublicCalendarTab::_row_selection_changed() {
    _apply_filters();
    _refresh_preview();
}

std::vector<CandidateRow*> PublicCalendarTab::_visible_rows() {
    std::vector<CandidateRow*> visible;
    for (const auto& row : rows_)
        if (row->list_place >= 0) visible.push_back(row.get());
    return visible;
}

void PublicCalendarTab::select_all() {
    for (CandidateRow* row : _visible_rows()) row->selected_var.set(true);
    _refresh_preview();
}

void PublicCalendarTab::clear_all() {
    for (CandidateRow* row : _visible_rows()) row->selected_var.set(false);
    _apply_filters();
    _refresh_preview();
}

void PublicCalendarTab::_set_editor_state(bool enabled) {
    const char* state = enabled ? "normal" : "disabled";
    for (const tk::Widget* widget : {&editor_name_entry_, &description_text_, &editor_color_button_})
        widget->configure({{"-state", state}});
}

void PublicCalendarTab::select_row(CandidateRow& row) {
    apply_editor(false);
    current_row_ = &row;
    _set_editor_state(true);
    editor_name_var_.set(row.public_name);
    description_text_.call({"delete", "1.0", "end"});
    description_text_.call({"insert", "1.0", row.description});
    editor_color_var_.set(row.color);
    editor_color_button_.configure({{"-text", row.color}});
    _apply_button_color(editor_color_button_, row.color);
}

void PublicCalendarTab::apply_editor(bool refresh) {
    if (!current_row_ || destroyed_) return;
    CandidateRow& row = *current_row_;
    const std::string name = trim(editor_name_var_.get());
    row.public_name = name.empty() ? row.internal_name : name;
    row.search_text = row_search_text(row);
    row.description = trim(description_text_.call({"get", "1.0", "end-1c"}).text());
    const std::string color = trim(editor_color_var_.get());
    row.color = color.empty() ? DEFAULT_PUBLIC_COLOR : color;
    if (refresh) {
        _apply_filters();
        _refresh_preview();
    }
}

void PublicCalendarTab::_editor_changed() {
    if (!current_row_) return;
    _cancel_delayed_apply();
    _preview_after_id = interp_.after(PREVIEW_DELAY_MS, guarded([this] {
                                          _preview_after_id.reset();
                                          apply_editor(true);
                                      }));
}

void PublicCalendarTab::_cancel_delayed_apply() {
    if (_preview_after_id) interp_.after_cancel(*_preview_after_id);
    _preview_after_id.reset();
}

// ---- Preview

PublicCalendarConfig PublicCalendarTab::_build_temporary_config() const {
    PublicCalendarConfig temporary(config_.filename);
    for (const auto& row : rows_) {
        if (!row->selected_var.get()) continue;
        temporary.set_entry(entry_of(*row));
    }
    return temporary;
}

// Widgets of earlier previews are used again: a card stays with its block
// (the same event starting at the same time) and is changed only where what
// it shows has changed, so a tick or an edit creates or touches only the
// cards of that program.
void PublicCalendarTab::_refresh_preview() {
    const std::vector<PublicProgramBlock> blocks = engine_.detect(runtimes_, _build_temporary_config());
    std::vector<PreviewSlot> order;
    std::map<std::string, PreviewCard> kept;
    if (blocks.empty()) order.push_back({_preview_label(kEmptyPreviewName), PreviewSlot::Empty});
    std::array<std::vector<const PublicProgramBlock*>, 7> by_day;
    for (const PublicProgramBlock& block : blocks) by_day[static_cast<std::size_t>(block.start.weekday())].push_back(&block);
    for (int day = 0; day < 7; ++day) {
        if (by_day[static_cast<std::size_t>(day)].empty()) continue;
        order.push_back({_preview_label("day" + std::to_string(day)), PreviewSlot::Heading});
        for (const PublicProgramBlock* block : by_day[static_cast<std::size_t>(day)]) {
            std::string key = block->event_id + '\x1f' + block->start.iso();
            while (kept.count(key)) key += '+';
            const auto found = preview_cards_.find(key);
            const bool reused = found != preview_cards_.end();
            PreviewCard card = reused ? std::move(found->second) : _create_preview_card(*block);
            if (reused) {
                preview_cards_.erase(found);
                _fill_preview_card(card, *block);
            }
            order.push_back({card.frame.path(), PreviewSlot::Card});
            kept.emplace(std::move(key), std::move(card));
        }
    }
    std::vector<Obj> unused{"destroy"};
    for (const auto& [key, card] : preview_cards_) unused.emplace_back(card.frame.path());
    if (unused.size() > 1) interp_.call(unused);
    preview_cards_ = std::move(kept);
    _pack_preview(order);
}

// The day heading or the empty-preview text of this name, created at its first use.
std::string PublicCalendarTab::_preview_label(const std::string& name) {
    const tk::Widget label = child(preview_frame_, name);
    if (interp_.call({"winfo", "exists", label.path()}).to_bool()) return label.path();
    if (name == kEmptyPreviewName) {
        make(label, "label",
             {{"-text", kEmptyPreviewText},
              {"-background", kPreviewBackground},
              {"-foreground", kEmptyPreviewForeground},
              {"-font", font(12)},
              {"-justify", "center"}});
    } else {
        make(label, "label",
             {{"-text", english_day_name(std::stoi(name.substr(3)))},
              {"-background", kPreviewBackground},
              {"-foreground", "white"},
              {"-font", font(15, true)},
              {"-anchor", "w"}});
    }
    return label.path();
}

// Packs the preview's widgets in this order.  When the widgets that stay keep
// their order (a program ticked or unticked), only the widgets that go are
// taken out and those that come are packed into their places; otherwise all
// are packed anew, one call for each run of widgets packed alike.
void PublicCalendarTab::_pack_preview(const std::vector<PreviewSlot>& order) {
    std::set<std::string> wanted;
    for (const PreviewSlot& slot : order) wanted.insert(slot.path);
    std::set<std::string> packed;
    std::vector<Obj> forget{"pack", "forget"};
    std::vector<std::string> staying;
    for (const PreviewSlot& slot : preview_order_) {
        packed.insert(slot.path);
        if (wanted.count(slot.path)) staying.push_back(slot.path);
        else forget.emplace_back(slot.path);
    }
    std::vector<std::string> staying_in_new_order;
    for (const PreviewSlot& slot : order)
        if (packed.count(slot.path)) staying_in_new_order.push_back(slot.path);
    const bool keeps_order = staying == staying_in_new_order;
    if (!keeps_order) {
        forget.resize(2);
        for (const PreviewSlot& slot : preview_order_) forget.emplace_back(slot.path);
    }
    if (forget.size() > 2) interp_.call(forget);

    for (std::size_t first = 0; first < order.size();) {
        if (keeps_order && packed.count(order[first].path)) {
            ++first;
            continue;
        }
        std::size_t last = first + 1;
        while (last < order.size() && order[last].kind == order[first].kind &&
               !(keeps_order && packed.count(order[last].path)))
            ++last;
        std::vector<Obj> words{"pack"};
        for (std::size_t i = first; i < last; ++i) words.emplace_back(order[i].path);
        tk::append_options(words, preview_packing(order[first].kind));
        if (keeps_order && first > 0) {
            tk::append_options(words, {{"-after", order[first - 1].path}});
        } else if (keeps_order && !staying.empty()) {
            tk::append_options(words, {{"-before", staying.front()}});  // ahead of all that stay
        }
        interp_.call(words);
        first = last;
    }
    preview_order_ = order;
}

PreviewCard PublicCalendarTab::_create_preview_card(const PublicProgramBlock& block) {
    const tk::Widget card = child(preview_frame_, "card" + std::to_string(preview_items_++));
    make(card, "frame", {{"-relief", "solid"}, {"-borderwidth", 1}});
    PreviewCard created{card};
    _fill_preview_card(created, block);
    return created;
}

// Shows the block on the card: the card colour as background of the card and
// its lines, the contrast colour as their text colour; the description when
// there is one, else a strip in the card colour.  Lines are made at their
// first use.
void PublicCalendarTab::_fill_preview_card(PreviewCard& card, const PublicProgramBlock& block) {
    const std::string color = block.color.empty() ? DEFAULT_PUBLIC_COLOR : block.color;
    const std::string background = paint_color(color);
    const std::string foreground = _contrast_color(color);
    const std::string time = block.start.hh_mm() + " \u2013 " + block.end.hh_mm();
    std::string shown = background;
    for (const std::string* part : {&foreground, &time, &block.public_name, &block.description}) shown += '\x1f' + *part;
    if (shown == card.shown) return;
    const bool fresh = card.shown.empty();
    card.shown = std::move(shown);

    const tk::Widget& frame = card.frame;
    frame.configure({{"-background", background}});
    // A line of text: made, with its look, and packed the first time; else given the new text and colours.
    const auto line = [&](const char* name, const std::string& text, bool made, const tk::Options& look, Obj pady) {
        const tk::Widget label = child(frame, name);
        tk::Options options{{"-text", text}, {"-background", background}, {"-foreground", foreground}};
        if (made) return label.configure(options);
        options.insert(options.end(), look.begin(), look.end());
        make(label, "label", options).pack({{"-fill", "x"}, {"-padx", 10}, {"-pady", std::move(pady)}});
    };
    line("time", time, !fresh, {{"-font", font(9)}, {"-anchor", "w"}}, pad(8, 2));
    line("name", block.public_name, !fresh, {{"-font", font(12, true)}, {"-anchor", "w"}}, pad(0, 2));

    const tk::Widget description = child(frame, "description");
    const tk::Widget strip = child(frame, "strip");
    const bool described = !block.description.empty();
    if (described && card.shows_description) {
        description.configure({{"-text", block.description}, {"-background", background}, {"-foreground", foreground}});
        return;
    }
    if (!described && card.shows_strip) {
        strip.configure({{"-background", background}});
        return;
    }
    if (card.shows_description) description.destroy();
    if (card.shows_strip) strip.destroy();
    card.shows_description = described;
    card.shows_strip = !described;
    if (described) {
        line("description", block.description, false,
             {{"-font", font(9)}, {"-anchor", "w"}, {"-justify", "left"}, {"-wraplength", 500}}, pad(0, 8));
    } else {
        make(strip, "frame", {{"-height", 6}, {"-background", background}}).pack({{"-fill", "x"}});
    }
}

void PublicCalendarTab::_apply_button_color(const tk::Widget& button, std::string_view color) {
    const std::string upper = ascii_upper(color);
    const auto rgb = read_rgb(upper);
    if (!rgb) {
        button.configure({{"-background", DEFAULT_PUBLIC_COLOR}, {"-foreground", "white"}});
        return;
    }
    const char* text = is_bright(*rgb) ? "black" : "white";
    const std::string background = paint_color(upper);
    button.configure({{"-background", background},
                      {"-activebackground", background},
                      {"-foreground", text},
                      {"-activeforeground", text}});
}

void PublicCalendarTab::choose_editor_color() {
    const std::optional<std::string> chosen = dialogs_->choose_color(editor_color_var_.get(), kColorDialogTitle);
    if (!chosen) return;
    const std::string color = ascii_upper(*chosen);
    editor_color_var_.set(color);
    editor_color_button_.configure({{"-text", color}});
    _apply_button_color(editor_color_button_, color);
    apply_editor(true);
}

// ---- Saving, the export folder and publishing

void PublicCalendarTab::save() {
    apply_editor(false);
    _save_configuration(true);
}

bool PublicCalendarTab::_save_configuration(bool show_message) {
    config_.entries.clear();
    std::size_t count = 0;
    for (const auto& row : rows_) {
        if (!row->selected_var.get()) continue;
        config_.set_entry(entry_of(*row));
        ++count;
    }
    try {
        config_.save();
    } catch (const std::exception& error) {
        dialogs_->show_error("Public Calendar", std::string("Could not save configuration:\n\n") + error.what());
        return false;
    }
    if (show_message)
        dialogs_->show_info("Public Calendar", "Configuration saved.\n\nSelected programs: " + std::to_string(count) +
                                                   "\nFile: " + config_.filename);
    return true;
}

std::string PublicCalendarTab::_export_directory() const {
    return export_folder(*settings_);
}

void PublicCalendarTab::choose_export_folder() {
    const std::optional<std::string> chosen = dialogs_->choose_folder(_export_directory(), kFolderDialogTitle);
    if (!chosen) return;
    settings_->export_directory = *chosen;
    try {
        save_settings(*settings_);
    } catch (const std::exception& error) {
        dialogs_->show_error("Export Folder", "The export folder could not be saved.\n\nFolder:\n" +
                                                  platform_path(*chosen) + "\n\n" + error.what());
        return;
    }
    dialogs_->show_info("Export Folder", "The export folder was saved.\n\nFolder:\n" + platform_path(*chosen));
}

void PublicCalendarTab::open_export_folder() {
    const std::string folder = _export_directory();
    try {
        create_folder(folder);
        website_.opener->open(folder);
    } catch (const std::exception& error) {
        dialogs_->show_error("Open Export Folder",
                             "The export folder could not be opened.\n\nFolder:\n" + folder + "\n\n" + error.what());
    }
}

void PublicCalendarTab::publish_website() {
    apply_editor(false);
    if (!_save_configuration(false)) return;
    std::string path;
    try {
        const PublicCalendarWebsiteGenerator generator(DEFAULT_STATION_NAME, DEFAULT_STATION_TAGLINE, config_.filename,
                                                       DEFAULT_STATION_TIMEZONE, website_);
        path = generator.generate(true, _export_directory());
    } catch (const std::exception& error) {
        dialogs_->show_error("Generate Website", std::string("The website could not be generated.\n\n") + error.what());
        return;
    }
    dialogs_->show_info("Generate Website", "The public calendar website was generated.\n\nFile:\n" + path +
                                                "\n\nUse 'Open Export Folder' to open its location.");
}

}  // namespace tallomar
