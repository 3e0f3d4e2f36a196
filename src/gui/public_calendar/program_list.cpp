#include "gui/public_calendar/program_list.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "gui/tk/text_fit.h"
#include "public/program_suggestions.h"
#include "source/event_colors.h"
#include "util/text.h"

namespace tallomar {
namespace {

using namespace public_tab;
using tk::Obj;

// The tag of the rows' items on the program list's canvas, and the space
// above and below each row.
constexpr const char* kRowTag = "row";
constexpr std::int64_t kRowSpace = 2;
// The widest label of an event button, in pixels.  Every row is as wide as
// the widest, and labels stand in the middle of their buttons, so a wider
// label would push the others out of a list of the usual width.
constexpr int kMaxRowLabelWidth = 400;
// Rows get their widgets only once their place is in view, or this many
// places above or below it; before a row's height is known, the first
// kFirstRows places get theirs.
constexpr std::int64_t kRowsAroundView = 20;
constexpr std::int64_t kFirstRows = 40;
// The style of the event button of the row in the editor.
constexpr const char* kCurrentRowStyle = "Current.TButton";

constexpr const char* kDisabledMark = "  (disabled in RadioBOSS)";
constexpr const char* kGoneMark = "  (no longer in the scheduler file)";

std::string row_label(const CandidateRow& row) {
    const std::string mark = !row.in_scheduler_file ? kGoneMark : row.event_enabled ? "" : kDisabledMark;
    if (row.group_name.empty()) return row.internal_name + mark;
    return row.internal_name + "  [" + row.group_name + "]" + mark;
}

// What RadioBOSS says of the row's event: whether it runs, its colour and
// its description.
void take_event_details(CandidateRow& row, const Event* event) {
    if (!event) return;
    row.event_enabled = event->enabled;
    row.radioboss_color = trim(event->back_color).empty() ? "" : radioboss_color_to_hex(event->back_color, "");
    row.radioboss_description = event->description;
}

// The first event of each id, as the candidates are made.
std::unordered_map<std::string, const Event*> first_events(const EventList& events) {
    std::unordered_map<std::string, const Event*> event_of;
    for (const EventPtr& event : events)
        if (event) event_of.try_emplace(event->id, event.get());
    return event_of;
}

// The font of the themed buttons.
tk::Obj button_font(tk::Interpreter& interp) {
    const tk::Obj font = interp.call({"ttk::style", "lookup", "TButton", "-font"});
    return font.text().empty() ? tk::Obj("TkDefaultFont") : font;
}

}  // namespace

void CandidateRow::set_public_name(std::string name) {
    public_name = std::move(name);
    search_text = unicode_lower(internal_name + " " + group_name + " " + public_name);
}

SelectionRow selection_row(const CandidateRow& row) {
    return {row.event_id,  row.internal_name, row.selected_var.get(), row.public_name,
            row.description, row.color,         row.length,           row.card};
}

PublicCalendarEntry entry_of(const CandidateRow& row) { return ticked_entry(selection_row(row)); }

bool take_radioboss_details(CandidateRow& row) {
    bool changed = false;
    if (row.color == DEFAULT_PUBLIC_COLOR && !row.radioboss_color.empty() && row.radioboss_color != row.color) {
        row.color = row.radioboss_color;
        changed = true;
    }
    if (row.description.empty()) {
        row.description = limited_text(row.radioboss_description, MAX_DESCRIPTION_CHARACTERS);
        changed = changed || !row.description.empty();
    }
    return changed;
}

ProgramList::ProgramList(TabLife& life, const tk::Widget& toolbar, const tk::Widget& pane, Hooks hooks)
    : life_(life),
      interp_(life.interp),
      hooks_(std::move(hooks)),
      search_var_(interp_),
      view_var_(interp_, VIEW_SUGGESTED),
      toolbar_(toolbar),
      pane_(pane),
      canvas_(child(child(pane, "body"), "canvas")) {}

void ProgramList::build_filters() {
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
    left("select_visible", "ttk::button",
         {{"-text", "Select Visible"}, {"-command", life_.command(toolbar_, [this] { select_all(); })}}, 2);
    left("clear_visible", "ttk::button",
         {{"-text", "Clear Visible"}, {"-command", life_.command(toolbar_, [this] { clear_all(); })}}, 2);
}

void ProgramList::watch_filters() {
    search_var_.trace_write(life_.guarded([this] { _apply_filters(); }));
    child(toolbar_, "view").bind("<<ComboboxSelected>>", life_.guarded([this] { _apply_filters(); }));
}

void ProgramList::build() {
    const tk::Widget& header = make(child(pane_, "header"), "ttk::frame");
    header.pack({{"-fill", "x"}, {"-pady", pad(0, 4)}});
    make(child(header, "publish"), "ttk::label", {{"-text", "Publish"}, {"-width", 9}}).pack({{"-side", "left"}});
    make(child(header, "event"), "ttk::label", {{"-text", "RadioBOSS Event"}}).pack({{"-side", "left"}});
    const tk::Widget& body = make(child(pane_, "body"), "ttk::frame");
    body.pack({{"-fill", "both"}, {"-expand", 1}});
    build_scrolled_canvas(body, canvas_, {});

    select_row_command_ = canvas_.command_with_args([alive = life_.alive, this](const std::vector<Obj>& args) {
        if (*alive && !args.empty()) hooks_.select(*rows_.at(static_cast<std::size_t>(args[0].to_int())));
        return Obj();
    });
    row_checked_command_ = canvas_.command_with_args([alive = life_.alive, this](const std::vector<Obj>& args) {
        if (*alive && !life_.destroyed && !args.empty()) _row_checked(static_cast<std::size_t>(args[0].to_int()));
        return Obj();
    });
    canvas_.bind("<Map>", life_.guarded([this] { _open_list(); }));
    // Scrolling and resizing bring rows into view that may have no widgets yet.
    const std::string scrollbar = child(child(pane_, "body"), "scrollbar").path();
    canvas_.configure({{"-yscrollcommand", canvas_.command_with_args([alive = life_.alive, this, scrollbar](
                                                                         const std::vector<Obj>& args) {
                          if (!*alive || life_.destroyed || args.size() < 2) return Obj();
                          interp_.call({scrollbar, "set", args[0], args[1]});
                          _fill_view_when_idle();
                          return Obj();
                      })}});
    canvas_.bind("<Configure>", life_.guarded([this] { _fill_view_when_idle(); }));
}

// The wheel scrolls the program list wherever the pointer is while the list
// is on show, unless another part of the tab takes the turn (the preview,
// with the pointer over it): <MouseWheel> where the system reports a delta
// (Windows, macOS), buttons 4 and 5 (one notch up, one down) on X11.
void ProgramList::_bind_mousewheel() {
    // The command goes with the list's canvas; the bindings on "all" go with
    // it (unbind_mousewheel), so no wheel turn calls a deleted command.
    const std::string command = canvas_.command_with_args([alive = life_.alive, this](const std::vector<Obj>& args) {
        if (!*alive || args.size() < 3) return Obj();
        const auto delta = parse_whole_number(args[0].text());
        if (!delta) return Obj();
        if (hooks_.wheel_elsewhere && !life_.destroyed) {
            const std::string under = interp_.call({"winfo", "containing", args[1], args[2]}).text();
            if (hooks_.wheel_elsewhere(under, *delta)) return Obj();
        }
        _on_mousewheel(*delta);
        return Obj();
    });
    interp_.call({"bind", "all", "<MouseWheel>", Obj::list({command, "%D", "%X", "%Y"})});
    interp_.call({"bind", "all", "<Button-4>", Obj::list({command, 120, "%X", "%Y"})});
    interp_.call({"bind", "all", "<Button-5>", Obj::list({command, -120, "%X", "%Y"})});
}

void ProgramList::unbind_mousewheel() {
    for (const char* sequence : {"<MouseWheel>", "<Button-4>", "<Button-5>"}) interp_.call({"bind", "all", sequence, ""});
}

void ProgramList::_on_mousewheel(std::int64_t delta) {
    if (life_.destroyed || !interp_.call({"winfo", "ismapped", canvas_.path()}).to_bool()) return;
    const std::int64_t units = -(delta / 120);
    if (units != 0) canvas_.call({"yview", "scroll", units, "units"});
}

void ProgramList::apply_theme(const Theme& theme) { canvas_.configure({{"-background", theme.background}}); }

void ProgramList::load(const EventList& events, const RunTimeList& runtimes, const PublicCalendarConfig& config) {
    suggested_ids_ = _detect_program_candidates(runtimes, config);
    const std::vector<EventCandidate> candidates = config.build_event_candidates(events);
    const auto event_of = first_events(events);
    rows_.reserve(candidates.size());
    for (const EventCandidate& candidate : candidates) {
        const auto event = event_of.find(candidate.event_id);
        rows_.push_back(_new_row(candidate, event == event_of.end() ? nullptr : event->second,
                                 config.get_entry(candidate.event_id) != nullptr));
    }
    _apply_filters();
}

void ProgramList::reload(const EventList& events, const RunTimeList& runtimes, const PublicCalendarConfig& config) {
    suggested_ids_ = _detect_program_candidates(runtimes, config);
    std::unordered_map<std::string, std::unique_ptr<CandidateRow>> before;
    for (auto& row : rows_) before.emplace(row->event_id, std::move(row));
    const auto event_of = first_events(events);
    std::vector<std::unique_ptr<CandidateRow>> rows;
    for (const EventCandidate& candidate : config.build_event_candidates(events)) {
        const auto found = event_of.find(candidate.event_id);
        const Event* event = found == event_of.end() ? nullptr : found->second;
        const auto kept = before.find(candidate.event_id);
        if (kept == before.end()) {
            rows.push_back(_new_row(candidate, event, config.get_entry(candidate.event_id) != nullptr));
            continue;
        }
        std::unique_ptr<CandidateRow> row = std::move(kept->second);
        before.erase(kept);
        row->internal_name = candidate.internal_name;
        row->group_name = candidate.group_name;
        row->in_scheduler_file = true;
        row->set_public_name(std::move(row->public_name));
        take_event_details(*row, event);
        rows.push_back(std::move(row));
    }
    for (auto& [id, row] : before) {
        row->in_scheduler_file = false;
        rows.push_back(std::move(row));
    }
    // In the order of the names, as the list was made.
    std::vector<std::pair<std::string, std::unique_ptr<CandidateRow>>> keyed;
    keyed.reserve(rows.size());
    for (auto& row : rows) keyed.emplace_back(unicode_lower(row->internal_name), std::move(row));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second->event_id) < std::tie(b.first, b.second->event_id);
    });
    rows_.clear();
    for (auto& [key, row] : keyed) rows_.push_back(std::move(row));
    // Rows with widgets: their commands name their new places, their labels
    // say what is new, and their widths follow the labels.
    std::vector<CandidateRow*> built;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        CandidateRow& row = *rows_[i];
        if (!row.built) continue;
        const auto index = static_cast<std::int64_t>(i);
        child(row.frame, "check").configure({{"-command", Obj::list({row_checked_command_, index})}});
        row.button.configure({{"-text", tk::fit_text(interp_, button_font(interp_), row_label(row), kMaxRowLabelWidth)},
                              {"-command", Obj::list({select_row_command_, index})}});
        built.push_back(&row);
    }
    if (!built.empty()) {
        interp_.call({"update", "idletasks"});
        for (CandidateRow* row : built) row->width = interp_.call({"winfo", "reqwidth", row->frame.path()}).to_int();
        row_width_ = -1;
    }
    _apply_filters();
}

std::unique_ptr<CandidateRow> ProgramList::_new_row(const EventCandidate& candidate, const Event* event,
                                                    bool had_entry) {
    const tk::Widget frame = child(canvas_, "row" + std::to_string(next_row_number_++));
    auto row = std::make_unique<CandidateRow>(CandidateRow{frame, candidate.event_id, candidate.internal_name,
                                                           candidate.group_name, tk::BooleanVar(interp_, candidate.selected),
                                                           "", candidate.description, candidate.color,
                                                           child(frame, "button"), candidate.length, candidate.card, Obj(), -1, -1,
                                                           0, ""});
    row->set_public_name(candidate.public_name);
    row->ticked_before = had_entry;
    take_event_details(*row, event);
    return row;
}

// The row's widgets and its canvas item, hidden until placed.  A themed
// widget makes its window on the display at once, a round trip per few
// widgets, so rows get theirs only when first shown in the opened list.
void ProgramList::_build_row_widgets(CandidateRow& row, std::size_t index) {
    make(row.frame, "ttk::frame");
    const tk::Widget check = child(row.frame, "check");
    make(check, "ttk::checkbutton",
         {{"-variable", row.selected_var.name()},
          {"-command", Obj::list({row_checked_command_, static_cast<std::int64_t>(index)})}});
    make(row.button, "ttk::button",
         {{"-text", tk::fit_text(interp_, button_font(interp_), row_label(row), kMaxRowLabelWidth)},
          {"-style", &row == current_ ? kCurrentRowStyle : "TButton"},
          {"-command", Obj::list({select_row_command_, static_cast<std::int64_t>(index)})}});
    interp_.call({"grid", "columnconfigure", row.frame.path(), 1, "-weight", 1});
    grid(check, {{"-row", 0}, {"-column", 0}, {"-sticky", "w"}, {"-padx", pad(0, 8)}});
    grid(row.button, {{"-row", 0}, {"-column", 1}, {"-sticky", "ew"}});
    row.item = canvas_.call({"create", "window", 0, 0, "-anchor", "nw", "-window", row.frame.path(), "-state", "hidden",
                             "-tags", kRowTag});
    row.built = true;
}

// The first time the list is on screen, the rows on show get their widgets.
void ProgramList::_open_list() {
    if (list_opened_ || life_.destroyed) return;
    list_opened_ = true;
    _show_rows();
}

void ProgramList::_fill_view_when_idle() {
    if (list_opened_ && !fill_view_.pending())
        fill_view_ = interp_.when_idle(life_.guarded([this] {
            if (!life_.destroyed && _places_in_view_without_widgets()) _show_rows();
        }));
}

std::pair<std::int64_t, std::int64_t> ProgramList::_places_to_build() const {
    if (row_pitch_ <= 0) return {0, kFirstRows - 1};
    const double top = canvas_.call({"canvasy", 0}).to_double();
    const std::int64_t height = interp_.call({"winfo", "height", canvas_.path()}).to_int();
    const auto first = static_cast<std::int64_t>(top) / row_pitch_ - kRowsAroundView;
    const auto last = (static_cast<std::int64_t>(top) + height) / row_pitch_ + kRowsAroundView;
    return {std::max<std::int64_t>(0, first), last};
}

bool ProgramList::_places_in_view_without_widgets() const {
    // Plain names: clang before 16 cannot capture structured bindings.
    const auto places = _places_to_build();
    const std::int64_t first = places.first, last = places.second;
    return std::any_of(rows_.begin(), rows_.end(), [&](const auto& row) {
        return !row->built && row->list_place >= first && row->list_place <= last;
    });
}

// Which rows show, and in which places; where the list has been opened, the
// canvas follows.
void ProgramList::_apply_filters() {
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

// Builds the widgets of rows on show in and around the view that have none
// yet (a list of thousands opens as fast as one of a screenful), then brings
// the canvas to the rows' places: rows on show stand one below the other, in
// row order, all as wide as the widest of them built; the others are hidden.
// Only rows whose place changes are touched, so a keystroke in the search
// field costs a toolkit call or two per row that moves, none per row that
// stays; the scroll region counts every row on show.
void ProgramList::_show_rows() {
    std::vector<CandidateRow*> fresh;
    const auto [first, last] = _places_to_build();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        CandidateRow& row = *rows_[i];
        if (row.list_place < first || row.list_place > last || row.built) continue;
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
        if (!row->built) {
            shown += row->list_place >= 0;
            continue;
        }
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

// The button of the row in the editor keeps the accent colour.
void ProgramList::mark_current(const CandidateRow* row) {
    if (current_ && current_->built && current_ != row) current_->button.configure({{"-style", "TButton"}});
    current_ = row;
    if (row && row->built) row->button.configure({{"-style", kCurrentRowStyle}});
}

void ProgramList::_note_tick(CandidateRow& row) {
    if (row.ticked_before || !row.selected_var.get()) return;
    row.ticked_before = true;
    if (hooks_.first_ticked) hooks_.first_ticked(row);
}

void ProgramList::_row_checked(std::size_t index) {
    if (index < rows_.size()) _note_tick(*rows_[index]);
    _row_selection_changed();
}

void ProgramList::_row_selection_changed() {
    _apply_filters();
    hooks_.refresh_preview();
}

std::vector<CandidateRow*> ProgramList::_visible_rows() {
    std::vector<CandidateRow*> visible;
    for (const auto& row : rows_)
        if (row->list_place >= 0) visible.push_back(row.get());
    return visible;
}

void ProgramList::select_all() {
    for (CandidateRow* row : _visible_rows()) {
        if (!row->event_enabled || !row->in_scheduler_file) continue;
        row->selected_var.set(true);
        _note_tick(*row);
    }
    hooks_.refresh_preview();
}

void ProgramList::clear_all() {
    for (CandidateRow* row : _visible_rows()) row->selected_var.set(false);
    _row_selection_changed();
}

std::size_t ProgramList::store_ticked(PublicCalendarConfig& config) const {
    std::size_t count = 0;
    for (const auto& row : rows_) {
        if (!row->selected_var.get()) continue;
        config.set_entry(entry_of(*row));
        ++count;
    }
    return count;
}

std::vector<SelectionRow> ProgramList::selection_rows() const {
    std::vector<SelectionRow> rows;
    rows.reserve(rows_.size());
    for (const auto& row : rows_) rows.push_back(selection_row(*row));
    return rows;
}

}  // namespace tallomar
