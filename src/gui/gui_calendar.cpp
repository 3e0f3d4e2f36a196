#include "gui/gui_calendar.h"

#include <cstdio>
#include <vector>

#include "public/public_colors.h"
#include "util/text.h"

namespace tallomar {
namespace {

using tk::Obj;

Obj _colour(std::string_view colour) { return Obj(colour); }

// The value of a decimal text modulo 2^24 (all that a colour keeps), or
// nothing for text that is not a whole number or is negative.
std::optional<std::uint32_t> _colorref(std::string_view value) {
    const std::string text = trim(value);
    if (!parse_whole_number(text)) return std::nullopt;
    std::string_view digits = text;
    const bool negative = digits.front() == '-';
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    std::uint32_t low = 0;
    bool zero = true;
    for (char digit : digits) {
        low = (low * 10 + static_cast<std::uint32_t>(digit - '0')) & 0xFFFFFF;
        zero = zero && digit == '0';
    }
    if (negative && !zero) return std::nullopt;
    return low;
}

// Where a box's entries stand below its top, how far apart, and the lowest
// place one may start at: a box shows this many entries at most.
constexpr int kFirstEntry = 28;
constexpr int kEntryStep = 24;
constexpr int kLastEntry = 200;
constexpr std::size_t kEntriesPerBox = (kLastEntry - kFirstEntry) / kEntryStep + 1;

struct Box {
    int day;
    int hour;
    // The run times the box can show, in list order, and how many it has.
    std::vector<const RunTimePtr*> runtimes;
    std::size_t count = 0;
};

// The run times by (day, hour) of the week that starts on the Monday of the
// first run time, in order of first appearance; days outside 0-6 left out.
std::vector<Box> _boxes(const RunTimeList& runtimes) {
    const DateTime first = runtimes.front()->start;
    const DateTime anchor = first.date().add_days(-first.weekday());
    std::vector<Box> boxes;
    std::array<int, 7 * 24> index;
    index.fill(-1);
    for (const RunTimePtr& rt : runtimes) {
        const std::int64_t day = rt->start.date().seconds_since(anchor) / 86400;
        if (day < 0 || day > 6) continue;
        const int hour = rt->start.hour();
        int& slot = index[static_cast<std::size_t>(day * 24 + hour)];
        if (slot < 0) {
            slot = static_cast<int>(boxes.size());
            boxes.push_back({static_cast<int>(day), hour, {}});
        }
        Box& box = boxes[static_cast<std::size_t>(slot)];
        if (box.runtimes.size() < kEntriesPerBox) box.runtimes.push_back(&rt);
        ++box.count;
    }
    return boxes;
}

std::string _details_time(const DateTime& time) {
    return english_day_name(time.weekday()) + ", " + time.dotted_date_time();
}

std::string _or_dash(const std::string& text) { return text.empty() ? "-" : text; }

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
    return shown.size() == rt.event->name.size() ? rt.event->name : std::string(shown) + "\u2026";
}

}  // namespace

Calendar create_calendar(const tk::Widget& parent, const Theme& theme,
                         std::function<void(const RunTime&)> open_details) {
    tk::Widget frame = tk::Widget::create(parent, "ttk::frame", "view");
    frame.pack({{"-fill", "both"}, {"-expand", 1}});
    const std::string canvas_path = frame.path() + ".canvas";
    tk::Widget vertical = tk::Widget::create(frame, "ttk::scrollbar", "vertical",
                                             {{"-orient", "vertical"}, {"-command", Obj::list({canvas_path, "yview"})}});
    vertical.pack({{"-side", "right"}, {"-fill", "y"}});
    tk::Widget horizontal = tk::Widget::create(
        frame, "ttk::scrollbar", "horizontal",
        {{"-orient", "horizontal"}, {"-command", Obj::list({canvas_path, "xview"})}});
    horizontal.pack({{"-side", "bottom"}, {"-fill", "x"}});
    tk::Widget canvas = tk::Widget::create(frame, "canvas", "canvas",
                                           {{"-background", _colour(theme.background)},
                                            {"-highlightthickness", 0},
                                            {"-yscrollcommand", Obj::list({vertical.path(), "set"})},
                                            {"-xscrollcommand", Obj::list({horizontal.path(), "set"})}});
    canvas.pack({{"-side", "left"}, {"-fill", "both"}, {"-expand", 1}});

    auto entries = std::make_shared<CalendarEntries>();
    entries->details_command = canvas.command_with_args(
        [entries, open_details = std::move(open_details)](const std::vector<Obj>& args) {
            if (args.empty()) return Obj();
            const auto it = entries->by_tag.find(args.front().text());
            if (it != entries->by_tag.end() && open_details) open_details(*it->second);
            return Obj();
        });
    return Calendar{frame, canvas, vertical, horizontal, std::move(entries)};
}

void draw_calendar(const Calendar& calendar, const RunTimeList& runtimes, const Theme& theme) {
    const tk::Widget& canvas = calendar.canvas;
    canvas.call({"delete", "all"});
    canvas.configure({{"-background", _colour(theme.background)},
                      {"-scrollregion", Obj::list({0, 0, CALENDAR_WIDTH, CALENDAR_HEIGHT})}});
    draw_header(canvas, theme);
    draw_hours(canvas, theme, CALENDAR_WIDTH);
    draw_day_lines(canvas, theme, CALENDAR_HEIGHT);
    draw_events(calendar, theme, runtimes);
}

void draw_header(const tk::Widget& canvas, const Theme& theme) {
    const Obj font = ui_font(12, true);
    for (int i = 0; i < 7; ++i) {
        const int x = LEFT + DAY_WIDTH * i;
        canvas.call({"create", "rectangle", x, 0, x + DAY_WIDTH, TOP, "-fill", _colour(theme.calendar_header),
                     "-outline", _colour(theme.calendar_grid)});
        canvas.call({"create", "text", x + DAY_WIDTH / 2, TOP / 2.0, "-text", DAYS[static_cast<std::size_t>(i)],
                     "-font", font, "-fill", _colour(theme.text)});
    }
}

void draw_hours(const tk::Widget& canvas, const Theme& theme, int total_width) {
    const Obj font = ui_font(10, true);
    for (int hour = 0; hour < 24; ++hour) {
        const int y = TOP + HOUR_HEIGHT * hour;
        const std::string label = zero_padded(static_cast<std::uint64_t>(hour), 2) + ":00";
        canvas.call({"create", "text", LEFT / 2, y + 10, "-text", label, "-font", font, "-fill", _colour(theme.text)});
        canvas.call({"create", "line", LEFT, y, total_width, y, "-fill", _colour(theme.calendar_grid)});
    }
    canvas.call({"create", "line", LEFT, CALENDAR_HEIGHT, total_width, CALENDAR_HEIGHT, "-fill",
                 _colour(theme.calendar_grid)});
}

void draw_day_lines(const tk::Widget& canvas, const Theme& theme, int total_height) {
    for (int d = 0; d <= 7; ++d) {
        const int x = LEFT + DAY_WIDTH * d;
        canvas.call({"create", "line", x, TOP, x, total_height, "-fill", _colour(theme.calendar_grid)});
    }
}

void draw_events(const Calendar& calendar, const Theme& theme, const RunTimeList& runtimes) {
    CalendarEntries& entries = *calendar.entries;
    entries.by_tag.clear();
    if (runtimes.empty()) return;
    const tk::Widget& canvas = calendar.canvas;
    const Obj title_font = ui_font(12, true), entry_font = ui_font(10), marker_font = ui_font(8, true);
    const Obj cell = _colour(theme.calendar_cell), grid = _colour(theme.calendar_grid), text = _colour(theme.text),
              danger = _colour(theme.danger);
    const Obj enter = Obj::list({canvas.path(), "configure", "-cursor", "hand2"});
    const Obj leave = Obj::list({canvas.path(), "configure", "-cursor", ""});

    for (const Box& box : _boxes(runtimes)) {
        const int x = LEFT + DAY_WIDTH * box.day + 5;
        const int y = TOP + HOUR_HEIGHT * box.hour + 5;
        canvas.call({"create", "rectangle", x, y, x + 200, y + 210, "-fill", cell, "-outline", grid});
        const std::string hour = zero_padded(static_cast<std::uint64_t>(box.hour), 2) + ":00";
        canvas.call({"create", "text", x + 6, y + 6, "-text", hour, "-anchor", "nw", "-font", title_font, "-fill", text});
        int yy = y + kFirstEntry;
        std::size_t k = 0;
        for (const RunTimePtr* entry : box.runtimes) {
            const RunTime& rt = **entry;
            const std::string back = rt.event ? rt.event->back_color : "";
            const std::string font_color = rt.event ? rt.event->font_color : "";
            const std::string fill = radioboss_color_to_hex(back, "#EEEEEE");
            const std::string ink = radioboss_color_to_hex(font_color, get_contrast_text_color(fill));
            const std::string tag =
                "event_" + std::to_string(box.day) + "_" + std::to_string(box.hour) + "_" + std::to_string(k);
            canvas.call({"create", "rectangle", x + 4, yy, x + 196, yy + 18, "-fill", fill, "-outline",
                         rt.conflict ? danger : grid, "-width", rt.conflict ? 3 : 1, "-tags", Obj::list({tag})});
            canvas.call({"create", "text", x + 8, yy + 9, "-text", rt.start.hh_mm() + "  " + _entry_name(rt),
                         "-anchor", "w", "-font", entry_font, "-fill", ink, "-tags", Obj::list({tag})});
            canvas.call({"bind", tag, "<Double-Button-1>", Obj::list({entries.details_command, tag})});
            canvas.call({"bind", tag, "<Enter>", enter});
            canvas.call({"bind", tag, "<Leave>", leave});
            entries.by_tag[tag] = *entry;
            yy += kEntryStep;
            ++k;
            if (yy > y + kLastEntry) {
                // The box is full: how many are not shown, in its title row.
                if (box.count > k)
                    canvas.call({"create", "text", x + 194, y + 16, "-text", "(+" + std::to_string(box.count - k) + ")",
                                 "-anchor", "e", "-font", marker_font, "-fill", "red"});
                break;
            }
        }
    }
}

std::string radioboss_color_to_hex(std::string_view value, std::string_view fallback) {
    const std::optional<std::uint32_t> colorref = _colorref(value);
    if (!colorref) return std::string(fallback);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", *colorref & 0xFF, (*colorref >> 8) & 0xFF,
                  (*colorref >> 16) & 0xFF);
    return buffer;
}

std::string get_contrast_text_color(std::string_view background) {
    // Text that is not UTF-8 cannot be read here (contrast_color would read
    // what is left once the stray bytes are dropped).
    if (!is_valid_utf8(background)) return "#000000";
    return contrast_color(background, "#000000");
}

std::string _event_details_text(const RunTime& rt) {
    static const Event none;
    const Event& event = rt.event ? *rt.event : none;
    return "Event: " + event.name + "\nID: " + _or_dash(event.id) + "\nGroup: " + _or_dash(event.group) +
           "\n\nStart: " + _details_time(rt.start) + "\nEnd: " + _details_time(rt.end) + "\n\n" +
           _conflict_block(rt) + "\n\nBackColor: " + _or_dash(event.back_color) +
           "\nFontColor: " + _or_dash(event.font_color);
}

void show_event_details(tk::Dialogs& dialogs, const RunTime& rt) {
    dialogs.show_info("Event Details", _event_details_text(rt));
}

}  // namespace tallomar
