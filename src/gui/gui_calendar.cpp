/*
 * Draws one week of run times on a Tk canvas as boxes by day and hour, and answers the pointer on
 * them with a tooltip, a list of a full box's further starts, or the details of one.
 * create_calendar builds the widgets and registers the commands once; draw_calendar then clears
 * and redraws everything for a week and a theme. Both work through one shared CalendarEntries,
 * which holds the week, the theme and the command names, and maps the tags of drawn items to run
 * times. A binding passes a tag and its command looks the run time up there, so items and maps
 * must be filled together.
 */
#include "gui/gui_calendar.h"

#include <algorithm>
#include <vector>

#include "gui/tk/text_fit.h"
#include "public/public_colors.h"
#include "source/event_colors.h"
#include "util/errors.h"
#include "util/text.h"

namespace tallomar {
namespace {

using tk::Obj;

Obj _colour(std::string_view colour) { return Obj(colour); }

// Where a box's entries stand below its top, how far apart, and the lowest
// place one may start at: a box shows this many entries at most.
constexpr int kFirstEntry = 28;
constexpr int kEntryStep = 24;
constexpr int kLastEntry = 200;
// The integer division counts the steps after the first entry: (200 - 28) / 24 is 7, plus 1 makes
// 8 entries, starting at 28, 52 and so on to 196.
constexpr std::size_t kEntriesPerBox = (kLastEntry - kFirstEntry) / kEntryStep + 1;

// One hour of one day that has at least one run time. The pointers lead into the list given to
// _boxes, so a Box may be used only while that list lives and is not changed.
struct Box {
    int day;
    int hour;
    // The box's run times, in list order.
    std::vector<const RunTimePtr*> runtimes;
};

// The run times by (day, hour) of the week that starts on the Monday of the
// first run time, in order of first appearance; days outside 0-6 left out.
std::vector<Box> _boxes(const RunTimeList& runtimes) {
    // The list must not be empty; draw_events returns before it gets here with an empty one.
    const DateTime first = runtimes.front()->start;
    // weekday() counts from Monday as 0, so a first run time on a Thursday (3) puts the anchor
    // three days earlier.
    const DateTime anchor = first.date().add_days(-first.weekday());
    std::vector<Box> boxes;
    // For each hour of the week, the position of its box in `boxes`, or -1 while it has none. This
    // finds a box without a search and leaves the boxes in order of first appearance.
    std::array<int, 7 * 24> index;
    index.fill(-1);
    for (const RunTimePtr& rt : runtimes) {
        // Taken between dates, not times, so that the hour of a start cannot shift its day: a
        // start on the Sunday before the anchor gives -1 and one on the following Monday gives 7,
        // and both are skipped.
        const std::int64_t day = rt->start.date().seconds_since(anchor) / 86400;
        if (day < 0 || day > 6) continue;
        const int hour = rt->start.hour();
        // Day 2 at 14 o'clock is slot 2 * 24 + 14 = 62. It is a reference, so that the number of a
        // new box is written back into the index.
        int& slot = index[static_cast<std::size_t>(day * 24 + hour)];
        if (slot < 0) {
            // The size before the push is the position the new box will have.
            slot = static_cast<int>(boxes.size());
            boxes.push_back({static_cast<int>(day), hour, {}});
        }
        // `rt` is a reference to the list's own element, so this address stays good after the
        // loop.
        boxes[static_cast<std::size_t>(slot)].runtimes.push_back(&rt);
    }
    return boxes;
}

std::string _details_time(const DateTime& time) {
    return english_day_name(time.weekday()) + ", " + time.dotted_date_time();
}

std::string _or_dash(const std::string& text) { return text.empty() ? "-" : text; }

// Goes by the list of conflicting run times, not by the `conflict` flag that draw_events uses for
// the badge. A run time without an event is still listed, with an empty name and group.
std::string _conflict_block(const RunTime& rt) {
    if (rt.conflict_events.empty()) return "Possible conflict: No";
    std::string block = "Possible conflict with:";
    for (const RunTime* other : rt.conflict_events) {
        const std::string name = other->event ? other->event->name : "";
        const std::string group = other->event ? other->event->group : "";
        block += "\n\u2022 " + name + " [" + group + "]";
    }
    return block + "\nSame scheduled start: " + rt.start.hh_mm_ss();
}

// The event's name as an entry shows it: far more than a box is wide, cut
// with "…" before a long name would run past what the window system can draw.
std::string _entry_name(const RunTime& rt) {
    constexpr std::size_t kMaxEntryCharacters = 200;
    if (!rt.event) return "";
    const std::string_view shown = first_characters(rt.event->name, kMaxEntryCharacters);
    // The view starts at the name's beginning, so equal lengths mean that nothing was cut and the
    // name needs no "…".
    return shown.size() == rt.event->name.size() ? rt.event->name : std::string(shown) + "\u2026";
}

// Where an entry's text may run: from its start to 4 pixels before the bar's end.
constexpr int kEntryTextWidth = 184;

// A pointer position from a binding's %X or %Y; `fallback` where the binding
// was run without one.
std::int64_t _position(const std::vector<Obj>& args, std::size_t index, std::int64_t fallback) {
    if (args.size() <= index) return fallback;
    // Text that is not a whole number counts as no position and gives the fallback too.
    return parse_whole_number(args[index].text()).value_or(fallback);
}

// The entry's tooltip, shown below and right of the pointer; made on first use.
void _show_tooltip(const Calendar& calendar, const RunTime& rt, std::int64_t x, std::int64_t y) {
    // The window is built once and then only filled, coloured and moved, so a change of theme
    // shows at the next tooltip.
    tk::Interpreter& interp = calendar.canvas.interpreter();
    const std::string& path = calendar.tooltip.path();
    // The theme is null until the first draw_calendar; the default theme stands in until then.
    const Theme& theme = calendar.entries->theme ? *calendar.entries->theme : get_theme(DEFAULT_THEME);
    if (!interp.call({"winfo", "exists", path}).to_bool()) {
        interp.call({"toplevel", path, "-borderwidth", 0});
        // Keeps the window manager from giving the tooltip a title bar and frame. It is withdrawn
        // next, so that it does not appear before it has its text and place.
        interp.call({"wm", "overrideredirect", path, 1});
        interp.call({"wm", "withdraw", path});
        interp.call({"label", path + ".text", "-justify", "left", "-padx", 8, "-pady", 4, "-font", ui_font(10)});
        interp.call({"pack", path + ".text", "-padx", 1, "-pady", 1});
    }
    // The label is packed with 1 pixel of padding, through which this background shows as a thin
    // border.
    interp.call({path, "configure", "-background", Obj(theme.border)});
    interp.call({path + ".text", "configure", "-text", _entry_tooltip(rt), "-background", Obj(theme.surface),
                 "-foreground", Obj(theme.text), "-wraplength", 480});
    // The offset keeps the window from opening under the pointer, which would make the pointer
    // leave the entry and hide the tooltip again. A negative x, on a screen left of the main one,
    // gives "+-20", which Tk reads as a place left of the origin.
    interp.call({"wm", "geometry", path, "+" + std::to_string(x + 12) + "+" + std::to_string(y + 16)});
    interp.call({"wm", "deiconify", path});
    interp.call({"raise", path});
}

// Withdraws the window and keeps it for the next tooltip. It may not exist yet: leaving a "(+n)"
// marker comes here even when no tooltip has been shown.
void _hide_tooltip(const Calendar& calendar) {
    tk::Interpreter& interp = calendar.canvas.interpreter();
    if (interp.call({"winfo", "exists", calendar.tooltip.path()}).to_bool())
        interp.call({"wm", "withdraw", calendar.tooltip.path()});
}

// The list of a full box's hidden starts (`more`): a small window of its own
// at the pointer, not a native menu, which on some systems holds everything
// else until it closes.  Choosing a row (click or Return) opens its details;
// Escape or a click outside it closes it.
void _hide_hidden(const Calendar& calendar) {
    tk::Interpreter& interp = calendar.canvas.interpreter();
    const std::string& path = calendar.more.path();
    if (!interp.call({"winfo", "exists", path}).to_bool()) return;
    // The grab goes before the window does, so that the rest of the program gets the pointer back.
    // Releasing a grab that was never obtained does nothing, so this also serves a list whose grab
    // failed.
    interp.call({"grab", "release", path});
    interp.call({"wm", "withdraw", path});
    // The list took the keyboard focus when it opened; the canvas gets it back.
    interp.call({"focus", calendar.canvas.path()});
}

// Builds the list's window, hidden and empty, and its three commands; _show_hidden fills it on
// each opening. The commands hold copies of the Calendar, but these share one CalendarEntries, so
// they see what later draws and openings put there.
void _make_hidden_list(const Calendar& calendar) {
    tk::Interpreter& interp = calendar.canvas.interpreter();
    const std::string& path = calendar.more.path();
    const std::string list = path + ".list";
    interp.call({"toplevel", path, "-borderwidth", 0});
    interp.call({"wm", "overrideredirect", path, 1});
    interp.call({"wm", "withdraw", path});
    interp.call({"listbox", list, "-activestyle", "none", "-borderwidth", 0, "-highlightthickness", 0,
                 "-exportselection", 0, "-selectmode", "browse", "-font", ui_font(10)});
    interp.call({"pack", list, "-padx", 1, "-pady", 1});
    const std::string choose = calendar.canvas.command_with_args([calendar, list](const std::vector<Obj>& args) {
        tk::Interpreter& in = calendar.canvas.interpreter();
        // A click passes its y within the list, so 30 becomes "@0,30", the row nearest to that
        // height. The keys pass nothing and choose the active row, which the arrow keys move.
        const std::string index = args.empty() ? std::string("active") : "@0," + args[0].text();
        const std::int64_t row = in.call({list, "index", index}).to_int();
        const std::vector<std::string>& tags = calendar.entries->hidden_shown;
        // Closed before the details open, as the list's grab would otherwise keep the pointer from
        // a dialog.
        _hide_hidden(calendar);
        // The listbox gives -1 when it has no rows, and a row without a tag is ignored too.
        if (row >= 0 && static_cast<std::size_t>(row) < tags.size())
            in.call({calendar.entries->details_command, tags[static_cast<std::size_t>(row)]});
        return Obj();
    });
    // While the list holds the grab, a press elsewhere in the program is reported to its window as
    // well, so the place decides. Presses on the rows arrive here too and must leave the list
    // open.
    const std::string outside = calendar.canvas.command_with_args([calendar, path](const std::vector<Obj>& args) {
        tk::Interpreter& in = calendar.canvas.interpreter();
        const std::int64_t x = _position(args, 0, 0), y = _position(args, 1, 0);
        const std::int64_t left = in.call({"winfo", "rootx", path}).to_int(), top = in.call({"winfo", "rooty", path}).to_int();
        const std::int64_t right = left + in.call({"winfo", "width", path}).to_int();
        const std::int64_t bottom = top + in.call({"winfo", "height", path}).to_int();
        // The right and bottom edges lie outside: with left 100 and width 200, x 299 is inside and
        // 300 is not.
        if (x < left || x >= right || y < top || y >= bottom) _hide_hidden(calendar);
        return Obj();
    });
    const std::string hide = calendar.canvas.command_with_args([calendar](const std::vector<Obj>&) {
        _hide_hidden(calendar);
        return Obj();
    });
    // The release is bound, not the press, so the listbox has already handled the press when the
    // row is chosen.
    interp.call({"bind", list, "<ButtonRelease-1>", Obj::list({choose, "%y"})});
    interp.call({"bind", list, "<Return>", Obj::list({choose})});
    interp.call({"bind", list, "<KP_Enter>", Obj::list({choose})});
    // Bound to the window, which also hears the keys pressed in the list, as a toplevel is among
    // the binding tags of the widgets in it.
    interp.call({"bind", path, "<Escape>", Obj::list({hide})});
    interp.call({"bind", path, "<ButtonPress>", Obj::list({outside, "%X", "%Y"})});
}

// Fills and opens the list for the box whose "(+n)" marker was clicked, with its corner at the
// screen position (x, y). A marker the last draw did not make opens nothing.
void _show_hidden(const Calendar& calendar, const std::string& marker, std::int64_t x, std::int64_t y) {
    CalendarEntries& entries = *calendar.entries;
    const auto hidden = entries.hidden_by_marker.find(marker);
    if (hidden == entries.hidden_by_marker.end()) return;
    tk::Interpreter& interp = calendar.canvas.interpreter();
    const std::string& path = calendar.more.path();
    const std::string list = path + ".list";
    if (!interp.call({"winfo", "exists", path}).to_bool()) _make_hidden_list(calendar);
    const Theme& theme = entries.theme ? *entries.theme : get_theme(DEFAULT_THEME);
    interp.call({path, "configure", "-background", Obj(theme.border)});
    interp.call({list, "configure", "-background", Obj(theme.surface), "-foreground", Obj(theme.text),
                 "-selectbackground", Obj(theme.accent), "-selectforeground", Obj(theme.accent_text)});
    interp.call({list, "delete", 0, "end"});
    std::size_t widest = 0;
    for (const std::string& tag : hidden->second) {
        // at() throws for an unknown tag; draw_events adds a hidden tag to both maps and clears
        // both together, so it is found here.
        const RunTime& rt = *entries.by_tag.at(tag);
        const std::string label = rt.start.hh_mm() + "  " + _entry_name(rt);
        widest = std::max(widest, label.size());
        interp.call({list, "insert", "end", label});
    }
    // Row n of the list stands for tag n here; the choose command relies on the two having the
    // same order.
    entries.hidden_shown = hidden->second;
    // As high as there are rows; the width is kept from 12 to 60, so a widest label of 8 gives 12
    // and one of 95 gives 60.
    interp.call({list, "configure", "-height", static_cast<std::int64_t>(hidden->second.size()), "-width",
                 static_cast<std::int64_t>(std::min<std::size_t>(std::max<std::size_t>(widest, 12), 60))});
    interp.call({list, "selection", "clear", 0, "end"});
    // Selecting only highlights the row; activating it, next, is what lets Return choose it before
    // an arrow key is pressed.
    interp.call({list, "selection", "set", 0});
    interp.call({list, "activate", 0});
    interp.call({"wm", "geometry", path, "+" + std::to_string(x) + "+" + std::to_string(y)});
    interp.call({"wm", "deiconify", path});
    interp.call({"raise", path});
    // Lets Tk carry out the pending layout and showing first, as a grab fails on a window that is
    // not viewable.
    interp.call({"update", "idletasks"});
    // Forced, because the window manager does not hand the focus to a window it does not manage;
    // without it Return and Escape would not reach the list.
    interp.call({"focus", "-force", list});
    try {
        // With the grab, a click elsewhere in the program reaches the `outside` command and closes
        // the list.
        interp.call({"grab", path});
    } catch (const ToolkitError&) {
        // Not viewable yet (no window manager has shown it): it still closes
        // on Escape and on choosing a row.
    }
}

}  // namespace

// Builds the widgets and commands but draws no week: the canvas stays empty until draw_calendar.
// `open_details` may be empty; a double click then does nothing. The order of packing matters: the
// legend and the scrollbars come before the canvas, so a small window takes space from the canvas
// first.
Calendar create_calendar(const tk::Widget& parent, const Theme& theme,
                         std::function<void(const RunTime&)> open_details) {
    tk::Widget legend = tk::Widget::create(parent, "ttk::frame", "legend", {{"-padding", Obj::list({6, 3})}});
    legend.pack({{"-side", "bottom"}, {"-fill", "x"}});
    // _draw_legend_badge finds this canvas again by its name, "badge", under the legend's path.
    tk::Widget::create(legend, "canvas", "badge", {{"-width", 16}, {"-height", 16}, {"-highlightthickness", 0}})
        .pack({{"-side", "left"}, {"-padx", Obj::list({0, 4})}});
    tk::Widget::create(legend, "ttk::label", "conflict", {{"-text", CONFLICT_LEGEND}}).pack({{"-side", "left"}});
    tk::Widget::create(legend, "ttk::label", "more", {{"-text", MORE_LEGEND}})
        .pack({{"-side", "left"}, {"-padx", Obj::list({24, 0})}});
    tk::Widget frame = tk::Widget::create(parent, "ttk::frame", "view");
    frame.pack({{"-fill", "both"}, {"-expand", 1}});
    // The scrollbars need the canvas's path before the canvas exists, so it is put together here
    // and must match the name given to the canvas below.
    const std::string canvas_path = frame.path() + ".canvas";
    tk::Widget vertical = tk::Widget::create(frame, "ttk::scrollbar", "vertical",
                                             {{"-orient", "vertical"}, {"-command", Obj::list({canvas_path, "yview"})}});
    vertical.pack({{"-side", "right"}, {"-fill", "y"}});
    tk::Widget horizontal = tk::Widget::create(
        frame, "ttk::scrollbar", "horizontal",
        {{"-orient", "horizontal"}, {"-command", Obj::list({canvas_path, "xview"})}});
    horizontal.pack({{"-side", "bottom"}, {"-fill", "x"}});
    tk::Widget canvas = tk::Widget::create(frame, "canvas", "canvas",
                                           {{"-background", _colour(theme.background)}, {"-highlightthickness", 0}});
    canvas.pack({{"-side", "left"}, {"-fill", "both"}, {"-expand", 1}});

    // The hour labels, the day headings and the corner between them, over
    // the drawing's edges (made after it, so they stand in front of it).
    const auto overlay = [&](const char* name, const char* type, tk::Options options) {
        options.push_back({"-background", _colour(theme.background)});
        // A canvas has a focus border by default, which would push the labels out of line with the
        // drawing.
        if (std::string_view(type) == "canvas") options.push_back({"-highlightthickness", 0});
        return tk::Widget::create(frame, type, name, options);
    };
    // The scroll region is as high as the drawing's, and the header's below is as wide, so the
    // same scroll fraction shows the same hours or days in both.
    tk::Widget hours = overlay("hours", "canvas", {{"-width", LEFT}, {"-scrollregion", Obj::list({0, 0, LEFT, CALENDAR_HEIGHT})}});
    tk::Widget header = overlay("header", "canvas", {{"-height", TOP}, {"-scrollregion", Obj::list({0, 0, CALENDAR_WIDTH, TOP})}});
    tk::Widget corner = overlay("corner", "frame", {{"-borderwidth", 0}});
    tk::Interpreter& interp = frame.interpreter();
    interp.call({"place", hours.path(), "-in", canvas.path(), "-x", 0, "-y", 0, "-width", LEFT, "-relheight", 1});
    interp.call({"place", header.path(), "-in", canvas.path(), "-x", 0, "-y", 0, "-relwidth", 1, "-height", TOP});
    interp.call({"place", corner.path(), "-in", canvas.path(), "-x", 0, "-y", 0, "-width", LEFT, "-height", TOP});
    // The wheel and the other bindings of the drawing work over them too.
    for (const tk::Widget* edge : {&hours, &header, &corner})
        interp.call({"bindtags", edge->path(),
                     Obj::list({edge->path(), canvas.path(), interp.call({"winfo", "class", edge->path()}),
                                interp.call({"winfo", "toplevel", edge->path()}), "all"})});

    // Shared because the Calendar is copied into the commands and to the caller: what a draw
    // stores is seen by all copies. That is also why the command names can be filled in after the
    // Calendar is made.
    auto entries = std::make_shared<CalendarEntries>();
    // The last two windows are only named here; they are created when first shown.
    Calendar calendar{frame, canvas, vertical, horizontal, entries, header, hours, corner,
                      tk::Widget(interp, frame.path() + ".tooltip"), tk::Widget(interp, frame.path() + ".more"),
                      legend};
    // Takes a tag, from a double click on an entry or from a row of the hidden list, and opens its
    // run time. A tag that is not in the map is ignored.
    entries->details_command = canvas.command_with_args(
        [entries, open_details = std::move(open_details)](const std::vector<Obj>& args) {
            if (args.empty()) return Obj();
            const auto it = entries->by_tag.find(args.front().text());
            if (it != entries->by_tag.end() && open_details) open_details(*it->second);
            return Obj();
        });
    // Entering an entry: the hand cursor and the tooltip; leaving it: neither.
    entries->hover_command = canvas.command_with_args([calendar](const std::vector<Obj>& args) {
        if (args.size() < 2) return Obj();
        const bool entering = args[1].to_bool();
        // An empty cursor name returns the canvas to its usual cursor.
        calendar.canvas.configure({{"-cursor", entering ? "hand2" : ""}});
        const auto it = calendar.entries->by_tag.find(args[0].text());
        // A "(+n)" marker uses this command too, but its tag is not in by_tag: it gets the hand
        // cursor and no tooltip.
        if (!entering || it == calendar.entries->by_tag.end()) {
            _hide_tooltip(calendar);
            return Obj();
        }
        tk::Interpreter& in = calendar.canvas.interpreter();
        // Without pointer positions the tooltip opens at the canvas's top left corner on the
        // screen.
        _show_tooltip(calendar, *it->second, _position(args, 2, in.call({"winfo", "rootx", calendar.canvas.path()}).to_int()),
                      _position(args, 3, in.call({"winfo", "rooty", calendar.canvas.path()}).to_int()));
        return Obj();
    });
    entries->more_command = canvas.command_with_args([calendar](const std::vector<Obj>& args) {
        if (args.empty()) return Obj();
        tk::Interpreter& in = calendar.canvas.interpreter();
        // The tooltip goes first, so that it does not stay beside or over the list.
        _hide_tooltip(calendar);
        _show_hidden(calendar, args[0].text(), _position(args, 1, in.call({"winfo", "rootx", calendar.canvas.path()}).to_int()),
                     _position(args, 2, in.call({"winfo", "rooty", calendar.canvas.path()}).to_int()));
        return Obj();
    });
    // The headings follow the drawing sideways, the hour labels up and down.
    entries->scrolled_x_command = canvas.command_with_args([vertical, horizontal, header](const std::vector<Obj>& args) {
        if (args.size() < 2) return Obj();
        horizontal.call({"set", args[0], args[1]});
        header.call({"xview", "moveto", args[0]});
        return Obj();
    });
    entries->scrolled_y_command = canvas.command_with_args([vertical, hours](const std::vector<Obj>& args) {
        if (args.size() < 2) return Obj();
        vertical.call({"set", args[0], args[1]});
        hours.call({"yview", "moveto", args[0]});
        return Obj();
    });
    // The scrollbars move only the canvas, which then reports its new view through these commands.
    // Scrolling by wheel, by bar or from code thus takes the headings and hour labels along.
    canvas.configure({{"-xscrollcommand", entries->scrolled_x_command}, {"-yscrollcommand", entries->scrolled_y_command}});
    return calendar;
}

void _draw_legend_badge(const Calendar& calendar, const Theme& theme);

// Redraws the whole calendar; create_calendar must have run. Items drawn later lie in front, so
// the grid comes first, then the boxes, then the line of the current time across them.
void draw_calendar(const Calendar& calendar, const RunTimeList& runtimes, const Theme& theme, const CalendarWeek& week) {
    const tk::Widget& canvas = calendar.canvas;
    // Stored before anything is drawn, because _draw_now_line takes the week's Monday from here,
    // also when draw_now_line calls it later without a week.
    calendar.entries->week = week;
    // Only the address is kept, for the tooltip and the hidden list, so the theme must live until
    // the next draw replaces it.
    calendar.entries->theme = &theme;
    canvas.call({"delete", "all"});
    canvas.configure({{"-background", _colour(theme.background)},
                      {"-scrollregion", Obj::list({0, 0, CALENDAR_WIDTH, CALENDAR_HEIGHT})}});
    draw_header(canvas, theme, week);
    draw_hours(canvas, theme, CALENDAR_WIDTH);
    draw_day_lines(canvas, theme, CALENDAR_HEIGHT);
    draw_events(calendar, theme, runtimes);
    _draw_now_line(calendar, theme, week.now);
    _draw_legend_badge(calendar, theme);

    // The edges that stay in view: the same headings and hour labels.
    calendar.header.call({"delete", "all"});
    calendar.header.configure({{"-background", _colour(theme.background)}});
    draw_header(calendar.header, theme, week);
    calendar.hours.call({"delete", "all"});
    calendar.hours.configure({{"-background", _colour(theme.background)}});
    const Obj font = ui_font(10, true);
    for (int hour = 0; hour < 24; ++hour) {
        // The same heights as in draw_hours, including the TOP pixels above midnight that the
        // corner covers, so the labels stay level with the grid lines.
        const int y = TOP + HOUR_HEIGHT * hour;
        calendar.hours.call({"create", "text", LEFT / 2, y + 10, "-text",
                             zero_padded(static_cast<std::uint64_t>(hour), 2) + ":00", "-font", font, "-fill",
                             _colour(theme.text)});
    }
    calendar.corner.configure({{"-background", _colour(theme.background)}});
}

// Moves the line without a redraw of the week. When `now` is missing or outside the week on show,
// the old line goes and no new one is drawn.
void draw_now_line(const Calendar& calendar, const Theme& theme, const std::optional<DateTime>& now) {
    calendar.canvas.call({"delete", "now"});
    _draw_now_line(calendar, theme, now);
}

void _draw_now_line(const Calendar& calendar, const Theme& theme, const std::optional<DateTime>& now) {
    const tk::Widget& canvas = calendar.canvas;
    const std::optional<DateTime>& monday = calendar.entries->week.monday;
    if (!now || !monday) return;
    const std::int64_t day = now->date().seconds_since(monday->date()) / 86400;
    // The comparison of dates drops the days before the Monday, the limit of 6 those after the
    // Sunday.
    if (now->date() < monday->date() || day > 6) return;
    const int x = LEFT + DAY_WIDTH * static_cast<int>(day);
    // 14:30 lies 14 and a half hour heights below TOP. Dividing by 60.0 keeps the fraction of a
    // pixel that whole numbers would drop.
    const double y = TOP + HOUR_HEIGHT * now->hour() + HOUR_HEIGHT * now->minute() / 60.0;
    // One pixel is left free at both sides, so the day lines stay visible. The tag "now" is what
    // draw_now_line deletes.
    canvas.call({"create", "line", x + 1, y, x + DAY_WIDTH - 1, y, "-fill", _colour(theme.accent), "-width", 2, "-tags",
                 Obj::list({"now"})});
}

// `day` must be 0 to 6, as it indexes DAYS unchecked. The date is counted from the Monday and may
// run into the next month: with a Monday on 30 June, day 2 ends in "02.07.".
std::string day_heading(int day, const std::optional<DateTime>& monday) {
    const std::string name = DAYS[static_cast<std::size_t>(day)];
    if (!monday) return name;
    const DateTime date = monday->add_days(day);
    return name + " " + zero_padded(static_cast<std::uint64_t>(date.day()), 2) + "." +
           zero_padded(static_cast<std::uint64_t>(date.month()), 2) + ".";
}

std::string _entry_tooltip(const RunTime& rt) {
    // Stands in for a run time without an event, whose name is then empty and whose group shows as
    // "-".
    static const Event none;
    const Event& event = rt.event ? *rt.event : none;
    constexpr std::size_t kMaxTooltipCharacters = 300;
    // The tooltip wraps its text, so it has room for 300 characters where an entry's name is cut
    // at 200; the cut is marked in the same way.
    const std::string_view name = first_characters(event.name, kMaxTooltipCharacters);
    return std::string(name) + (name.size() < event.name.size() ? "\u2026" : "") + "\nGroup: " + _or_dash(event.group) + "\nStart: " + _details_time(rt.start);
}

void draw_header(const tk::Widget& canvas, const Theme& theme, const CalendarWeek& week) {
    const Obj font = ui_font(12, true);
    for (int i = 0; i < 7; ++i) {
        const int x = LEFT + DAY_WIDTH * i;
        // Needs both the Monday and the current time; in a week without today no heading is
        // marked.
        const bool today = week.monday && week.now && week.now->same_date(week.monday->add_days(i));
        canvas.call({"create", "rectangle", x, 0, x + DAY_WIDTH, TOP, "-fill",
                     _colour(today ? theme.accent : theme.calendar_header), "-outline", _colour(theme.calendar_grid)});
        canvas.call({"create", "text", x + DAY_WIDTH / 2, TOP / 2.0, "-text", day_heading(i, week.monday), "-font", font,
                     "-fill", _colour(today ? theme.accent_text : theme.text)});
    }
}

// Draws the labels and the line at the top of each hour; the labels stand 10 pixels below their
// line. `total_width` is the x at which the lines end.
void draw_hours(const tk::Widget& canvas, const Theme& theme, int total_width) {
    const Obj font = ui_font(10, true);
    for (int hour = 0; hour < 24; ++hour) {
        const int y = TOP + HOUR_HEIGHT * hour;
        const std::string label = zero_padded(static_cast<std::uint64_t>(hour), 2) + ":00";
        canvas.call({"create", "text", LEFT / 2, y + 10, "-text", label, "-font", font, "-fill", _colour(theme.text)});
        canvas.call({"create", "line", LEFT, y, total_width, y, "-fill", _colour(theme.calendar_grid)});
    }
    // The loop draws the lines at the start of the hours, so the end of the last one needs its
    // own.
    canvas.call({"create", "line", LEFT, CALENDAR_HEIGHT, total_width, CALENDAR_HEIGHT, "-fill",
                 _colour(theme.calendar_grid)});
}

void draw_day_lines(const tk::Widget& canvas, const Theme& theme, int total_height) {
    // Up to and including 7, as seven columns have eight edges.
    for (int d = 0; d <= 7; ++d) {
        const int x = LEFT + DAY_WIDTH * d;
        canvas.call({"create", "line", x, TOP, x, total_height, "-fill", _colour(theme.calendar_grid)});
    }
}

// The badge of a conflicting start: a small square in the theme's danger
// colour with "!" on it, at the right end of the entry's bar.
void _draw_conflict_badge(const tk::Widget& canvas, int x, int y, const Obj& danger, const std::string& tag) {
    canvas.call({"create", "rectangle", x, y, x + 14, y + 14, "-fill", danger, "-outline", danger, "-tags",
                 Obj::list({tag, "conflict_badge"})});
    // The "!" is black or white enough to read on the danger colour, since its ink is computed
    // from that colour and not taken from the theme.
    canvas.call({"create", "text", x + 7, y + 7, "-text", "!", "-font", ui_font(9, true), "-fill",
                 get_contrast_text_color(danger.text()), "-tags", Obj::list({tag, "conflict_badge"})});
}

void _draw_legend_badge(const Calendar& calendar, const Theme& theme) {
    // Refers to the canvas create_calendar made and creates nothing. It is repainted with each
    // draw, so it follows the theme.
    const tk::Widget badge(calendar.canvas.interpreter(), calendar.legend.path() + ".badge");
    badge.call({"delete", "all"});
    badge.configure({{"-background", _colour(theme.background)}});
    // From 1 to 15 in both directions, which fits the 16 pixel canvas.
    _draw_conflict_badge(badge, 1, 1, _colour(theme.danger), "badge");
}

// Draws a box for each hour that has starts and fills the tag maps to match. The earlier items
// must be gone from the canvas, as draw_calendar sees to, because the same day and hour give the
// same tags again.
void draw_events(const Calendar& calendar, const Theme& theme, const RunTimeList& runtimes) {
    CalendarEntries& entries = *calendar.entries;
    // Cleared before the check for an empty list, so that a week without run times leaves no tags
    // of the week before.
    entries.by_tag.clear();
    entries.hidden_by_marker.clear();
    if (runtimes.empty()) return;
    const tk::Widget& canvas = calendar.canvas;
    tk::Interpreter& interp = canvas.interpreter();
    const Obj title_font = ui_font(12, true), entry_font = ui_font(10), marker_font = ui_font(8, true);
    const Obj cell = _colour(theme.calendar_cell), grid = _colour(theme.calendar_grid), text = _colour(theme.text),
              danger = _colour(theme.danger);

    for (const Box& box : _boxes(runtimes)) {
        // Boxes stand 5 pixels inside their day column and below their hour line.
        const int x = LEFT + DAY_WIDTH * box.day + 5;
        const int y = TOP + HOUR_HEIGHT * box.hour + 5;
        // Names the box in its tags: day 2 at 14 o'clock gives "2_14", and from it "event_2_14_0",
        // "more_2_14" and "hidden_2_14_8".
        const std::string place = std::to_string(box.day) + "_" + std::to_string(box.hour);
        canvas.call({"create", "rectangle", x, y, x + 200, y + 210, "-fill", cell, "-outline", grid});
        const std::string hour = zero_padded(static_cast<std::uint64_t>(box.hour), 2) + ":00";
        canvas.call({"create", "text", x + 6, y + 6, "-text", hour, "-anchor", "nw", "-font", title_font, "-fill", text});
        const std::size_t shown = std::min(box.runtimes.size(), kEntriesPerBox);
        int yy = y + kFirstEntry;
        for (std::size_t k = 0; k < shown; ++k, yy += kEntryStep) {
            const RunTimePtr& entry = *box.runtimes[k];
            const RunTime& rt = *entry;
            const std::string back = rt.event ? rt.event->back_color : "";
            const std::string font_color = rt.event ? rt.event->font_color : "";
            const std::string fill = radioboss_color_to_hex(back, "#EEEEEE");
            // The fallback ink is computed from the fill actually used, the grey one included, so
            // it suits the bar whichever colour that has.
            const std::string ink = radioboss_color_to_hex(font_color, get_contrast_text_color(fill));
            const std::string tag = "event_" + place + "_" + std::to_string(k);
            canvas.call({"create", "rectangle", x + 4, yy, x + 196, yy + 18, "-fill", fill, "-outline",
                         rt.conflict ? danger : grid, "-width", rt.conflict ? 3 : 1, "-tags", Obj::list({tag})});
            // The text stays inside its bar: a longer one ends in "…" (the
            // tooltip has it whole).
            // A conflict's badge takes the bar's right end.
            const std::string label = tk::fit_text(interp, entry_font, rt.start.hh_mm() + "  " + _entry_name(rt),
                                                   rt.conflict ? kEntryTextWidth - 18 : kEntryTextWidth);
            canvas.call({"create", "text", x + 8, yy + 9, "-text", label, "-anchor", "w", "-font", entry_font, "-fill",
                         ink, "-tags", Obj::list({tag})});
            // The badge spans x + 179 to x + 193 in a bar that ends at x + 196. The text starts at
            // x + 8 and is 166 wide at most here, so it ends by x + 174, clear of the badge.
            if (rt.conflict) _draw_conflict_badge(canvas, x + 179, yy + 2, danger, "badge_" + tag);
            // The tag travels with the command as its argument. Binding a tag again replaces its
            // earlier binding, so redraws do not add up.
            canvas.call({"bind", tag, "<Double-Button-1>", Obj::list({entries.details_command, tag})});
            canvas.call({"bind", tag, "<Enter>", Obj::list({entries.hover_command, tag, 1, "%X", "%Y"})});
            canvas.call({"bind", tag, "<Leave>", Obj::list({entries.hover_command, tag, 0})});
            entries.by_tag[tag] = entry;
        }
        // The box's conflicting starts, counted in its title row.
        const auto conflicting = static_cast<std::size_t>(std::count_if(
            box.runtimes.begin(), box.runtimes.end(), [](const auto& entry) { return (*entry)->conflict; }));
        // The count covers the whole box, so conflicts among the starts that are not shown are
        // announced as well.
        if (conflicting > 0)
            canvas.call({"create", "text", x + 64, y + 16, "-text", "\u26A0 " + std::to_string(conflicting), "-anchor",
                         "w", "-font", marker_font, "-fill", danger, "-tags", Obj::list({"conflicts_" + place})});
        if (box.runtimes.size() > shown) {
            // The box is full: how many are not shown, in its title row; a
            // click lists them.
            const std::string marker = "more_" + place;
            std::vector<std::string>& hidden = entries.hidden_by_marker[marker];
            // With 10 run times in a box, 0 to 7 are drawn, 8 and 9 are hidden, and the marker
            // reads "(+2)".
            for (std::size_t k = shown; k < box.runtimes.size(); ++k) {
                const std::string tag = "hidden_" + place + "_" + std::to_string(k);
                // No canvas item has this tag; it lets a row of the hidden list find its run time
                // through the same map as a drawn entry.
                entries.by_tag[tag] = *box.runtimes[k];
                hidden.push_back(tag);
            }
            canvas.call({"create", "text", x + 194, y + 16, "-text", "(+" + std::to_string(box.runtimes.size() - shown) + ")",
                         "-anchor", "e", "-font", marker_font, "-fill", text, "-tags", Obj::list({marker})});
            canvas.call({"bind", marker, "<ButtonRelease-1>", Obj::list({entries.more_command, marker, "%X", "%Y"})});
            canvas.call({"bind", marker, "<Enter>", Obj::list({entries.hover_command, marker, 1})});
            canvas.call({"bind", marker, "<Leave>", Obj::list({entries.hover_command, marker, 0})});
        }
    }
}

// What a run time's end is: the start of the next run time of the week, or
// the end of the week after its last one.
std::string _details_next_start(const RunTime& rt) {
    // The Sunday of the start's own week at 23:59:59: for a start on a Wednesday (2) that is four
    // days later.
    const DateTime sunday_end = rt.start.add_days(6 - rt.start.weekday()).at_time(23, 59, 59);
    if (rt.end == sunday_end) return "the last start of its week";
    // The day is named only when the next start falls on another one; otherwise the time is
    // enough.
    return "next start in the schedule: " + (rt.end.same_date(rt.start) ? rt.end.hh_mm_ss() : _details_time(rt.end));
}

// A missing ID or group shows as "-", while a missing file or description loses its line
// altogether.
std::string _event_details_text(const RunTime& rt) {
    static const Event none;
    const Event& event = rt.event ? *rt.event : none;
    std::string text = "Event: " + event.name + "\nID: " + _or_dash(event.id) + "\nGroup: " + _or_dash(event.group);
    if (!event.filename.empty()) text += "\nFile: " + event.filename;
    if (!event.description.empty()) text += "\nDescription: " + event.description;
    return text + "\n\nStart: " + _details_time(rt.start) + " \u00B7 " + _details_next_start(rt) + "\n\n" +
           _conflict_block(rt);
}

// These are the event's own colours: the grey fill and the computed ink that draw_events puts in
// for missing ones are not used here.
std::vector<tk::Swatch> _event_details_swatches(const RunTime& rt) {
    const std::string back = rt.event ? rt.event->back_color : "";
    const std::string font = rt.event ? rt.event->font_color : "";
    return {{"Background", radioboss_color_to_hex(back, "")}, {"Text", radioboss_color_to_hex(font, "")}};
}

void show_event_details(tk::Dialogs& dialogs, const RunTime& rt) {
    dialogs.show_details("Event Details", _event_details_text(rt), _event_details_swatches(rt));
}

}  // namespace tallomar
