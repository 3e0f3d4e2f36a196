// The "Public Calendar" tab of the main window: every scheduler event as a row
// with its Publish tick, suggestions, search and views, the editor of the
// public details, the live preview of the ticked programs' blocks, saving the
// selection, the export folder and publishing the website.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "source/config.h"
#include "gui/theme_manager.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/interpreter.h"
#include "gui/tk/variable.h"
#include "gui/tk/widget.h"
#include "public/public_calendar_config.h"
#include "public/public_calendar_engine.h"
#include "public/website_generator.h"
#include "source/models.h"

namespace tallomar {

// One row of the program list: the tab's working copy of one candidate.
struct CandidateRow {
    // The row's container, a window item on the list's canvas; the row is
    // visible exactly while that item is shown.
    tk::Widget frame;
    std::string event_id;
    std::string internal_name;
    std::string group_name;
    tk::BooleanVar selected_var;
    std::string public_name;
    std::string description;
    std::string color;
    tk::Widget button;

    // The canvas item showing `frame`.
    tk::Obj item;
    // Place in the list, counted from the top, or -1 while the row is hidden.
    std::int64_t list_place = -1;
    // The place the canvas item stands at, or -1 while it is hidden.
    std::int64_t item_place = -1;
    // The width the row asks for, in pixels.
    std::int64_t width = 0;
    // Internal name, group and public name joined by spaces, lower-cased;
    // kept up to date with public_name.
    std::string search_text;
    // False until the row is first shown in the opened list: `frame`,
    // `button` and `item` exist from then on.
    bool built = false;
};

// One card of the live preview, and what it shows (empty before it is filled).
struct PreviewCard {
    tk::Widget frame;
    std::string shown = "";
    // Which of the two last lines the card has.
    bool shows_description = false;
    bool shows_strip = false;
};

// A widget of the live preview in its place, and how it is packed.
struct PreviewSlot {
    enum Kind { Empty, Heading, Card };
    std::string path;
    Kind kind;
    bool operator==(const PreviewSlot&) const = default;
};

// What the tab takes from its surroundings: the dialogs, and what the website
// generator needs (clock, console streams, the desktop opener, which also
// opens the export folder).
struct PublicTabSurroundings {
    // Tk's own dialogs over the tab's window when none is given.
    tk::Dialogs* dialogs = nullptr;
    GeneratorSurroundings website = {};
};

// The suggested events: every event with a chain of hourly starts on one day
// (at least 2 and fewer than 18 run times on the full hour, each 50 to 70
// minutes after the one before), plus the enabled entries of the selection.
std::set<std::string> _detect_program_candidates(const RunTimeList& runtimes, const PublicCalendarConfig& config);

// "#000000" for a background of brightness 140 or more, else "#FFFFFF"; also
// "#FFFFFF" when the colour text cannot be read.
std::string _contrast_color(std::string_view color);

// True for "#" followed by exactly six hexadecimal digits.
bool is_hex_color(std::string_view color);

class PublicCalendarTab {
public:
    static constexpr const char* VIEW_SUGGESTED = "Suggested Programs";
    static constexpr const char* VIEW_SELECTED = "Selected Programs";
    static constexpr const char* VIEW_ALL = "All Events";
    static constexpr int PREVIEW_DELAY_MS = 250;

    // Fills `parent` (the tab frame).  `settings` is the window's own map,
    // changed and saved in place; without one the tab loads its own.  Throws
    // what loading the selection file throws.
    PublicCalendarTab(const tk::Widget& parent, EventList events, RunTimeList runtimes,
                      std::string config_filename = PUBLIC_CALENDAR_FILE, Settings* settings = nullptr,
                      PublicTabSurroundings surroundings = {});
    ~PublicCalendarTab();
    PublicCalendarTab(const PublicCalendarTab&) = delete;
    PublicCalendarTab& operator=(const PublicCalendarTab&) = delete;

    // Colours the program list's canvas and the description box.
    void apply_theme(const Theme& theme);
    // Says above the program list that the scheduler file was read again
    // since the rows were built.
    void show_scheduler_changed();

    void select_row(CandidateRow& row);
    void apply_editor(bool refresh = true);
    void select_all();
    void clear_all();

    void choose_editor_color();
    void save();
    bool _save_configuration(bool show_message = true);
    std::string _export_directory() const;
    void choose_export_folder();
    void open_export_folder();
    void publish_website();

    void _apply_filters();
    void _row_selection_changed();
    std::vector<CandidateRow*> _visible_rows();
    void _set_editor_state(bool enabled);
    void _refresh_preview();
    PublicCalendarConfig _build_temporary_config() const;
    PreviewCard _create_preview_card(const PublicProgramBlock& block);
    void _fill_preview_card(PreviewCard& card, const PublicProgramBlock& block);
    static void _apply_button_color(const tk::Widget& button, std::string_view color);
    void _on_mousewheel(std::int64_t delta);

    const std::vector<std::unique_ptr<CandidateRow>>& rows() const { return rows_; }
    CandidateRow* current_row() const { return current_row_; }
    const std::set<std::string>& suggested_ids() const { return suggested_ids_; }
    const PublicCalendarConfig& config() const { return config_; }
    const Settings& settings() const { return *settings_; }
    // True while a delayed apply is waiting.
    bool preview_pending() const { return _preview_after_id.has_value(); }

    const tk::Widget& content() const { return content_; }
    const tk::Widget& canvas() const { return canvas_; }
    const tk::Widget& editor_name_entry() const { return editor_name_entry_; }
    const tk::Widget& description_text() const { return description_text_; }
    const tk::Widget& editor_color_button() const { return editor_color_button_; }
    const tk::Widget& preview_canvas() const { return preview_canvas_; }
    const tk::Widget& preview_frame() const { return preview_frame_; }
    const tk::StringVar& search_var() const { return search_var_; }
    const tk::StringVar& view_var() const { return view_var_; }
    const tk::StringVar& editor_name_var() const { return editor_name_var_; }
    const tk::StringVar& editor_color_var() const { return editor_color_var_; }

private:
    void _build_toolbar();
    void _build_panes();
    void _build_program_list(const tk::Widget& pane);
    void _build_editor(const tk::Widget& pane);
    void _build_preview(const tk::Widget& pane);
    void _load_candidates();
    std::string _preview_label(const std::string& name);
    void _pack_preview(const std::vector<PreviewSlot>& order);
    void _build_row(const EventCandidate& candidate, int index);
    void _editor_changed();
    void _delayed_apply();
    void _cancel_delayed_apply();
    void _build_scrolled_canvas(const tk::Widget& body, const tk::Widget& canvas, tk::Options options);
    void _build_row_widgets(CandidateRow& row, std::size_t index);
    void _open_list();
    void _show_rows();
    void _bind_mousewheel();
    // The callback, doing nothing once the tab is gone (the toolkit may still
    // run bindings while the window is torn down).
    tk::Callback guarded(tk::Callback callback) const;
    std::string _command(tk::Callback callback);

    tk::Interpreter& interp_;
    tk::Widget parent_;
    EventList events_;
    const RunTimeList runtimes_;
    std::unique_ptr<Settings> own_settings_;
    Settings* settings_;
    std::unique_ptr<tk::Dialogs> own_dialogs_;
    tk::Dialogs* dialogs_;
    GeneratorSurroundings website_;
    PublicCalendarConfig config_;
    PublicCalendarEngine engine_;
    std::vector<std::unique_ptr<CandidateRow>> rows_;
    CandidateRow* current_row_ = nullptr;
    std::set<std::string> suggested_ids_;
    tk::StringVar search_var_;
    tk::StringVar view_var_;
    tk::StringVar editor_name_var_;
    tk::StringVar editor_color_var_;
    std::optional<tk::TimerId> _preview_after_id;
    // False once the tab object is gone; shared with its toolkit commands.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // True once the tab's widgets are destroyed (the window closed).
    bool destroyed_ = false;
    // True once the program list has been on screen: from then on, rows get
    // their widgets when they are shown.
    bool list_opened_ = false;
    // Cards made so far, for their names.
    int preview_items_ = 0;
    // The cards on show by block, and the preview's widgets in packing order.
    std::map<std::string, PreviewCard> preview_cards_;
    std::vector<PreviewSlot> preview_order_;
    // Height of a row with its space, width of the widest row on show, in pixels.
    std::int64_t row_pitch_ = 0;
    std::int64_t row_width_ = 0;
    // One command for every row's event button and one for every check box.
    std::string select_row_command_;
    std::string row_checked_command_;

    tk::Widget content_;
    tk::Widget toolbar_;
    tk::Widget panes_;
    tk::Widget canvas_;
    tk::Widget editor_name_entry_;
    tk::Widget description_text_;
    tk::Widget editor_color_button_;
    tk::Widget preview_canvas_;
    tk::Widget preview_frame_;
};

}  // namespace tallomar
