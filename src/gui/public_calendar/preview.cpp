#include "gui/public_calendar/preview.h"

#include <array>
#include <ostream>
#include <set>
#include <utility>

#include "gui/theme_manager.h"
#include "gui/tk/text_fit.h"
#include "public/clock_format.h"
#include "public/page_texts.h"
#include "public/public_colors.h"
#include "schedule/schedule_engine.h"
#include "util/date_time.h"
#include "util/errors.h"

namespace tallomar {
namespace {

using namespace public_tab;
using tk::Obj;

constexpr const char* kPreviewBackground = "#111827";
constexpr const char* kEmptyPreviewForeground = "#D1D5DB";
constexpr const char* kEmptyPreviewText = "Select one or more programs\nto display the live preview.";
constexpr const char* kEmptyPreviewName = "empty";
constexpr const char* kMoreName = "more";
// A card's description shows at most this much; the editor has all of it.
constexpr std::size_t kMaxDescriptionLines = 8;
constexpr std::size_t kMaxDescriptionLineCharacters = 300;
// Room kept for the last line that counts the blocks left out.
constexpr std::int64_t kMoreRoom = 200;

// Space above and below each kind of preview widget.
std::pair<int, int> preview_margins(PreviewSlot::Kind kind) {
    switch (kind) {
        case PreviewSlot::Empty: return {30, 30};
        case PreviewSlot::Heading: return {12, 6};
        case PreviewSlot::More: return {12, 12};
        case PreviewSlot::Card: break;
    }
    return {4, 4};
}

// How each kind of preview widget is packed.
tk::Options preview_packing(PreviewSlot::Kind kind) {
    const auto [above, below] = preview_margins(kind);
    const tk::Obj pady = above == below ? tk::Obj(above) : pad(above, below);
    return {{"-fill", "x"}, {"-padx", kind == PreviewSlot::Empty ? 20 : 12}, {"-pady", pady}};
}

std::string more_text(std::size_t left_out) {
    return std::string(tk::ELLIPSIS) + "and " + std::to_string(left_out) + " more program" + (left_out == 1 ? "" : "s");
}

// The page's "All times shown in {zone}" in its language.
std::string times_shown(const PageTexts& texts, const std::string& zone) {
    for (const auto& [key, text] : texts.script) {
        if (key != "times_shown") continue;
        std::string line = text;
        const std::size_t at = line.find("{zone}");
        if (at != std::string::npos) line.replace(at, 6, zone);
        return line;
    }
    return zone;
}

// A time of a card on the station's clock: "HH:MM" (a midnight end "00:00")
// on the 24-hour clock, as the page's language writes it on the 12-hour one.
std::string card_time(const ClockFormat& clock, const DateTime& time) {
    return clock.twelve_hour ? clock.time_text(time.hour(), time.minute()) : time.hh_mm();
}

// The Monday of the week of the run times (all of one week); none without any.
std::optional<DateTime> monday_of(const RunTimeList& runtimes) {
    for (const RunTimePtr& runtime : runtimes)
        if (runtime) return runtime->start.date().add_days(-runtime->start.weekday());
    return std::nullopt;
}

// The run times of the Monday after the week of `monday`; its warnings were
// given with the week's.
RunTimeList monday_after(const EventList& events, const std::optional<DateTime>& monday) {
    if (!monday) return {};
    std::ostream discard(nullptr);
    return ScheduleEngine(system_clock(), discard).generate_day(events, monday->add_days(7));
}

}  // namespace

LivePreview::LivePreview(TabLife& life, const tk::Widget& pane, const ProgramList& list, const EventList& events,
                         const RunTimeList& runtimes, std::string selection_file, std::function<StationTexts()> station,
                         std::function<std::string()> page_language)
    : life_(life),
      interp_(life.interp),
      list_(list),
      runtimes_(&runtimes),
      monday_(monday_of(runtimes)),
      monday_after_(monday_after(events, monday_)),
      selection_file_(std::move(selection_file)),
      station_(std::move(station)),
      page_language_(std::move(page_language)),
      pane_(pane),
      canvas_(child(pane, "preview.inner.canvas")),
      frame_(child(canvas_, "frame")) {}

void LivePreview::build() {
    const tk::Widget& preview = make(child(pane_, "preview"), "ttk::labelframe", {{"-text", "Live Preview"}});
    preview.pack({{"-fill", "both"}, {"-expand", 1}, {"-padx", pad(8, 0)}});
    make(child(preview, "station"), "ttk::label", {{"-text", _station_line()}, {"-anchor", "w"}})
        .pack({{"-fill", "x"}, {"-padx", 8}, {"-pady", pad(8, 0)}});
    const tk::Widget& inner = make(child(preview, "inner"), "ttk::frame");
    inner.pack({{"-fill", "both"}, {"-expand", 1}, {"-padx", 8}, {"-pady", 8}});
    build_scrolled_canvas(inner, canvas_, {{"-background", kPreviewBackground}});
    // The cards' frame at the canvas's top left: the scroll region follows its
    // size, and it takes the canvas's width.
    make(frame_, "frame", {{"-background", kPreviewBackground}});
    const tk::Widget canvas = canvas_;
    const Obj item = canvas.call({"create", "window", 0, 0, "-anchor", "nw", "-window", frame_.path()});
    frame_.bind("<Configure>",
                life_.guarded([canvas] { canvas.configure({{"-scrollregion", canvas.call({"bbox", "all"})}}); }));
    canvas.bind(
        "<Configure>",
        [alive = life_.alive, canvas, item](const std::vector<Obj>& args) {
            if (*alive && !args.empty()) canvas.call({"itemconfigure", item, "-width", args[0]});
            return Obj();
        },
        {"%w"});
}

std::string LivePreview::_station_line() const {
    const StationTexts station = station_();
    const std::string tagline = station.tagline.empty() ? "" : " \u2013 " + station.tagline;
    return station.name + tagline + " \u00b7 " + times_shown(page_texts(page_language_()), station.timezone_name);
}

void LivePreview::set_schedule(const EventList& events, const RunTimeList& runtimes) {
    runtimes_ = &runtimes;
    monday_ = monday_of(runtimes);
    monday_after_ = monday_after(events, monday_);
    _refresh_preview();
}

bool LivePreview::take_wheel(const std::string& under_pointer, std::int64_t delta) {
    const std::string& canvas = canvas_.path();
    const bool over = under_pointer == canvas || under_pointer.starts_with(canvas + ".");
    if (!over || life_.destroyed || !interp_.call({"winfo", "ismapped", canvas}).to_bool()) return false;
    const std::int64_t units = -(delta / 120);
    if (units != 0) canvas_.call({"yview", "scroll", units, "units"});
    return true;
}

PublicCalendarConfig LivePreview::_build_temporary_config() const {
    PublicCalendarConfig temporary(selection_file_);
    list_.store_ticked(temporary);
    return temporary;
}

// Widgets of earlier previews are used again: a card stays with its block
// (the same event starting at the same time) and is changed only where what
// it shows has changed, so a tick or an edit creates or touches only the
// cards of that program.
void LivePreview::_refresh_preview() {
    child(pane_, "preview.station").configure({{"-text", _station_line()}});
    std::vector<PublicProgramBlock> blocks;
    std::string refusal;
    try {
        if (monday_) blocks = page_blocks(*runtimes_, monday_after_, *monday_, _build_temporary_config());
    } catch (const Error& error) {
        refusal = describe_error(error);
    }
    std::vector<PreviewSlot> order;
    std::map<std::string, PreviewCard> kept;
    if (blocks.empty()) {
        const std::string empty = _preview_label(kEmptyPreviewName);
        interp_.call({empty, "configure", "-text", refusal.empty() ? kEmptyPreviewText : refusal,
                      "-wraplength", refusal.empty() ? 0 : CARD_TEXT_WIDTH});
        order.push_back({empty, PreviewSlot::Empty});
    }
    const PageTexts& texts = page_texts(page_language_());
    clock_ = &clock_format(texts.language, station_().time_format);
    std::array<std::vector<const PublicProgramBlock*>, 7> by_day;
    for (const PublicProgramBlock& block : blocks) by_day[static_cast<std::size_t>(block.start.weekday())].push_back(&block);
    // Cards are placed while they fit into the preview's height; from the
    // first that does not, the blocks are only counted.
    std::int64_t height = 0;
    std::size_t left_out = 0;
    for (int day = 0; day < 7; ++day) {
        const std::vector<const PublicProgramBlock*>& day_blocks = by_day[static_cast<std::size_t>(day)];
        if (day_blocks.empty()) continue;
        if (left_out > 0) {
            left_out += day_blocks.size();
            continue;
        }
        const std::string heading = _preview_label("day" + std::to_string(day));
        interp_.call({heading, "configure", "-text", texts.day_names[static_cast<std::size_t>(day)]});
        const std::int64_t heading_height = _slot_height(heading, PreviewSlot::Heading);
        bool heading_placed = false;
        for (const PublicProgramBlock* block : day_blocks) {
            if (left_out > 0) {
                ++left_out;
                continue;
            }
            std::string key = block->event_id + '\x1f' + block->start.iso();
            while (kept.count(key)) key += '+';
            const auto found = preview_cards_.find(key);
            const bool reused = found != preview_cards_.end();
            PreviewCard card = reused ? std::move(found->second) : _create_preview_card(*block);
            if (reused) {
                preview_cards_.erase(found);
                _fill_preview_card(card, *block);
            }
            const std::int64_t needed = card.height + (heading_placed ? 0 : heading_height);
            if (height + needed > MAX_PREVIEW_HEIGHT - kMoreRoom) {
                left_out = 1;
            } else {
                if (!heading_placed) order.push_back({heading, PreviewSlot::Heading});
                heading_placed = true;
                order.push_back({card.frame.path(), PreviewSlot::Card});
                height += needed;
            }
            kept.emplace(std::move(key), std::move(card));
        }
    }
    if (left_out > 0) {
        const std::string more = _preview_label(kMoreName);
        interp_.call({more, "configure", "-text", more_text(left_out)});
        order.push_back({more, PreviewSlot::More});
    }
    std::vector<Obj> unused{"destroy"};
    for (const auto& [key, card] : preview_cards_) unused.emplace_back(card.frame.path());
    if (unused.size() > 1) interp_.call(unused);
    preview_cards_ = std::move(kept);
    _pack_preview(order);
}

// A label's requested height is known once it is configured, before it is
// laid out.
std::int64_t LivePreview::_slot_height(const std::string& path, PreviewSlot::Kind kind) const {
    const auto [above, below] = preview_margins(kind);
    return interp_.call({"winfo", "reqheight", path}).to_int() + above + below;
}

// The day heading or the empty-preview text of this name, created at its first use.
std::string LivePreview::_preview_label(const std::string& name) {
    const tk::Widget label = child(frame_, name);
    if (interp_.call({"winfo", "exists", label.path()}).to_bool()) return label.path();
    if (name == kEmptyPreviewName || name == kMoreName) {
        make(label, "label",
             {{"-text", name == kMoreName ? "" : kEmptyPreviewText},
              {"-background", kPreviewBackground},
              {"-foreground", kEmptyPreviewForeground},
              {"-font", ui_font(12)},
              {"-justify", "center"}});
    } else {
        make(label, "label",
             {{"-text", english_day_name(std::stoi(name.substr(3)))},
              {"-background", kPreviewBackground},
              {"-foreground", "white"},
              {"-font", ui_font(15, true)},
              {"-anchor", "w"}});
    }
    return label.path();
}

// Packs the preview's widgets in this order.  When the widgets that stay keep
// their order (a program ticked or unticked), only the widgets that go are
// taken out and those that come are packed into their places; otherwise all
// are packed anew, one call for each run of widgets packed alike.
void LivePreview::_pack_preview(const std::vector<PreviewSlot>& order) {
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

PreviewCard LivePreview::_create_preview_card(const PublicProgramBlock& block) {
    const tk::Widget card = child(frame_, "card" + std::to_string(preview_items_++));
    make(card, "frame", {{"-relief", "solid"}, {"-borderwidth", 1}});
    PreviewCard created{card};
    _fill_preview_card(created, block);
    return created;
}

// Shows the block on the card: the card colour as background of the card and
// its lines, the contrast colour as their text colour; the description when
// there is one, else a strip in the card colour.  Lines are made at their
// first use.
void LivePreview::_fill_preview_card(PreviewCard& card, const PublicProgramBlock& block) {
    const std::string color = block.color.empty() ? DEFAULT_PUBLIC_COLOR : block.color;
    const std::string background = paint_color(color);
    const std::string foreground = contrast_color(color, "#FFFFFF");
    const std::string time = card_time(*clock_, block.start) + " \u2013 " + card_time(*clock_, block.end);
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
    const Obj name_font = ui_font(12, true);
    line("time", time, !fresh, {{"-font", ui_font(9)}, {"-anchor", "w"}}, pad(8, 2));
    line("name", tk::fit_text(interp_, name_font, block.public_name, CARD_TEXT_WIDTH), !fresh,
         {{"-font", name_font}, {"-anchor", "w"}}, pad(0, 2));
    const std::string description_shown =
        tk::first_lines(block.description, kMaxDescriptionLines, kMaxDescriptionLineCharacters);
    // Border, lines with their margins, the card's own margins.
    const auto card_height = [&] {
        const auto line_height = [&](const char* name) {
            return interp_.call({"winfo", "reqheight", child(frame, name).path()}).to_int();
        };
        const auto [above, below] = preview_margins(PreviewSlot::Card);
        return 2 + line_height("time") + 10 + line_height("name") + 2 +
               (card.shows_description ? line_height("description") + 8 : 6) + above + below;
    };

    const tk::Widget description = child(frame, "description");
    const tk::Widget strip = child(frame, "strip");
    const bool described = !block.description.empty();
    if (described && card.shows_description) {
        description.configure({{"-text", description_shown}, {"-background", background}, {"-foreground", foreground}});
        card.height = card_height();
        return;
    }
    if (!described && card.shows_strip) {
        strip.configure({{"-background", background}});
        card.height = card_height();
        return;
    }
    if (card.shows_description) description.destroy();
    if (card.shows_strip) strip.destroy();
    card.shows_description = described;
    card.shows_strip = !described;
    if (described) {
        line("description", description_shown, false,
             {{"-font", ui_font(9)}, {"-anchor", "w"}, {"-justify", "left"}, {"-wraplength", CARD_TEXT_WIDTH}},
             pad(0, 8));
    } else {
        make(strip, "frame", {{"-height", 6}, {"-background", background}}).pack({{"-fill", "x"}});
    }
    card.height = card_height();
}

}  // namespace tallomar
