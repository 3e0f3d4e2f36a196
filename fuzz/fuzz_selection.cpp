// The selection reader, block detection and the page builder on arbitrary
// selection files, against the demo schedule's week.  The page (with the
// programs' cards: hosts and links, pictures unread) must hold exactly two
// closing script tags (its structured data and its script) and no comment
// opener, the calendar feed
// only lines of at most 75 octets, each well-formed UTF-8 and ended by CR LF,
// and a saved selection must read back equal.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "fuzz_support.h"
#include "public/calendar_feed.h"
#include "public/public_calendar_config.h"
#include "public/public_calendar_engine.h"
#include "public/program_cards.h"
#include "public/website_generator.h"
#include "schedule/scheduler_controller.h"
#include "source/config.h"
#include "source/database.h"
#include "util/errors.h"
#include "util/text.h"

using namespace tallomar;

namespace {

// The demo schedule's run times of the fixed week, read once.
const RunTimeList& demo_week() {
    static const RunTimeList runtimes = [] {
        Settings settings = Settings{};
        settings.admin_sdl = TALLOMAR_SOURCE_DIR "/demo/Admin.sdl";
        static std::ostringstream report;
        SchedulerController controller(Database(settings.admin_sdl).load_events(), fuzz::fixed_now, report, report);
        return controller.refresh();
    }();
    return runtimes;
}

std::size_t count_ignoring_case(const std::string& text, const std::string& needle) {
    std::string lower(text.size(), ' ');
    std::transform(text.begin(), text.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t count = 0;
    for (std::size_t at = lower.find(needle); at != std::string::npos; at = lower.find(needle, at + 1)) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::scratch_file("public_calendar.json");
    static const std::string saved = fuzz::scratch_file("saved_calendar.json");
    fuzz::write_bytes(path, data, size);
    PublicCalendarConfig selection(path);
    try {
        selection.load();
    } catch (const SelectionFileError&) {
        return 0;
    }

    const std::vector<PublicProgramBlock> blocks = PublicCalendarEngine().detect(demo_week(), selection);
    // The fixed day's week: Monday 6 January 2025 up to the Monday after.
    const DateTime monday = DateTime::of(2025, 1, 6, 0, 0, 0);
    const std::string week_label = PublicCalendarWebsiteGenerator::_week_label(blocks, monday);
    std::vector<std::string> ids;
    for (const PublicProgramBlock& block : blocks) ids.push_back(block.event_id);
    const PublishedCards cards = published_cards(selection, ids, Settings{}, {});
    const std::vector<ProgramEntry> entries =
        PublicCalendarWebsiteGenerator::_program_entries(blocks, DateTime::of(2025, 1, 13, 0, 0, 0));
    const std::string page = build_page(station_texts(Settings{}, std::nullopt), entries, week_label,
                                        PageWeek{monday, page_texts("en").week_label(monday)}, page_texts("en"), cards);
    fuzz::check(count_ignoring_case(page, "</script") == 2, "the page does not hold exactly two </script");
    fuzz::check(page.find("<!--") == std::string::npos, "the page holds <!--");
    const std::string now = build_now_page(station_texts(Settings{}, std::nullopt), entries, page_texts("en"), cards);
    fuzz::check(count_ignoring_case(now, "</script") == 1, "now.html does not hold exactly one </script");

    const std::string calendar =
        build_calendar_feed({"Radio Zelmora", "Europe/Sofia", "", fuzz::fixed_now()}, blocks, &cards);
    fuzz::check(calendar.ends_with("\r\n"), "the calendar does not end in CR LF");
    for (std::size_t at = 0; at < calendar.size();) {
        const std::size_t end = calendar.find("\r\n", at);
        const std::string_view line(calendar.data() + at, end - at);
        fuzz::check(line.size() <= 75, "a calendar line is longer than 75 octets");
        fuzz::check(line.find('\n') == std::string_view::npos && line.find('\r') == std::string_view::npos,
                    "a calendar line holds a line break");
        fuzz::check(is_valid_utf8(line), "a calendar line splits a character");
        at = end + 2;
    }

    PublicCalendarConfig copy(saved);
    copy.entries = selection.entries;
    copy.save();
    PublicCalendarConfig reread(saved);
    reread.load();
    fuzz::check(reread.entries.size() == selection.entries.size(), "a saved entry did not read back");
    for (const PublicCalendarEntry& entry : selection.entries.values()) {
        const PublicCalendarEntry* back = reread.get_entry(entry.event_id);
        fuzz::check(back && *back == entry, "a saved entry read back different");
    }
    return 0;
}
