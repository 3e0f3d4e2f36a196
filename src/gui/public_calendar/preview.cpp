#include "gui/public_calendar/preview.h"

#include <array>
#include <set>
#include <utility>

#include "gui/theme_manager.h"
#include "public/public_colors.h"
#include "util/date_time.h"

namespace tallomar {
namespace {

using namespace public_tab;
using tk::Obj;

constexpr const char* kPreviewBackground = "#111827";
constexpr const char* kEmptyPreviewForeground = "#D1D5DB";
constexpr const char* kEmptyPreviewText = "Select one or more programs\nto display the live preview.";
constexpr const char* kEmptyPreviewName = "empty";

// How each kind of preview widget is packed.
tk::Options preview_packing(PreviewSlot::Kind kind) {
    switch (kind) {
        case PreviewSlot::Empty: return {{"-fill", "x"}, {"-padx", 20}, {"-pady", 30}};
        case PreviewSlot::Heading: return {{"-fill", "x"}, {"-padx", 12}, {"-pady", pad(12, 6)}};
        case PreviewSlot::Card: break;
    }
    return {{"-fill", "x"}, {"-padx", 12}, {"-pady", 4}};
}

}  // namespace

LivePreview::LivePreview(TabLife& life, const tk::Widget& pane, const ProgramList& list, const RunTimeList& runtimes,
                         std::string selection_file)
    : life_(life),
      interp_(life.interp),
      list_(list),
      runtimes_(runtimes),
      selection_file_(std::move(selection_file)),
      pane_(pane),
      canvas_(child(pane, "preview.inner.canvas")),
      frame_(child(canvas_, "frame")) {}

void LivePreview::build() {
    const tk::Widget& preview = make(child(pane_, "preview"), "ttk::labelframe", {{"-text", "Live Preview"}});
    preview.pack({{"-fill", "both"}, {"-expand", 1}, {"-padx", pad(8, 0)}});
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
std::string LivePreview::_preview_label(const std::string& name) {
    const tk::Widget label = child(frame_, name);
    if (interp_.call({"winfo", "exists", label.path()}).to_bool()) return label.path();
    if (name == kEmptyPreviewName) {
        make(label, "label",
             {{"-text", kEmptyPreviewText},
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
    line("time", time, !fresh, {{"-font", ui_font(9)}, {"-anchor", "w"}}, pad(8, 2));
    line("name", block.public_name, !fresh, {{"-font", ui_font(12, true)}, {"-anchor", "w"}}, pad(0, 2));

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
             {{"-font", ui_font(9)}, {"-anchor", "w"}, {"-justify", "left"}, {"-wraplength", 500}}, pad(0, 8));
    } else {
        make(strip, "frame", {{"-height", 6}, {"-background", background}}).pack({{"-fill", "x"}});
    }
}

}  // namespace tallomar
