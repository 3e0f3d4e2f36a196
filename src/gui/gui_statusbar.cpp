/*
 * Condenses the run times into one line of counts and dates, which each refresh writes over the
 * label's previous text, earlier note included.
 */
#include "gui/gui_statusbar.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace tallomar {
namespace {

std::string _statusbar_text(const RunTimeList& runtimes) {
    std::size_t conflicts = 0;
    // A week repeats each event many times: its records first, then their ids.
    std::unordered_set<const Event*> events;
    // Run times without an event count towards the totals but not towards Events.
    for (const RunTimePtr& rt : runtimes) {
        if (rt->conflict) ++conflicts;
        if (rt->event) events.insert(rt->event.get());
    }
    // Separate records with the same id count once: three records with ids 7, 7 and 9 give Events:
    // 2. The views point into the events, which the run times keep alive during the call.
    std::unordered_set<std::string_view> event_ids;
    for (const Event* event : events) event_ids.insert(event->id);
    // The range comes from the first and last elements, so the list must be ordered by start.
    const std::string first = runtimes.empty() ? "-" : runtimes.front()->start.dotted_date();
    const std::string last = runtimes.empty() ? "-" : runtimes.back()->start.dotted_date();
    const char* bar = "    |    ";
    return "OK: " + std::to_string(runtimes.size() - conflicts) + bar + "Conflicts: " + std::to_string(conflicts) +
           bar + "Events: " + std::to_string(event_ids.size()) + bar + "RunTimes: " + std::to_string(runtimes.size()) +
           bar + "Week: " + first + " - " + last;
}

}  // namespace

tk::Widget create_statusbar(const tk::Widget& window) {
    tk::Widget status = tk::Widget::create(
        window, "ttk::label", "status",
        {{"-text", ""}, {"-anchor", "w"}, {"-relief", "sunken"}, {"-padding", 4}, {"-style", "Status.TLabel"}});
    status.pack({{"-side", "bottom"}, {"-fill", "x"}});
    return status;
}

void refresh_statusbar(const tk::Widget& status, const RunTimeList& runtimes, const std::string& note) {
    status.configure({{"-text", _statusbar_text(runtimes) + (note.empty() ? "" : "    |    " + note)}});
}

}  // namespace tallomar
