// The live preview of the Public Calendar tab: the program blocks of the
// ticked rows as cards in their colours, under the heading of their day, on a
// dark scrollable canvas; "Select one or more programs" when there are none.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gui/public_calendar/program_list.h"
#include "gui/public_calendar/tab_support.h"
#include "gui/tk/widget.h"
#include "public/clock_format.h"
#include "public/public_calendar_config.h"
#include "public/public_calendar_engine.h"
#include "public/website_generator.h"
#include "public/website_page.h"
#include "source/models.h"

namespace tallomar {

// One card of the live preview, and what it shows (empty before it is filled).
struct PreviewCard {
    tk::Widget frame;
    std::string shown = "";
    // Which of the two last lines the card has.
    bool shows_description = false;
    bool shows_strip = false;
    // The height the card takes in the preview, its margins included.
    std::int64_t height = 0;
};

// A widget of the live preview in its place, and how it is packed.
struct PreviewSlot {
    enum Kind { Empty, Heading, Card, More };
    std::string path;
    Kind kind;
    bool operator==(const PreviewSlot&) const = default;
};

class LivePreview {
public:
    // The preview's cards and headings take at most this height, in pixels,
    // below the window system's largest window (X11: 32,767); the blocks
    // beyond it are counted on a last line, "…and N more programs".
    static constexpr std::int64_t MAX_PREVIEW_HEIGHT = 30000;
    // The widest line of a card: its name is shortened to it, its
    // description wrapped at it.
    static constexpr int CARD_TEXT_WIDTH = 500;

    // The preview in `pane`, made by build(), of the ticked rows of `list`
    // over `runtimes`, a week's run times of `events`; both outlive the
    // preview.  It shows the blocks the page of that week shows (page_blocks:
    // a program of Sunday night ends where the Monday after ends it, one of
    // 18 hours or more is left out), whatever the week.
    // `station` names the station above the cards, and its clock;
    // `page_language` is the page's language (one of PAGE_LANGUAGES), which
    // the day headings and the line above the cards speak.
    LivePreview(TabLife& life, const tk::Widget& pane, const ProgramList& list, const EventList& events,
                const RunTimeList& runtimes, std::string selection_file, std::function<StationTexts()> station,
                std::function<std::string()> page_language = [] { return std::string("en"); });
    LivePreview(const LivePreview&) = delete;
    LivePreview& operator=(const LivePreview&) = delete;

    void build();
    void _refresh_preview();
    // Takes the scheduler file's events and week as read again (`runtimes`
    // outlives the preview, as at the start) and shows their blocks.
    void set_schedule(const EventList& events, const RunTimeList& runtimes);
    // A wheel turn of `delta` (120 a notch, up positive) with the pointer over
    // the window `under_pointer`: scrolls the cards when that is the preview
    // (or inside it) while it is on show; false, doing nothing, otherwise.
    bool take_wheel(const std::string& under_pointer, std::int64_t delta);
    // The selection the ticked rows make, under the selection file's name.
    PublicCalendarConfig _build_temporary_config() const;
    PreviewCard _create_preview_card(const PublicProgramBlock& block);
    void _fill_preview_card(PreviewCard& card, const PublicProgramBlock& block);

    // The line above the cards: "{name} – {tagline} · All times shown in
    // {time zone}" (the last part in the page's language), the tagline and
    // its dash left out when empty.
    std::string _station_line() const;

    const tk::Widget& canvas() const { return canvas_; }
    // The cards' frame on the canvas.
    const tk::Widget& frame() const { return frame_; }

private:
    std::string _preview_label(const std::string& name);
    // The height a packed widget of the preview takes, margins included.
    std::int64_t _slot_height(const std::string& path, PreviewSlot::Kind kind) const;
    void _pack_preview(const std::vector<PreviewSlot>& order);

    TabLife& life_;
    tk::Interpreter& interp_;
    const ProgramList& list_;
    const RunTimeList* runtimes_;
    // The Monday of the run times' week, and that week's Monday after.
    std::optional<DateTime> monday_;
    RunTimeList monday_after_;
    const std::string selection_file_;
    const std::function<StationTexts()> station_;
    const std::function<std::string()> page_language_;
    // The clock of the cards' times, as the last refresh found it.
    const ClockFormat* clock_ = &clock_format("en", "24h");
    // Cards made so far, for their names.
    int preview_items_ = 0;
    // The cards on show by block, and the preview's widgets in packing order.
    std::map<std::string, PreviewCard> preview_cards_;
    std::vector<PreviewSlot> preview_order_;

    tk::Widget pane_;
    tk::Widget canvas_;
    tk::Widget frame_;
};

}  // namespace tallomar
