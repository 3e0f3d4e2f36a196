// The program list of the Public Calendar tab: every scheduler event as a row
// with its Publish tick and event button on a canvas, the search field and
// the view that choose the rows on show, Select Visible and Clear Visible,
// and the mouse wheel that scrolls the list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/public_calendar/tab_support.h"
#include "gui/theme_manager.h"
#include "gui/tk/variable.h"
#include "gui/tk/widget.h"
#include "public/public_calendar_config.h"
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
    // How long the program's blocks last; changed by the editor.
    ProgramLength length = {};
    // The hosts, links and picture of the program's card; changed by the editor.
    ProgramCard card = {};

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
    // Whether RadioBOSS runs the event (a disabled one is marked in the list
    // and left out by Select Visible).
    bool event_enabled = true;
    // RadioBOSS's colour of the event ("#RRGGBB", empty when it has none) and
    // its description, which the row takes when first ticked.
    std::string radioboss_color;
    std::string radioboss_description;
    // True once the row has had its first tick (or had an entry in the
    // selection when the list was made).
    bool ticked_before = false;
    // False once the scheduler file, read again, no longer holds the event:
    // the row stays, marked, with what it holds (and Select Visible leaves it).
    bool in_scheduler_file = true;

    // Sets the public name and the search text with it.
    void set_public_name(std::string name);
};

// The row as a save sees it.
SelectionRow selection_row(const CandidateRow& row);
// At the row's first tick: RadioBOSS's colour where the row still has the
// default colour, and its description (cut to its limit) where the row has
// none; true when the row changed.
bool take_radioboss_details(CandidateRow& row);
// The entry a ticked row stands for: its internal name for an empty public
// name, the default colour for an empty one (ticked_entry).
PublicCalendarEntry entry_of(const CandidateRow& row);

class ProgramList {
public:
    static constexpr const char* VIEW_SUGGESTED = "Suggested Programs";
    static constexpr const char* VIEW_SELECTED = "Selected Programs";
    static constexpr const char* VIEW_ALL = "All Events";

    // What the list asks of the rest of the tab.
    struct Hooks {
        // A row's event button was clicked.
        std::function<void(CandidateRow&)> select;
        // The ticks have changed: the live preview follows.
        tk::Callback refresh_preview;
        // A row is ticked for the first time (by its check box or Select
        // Visible), before the list and the preview follow.
        std::function<void(CandidateRow&)> first_ticked = {};
        // A wheel turn of `delta` with the pointer over the window named (""
        // for none of this program's): true when another part took it, and
        // the list stays where it is.
        std::function<bool(const std::string&, std::int64_t)> wheel_elsewhere = {};
    };

    // The list in `pane`, its search field, view and buttons in `toolbar`;
    // nothing is created until the build calls.
    ProgramList(TabLife& life, const tk::Widget& toolbar, const tk::Widget& pane, Hooks hooks);
    ProgramList(const ProgramList&) = delete;
    ProgramList& operator=(const ProgramList&) = delete;

    // The search field, the view and the two buttons, at the toolbar's left.
    void build_filters();
    // From now on, each change of the search field or the view filters the rows.
    void watch_filters();
    // The header and the canvas with its scroll bar, in the pane.
    void build();
    // The wheel scrolls the list wherever the pointer is while it is on show.
    void _bind_mousewheel();
    // Takes the wheel bindings of "all" away again, as the tab goes.
    void unbind_mousewheel();
    // Suggests programs from the run times and the selection, and makes one
    // row per candidate event, ticked as the selection says, then filters.
    // Once only.
    void load(const EventList& events, const RunTimeList& runtimes, const PublicCalendarConfig& config);

    // Follows the scheduler file read again: the suggestions from the new
    // run times; a row for each new event (as the selection file has it);
    // the rows of events still there keep what they hold, with RadioBOSS's
    // name, group, colour, description and state anew; the rows of events
    // gone stay, marked.  The rows stay in the order of their names.
    void reload(const EventList& events, const RunTimeList& runtimes, const PublicCalendarConfig& config);

    // Colours the canvas behind the rows.
    void apply_theme(const Theme& theme);

    // Marks `row`'s event button as the one in the editor (and no other).
    void mark_current(const CandidateRow* row);

    void select_all();
    void clear_all();
    void _apply_filters();
    void _row_selection_changed();
    // A click on the check box of the row at `index`.
    void _row_checked(std::size_t index);
    std::vector<CandidateRow*> _visible_rows();
    void _on_mousewheel(std::int64_t delta);
    // Puts the entry of every ticked row into `config`, in row order; returns
    // how many there are.
    std::size_t store_ticked(PublicCalendarConfig& config) const;
    // Every row as a save sees it, in row order.
    std::vector<SelectionRow> selection_rows() const;

    const std::vector<std::unique_ptr<CandidateRow>>& rows() const { return rows_; }
    const tk::Widget& canvas() const { return canvas_; }
    const tk::StringVar& search_var() const { return search_var_; }
    const tk::StringVar& view_var() const { return view_var_; }

private:
    // A row of the candidate without widgets, under a name of its own.
    std::unique_ptr<CandidateRow> _new_row(const EventCandidate& candidate, const Event* event, bool had_entry);
    void _note_tick(CandidateRow& row);
    void _build_row_widgets(CandidateRow& row, std::size_t index);
    void _open_list();
    void _show_rows();
    void _fill_view_when_idle();
    // The places (counted from the list's top) whose rows get widgets now.
    std::pair<std::int64_t, std::int64_t> _places_to_build() const;
    bool _places_in_view_without_widgets() const;

    TabLife& life_;
    tk::Interpreter& interp_;
    Hooks hooks_;
    std::vector<std::unique_ptr<CandidateRow>> rows_;
    std::set<std::string> suggested_ids_;
    tk::StringVar search_var_;
    tk::StringVar view_var_;
    // True once the program list has been on screen: from then on, rows get
    // their widgets when they are shown.
    bool list_opened_ = false;
    // Height of a row with its space, width of the widest row on show, in pixels.
    std::int64_t row_pitch_ = 0;
    std::int64_t row_width_ = 0;
    // One command for every row's event button and one for every check box.
    std::string select_row_command_;
    std::string row_checked_command_;
    // The number in the name of the next row's widget.
    std::size_t next_row_number_ = 0;
    const CandidateRow* current_ = nullptr;
    // Widgets for the rows scrolled into view, once the loop is idle.
    tk::Timer fill_view_;

    tk::Widget toolbar_;
    tk::Widget pane_;
    tk::Widget canvas_;
};

}  // namespace tallomar
