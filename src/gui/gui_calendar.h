// The weekly calendar: seven day columns by 24 hour rows on one scrollable
// canvas, a box per day and hour with a bar per run time in the event's
// scheduler colours; and the event details dialog, which the events list
// opens as well.
#pragma once

#include <array>
#include <functional>
#include <memory>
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

// What the entries' bindings need between redraws: the run time behind each
// entry's tag, and the one command their double-clicks run (with the tag).
struct CalendarEntries {
    std::unordered_map<std::string, RunTimePtr> by_tag;
    std::string details_command;
};

struct Calendar {
    tk::Widget frame;
    tk::Widget canvas;
    tk::Widget vertical_scrollbar;
    tk::Widget horizontal_scrollbar;
    std::shared_ptr<CalendarEntries> entries;
};

// Fills the Calendar tab.  A double-click on an entry calls `open_details`
// with its run time.
Calendar create_calendar(const tk::Widget& parent, const Theme& theme,
                         std::function<void(const RunTime&)> open_details);

// Redraws everything from the run times and the theme; the view stays where it was.
void draw_calendar(const Calendar& calendar, const RunTimeList& runtimes, const Theme& theme);
void draw_header(const tk::Widget& canvas, const Theme& theme);
void draw_hours(const tk::Widget& canvas, const Theme& theme, int total_width);
void draw_day_lines(const tk::Widget& canvas, const Theme& theme, int total_height);
void draw_events(const Calendar& calendar, const Theme& theme, const RunTimeList& runtimes);

// A scheduler colour (decimal COLORREF, 0x00BBGGRR) as "#RRGGBB"; `fallback`
// for text that is not a whole number, and for negative numbers.
std::string radioboss_color_to_hex(std::string_view value, std::string_view fallback = "#EEEEEE");
// contrast_color() of the background with "#000000" for a colour that cannot
// be read, text that is not well-formed UTF-8 included.
std::string get_contrast_text_color(std::string_view background);

// The text of the event details dialog.
std::string _event_details_text(const RunTime& rt);
// The event details dialog, modal; returns when it is closed.
void show_event_details(tk::Dialogs& dialogs, const RunTime& rt);

}  // namespace tallomar
