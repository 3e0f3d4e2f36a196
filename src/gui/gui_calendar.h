// The weekly calendar: seven day columns by 24 hour rows on one scrollable
// canvas, a box per day and hour with a bar per run time in the event's
// scheduler colours; and the event details dialog, which the events list
// opens as well.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "gui/theme_manager.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/widget.h"
#include "source/models.h"

namespace tallomar {

inline constexpr int LEFT = 70;
inline constexpr int TOP = 35;
inline constexpr int DAY_WIDTH = 210;
inline constexpr int HOUR_HEIGHT = 220;
inline constexpr std::array<const char*, 7> DAYS{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
inline constexpr int CALENDAR_WIDTH = LEFT + 7 * DAY_WIDTH;     // 1540
inline constexpr int CALENDAR_HEIGHT = TOP + 24 * HOUR_HEIGHT;  // 5315

// The week a redraw shows: its Monday (the dates of the day headings) and
// the current time (today's heading, the now-line); either may be unknown.
struct CalendarWeek {
    std::optional<DateTime> monday;
    std::optional<DateTime> now;
};

// What the entries' bindings need between redraws: the run time behind each
// entry's tag (and behind the tags of the starts a full box does not show,
// "hidden_{d}_{h}_{k}"), the starts each "(+n)" marker stands for, and the
// commands the bindings run.
struct CalendarEntries {
    std::unordered_map<std::string, RunTimePtr> by_tag;
    std::unordered_map<std::string, std::vector<std::string>> hidden_by_marker;
    // The tags of the rows of the open list of hidden starts, in its order.
    std::vector<std::string> hidden_shown;
    std::string details_command;
    std::string hover_command;
    std::string more_command;
    std::string scrolled_x_command;
    std::string scrolled_y_command;
    CalendarWeek week;
    // The theme of the last redraw, for the tooltip and the list of hidden starts.
    const Theme* theme = nullptr;
};

// The calendar's widgets.  Over the top and the left edge of the drawing
// stand the day headings (`header`) and the hour labels (`hours`), which
// follow the drawing sideways and up and down, so that they stay in view;
// `tooltip` shows an entry's whole name, `more` lists a full box's hidden
// starts.
struct Calendar {
    tk::Widget frame;
    tk::Widget canvas;
    tk::Widget vertical_scrollbar;
    tk::Widget horizontal_scrollbar;
    std::shared_ptr<CalendarEntries> entries;
    tk::Widget header;
    tk::Widget hours;
    tk::Widget corner;
    tk::Widget tooltip;
    tk::Widget more;
    // Below the drawing: what the conflict badge and "(+n)" mean, the
    // badge drawn in the theme's colours.
    tk::Widget legend;
};

inline constexpr const char* CONFLICT_LEGEND = "Conflict: starts at the same second as another event (\u26A0 n: "
                                               "how many in the hour)";
inline constexpr const char* MORE_LEGEND = "(+n): more starts in the hour; click to list them";

// Fills the Calendar tab.  A double-click on an entry calls `open_details`
// with its run time.
Calendar create_calendar(const tk::Widget& parent, const Theme& theme,
                         std::function<void(const RunTime&)> open_details);

// Redraws everything from the run times and the theme; the view stays where
// it was.  With a week given, the day headings carry their dates ("Mon
// 14.12."), today's in the accent colour, and a line marks the current time
// in today's column.
void draw_calendar(const Calendar& calendar, const RunTimeList& runtimes, const Theme& theme,
                   const CalendarWeek& week = {});
// Moves the line of the current time to `now` (none outside the week shown).
void draw_now_line(const Calendar& calendar, const Theme& theme, const std::optional<DateTime>& now);
// The same on a canvas without one.
void _draw_now_line(const Calendar& calendar, const Theme& theme, const std::optional<DateTime>& now);
// "Mon 14.12.": the heading of day `day` (0 = Monday) of the week of `monday`,
// "Mon" without one.
std::string day_heading(int day, const std::optional<DateTime>& monday);
// The tooltip of an entry: its whole name, group and start.
std::string _entry_tooltip(const RunTime& rt);
void draw_header(const tk::Widget& canvas, const Theme& theme, const CalendarWeek& week = {});
void draw_hours(const tk::Widget& canvas, const Theme& theme, int total_width);
void draw_day_lines(const tk::Widget& canvas, const Theme& theme, int total_height);
void draw_events(const Calendar& calendar, const Theme& theme, const RunTimeList& runtimes);

// The text of the event details dialog: the event (its file and description
// when it has them), the start with what follows it, the conflicts.
std::string _event_details_text(const RunTime& rt);
// Its colours, background and text, as "#RRGGBB" ("" when not readable).
std::vector<tk::Swatch> _event_details_swatches(const RunTime& rt);
// The event details dialog, modal; returns when it is closed.
void show_event_details(tk::Dialogs& dialogs, const RunTime& rt);

}  // namespace tallomar
