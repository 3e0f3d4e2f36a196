#include "gui/gui_statusbar.h"

#include <set>
#include <string>

namespace tallomar {
namespace {

std::string _statusbar_text(const RunTimeList& runtimes) {
    std::size_t conflicts = 0;
    std::set<std::string> event_ids;
    for (const RunTimePtr& rt : runtimes) {
        if (rt->conflict) ++conflicts;
        if (rt->event) event_ids.insert(rt->event->id);
    }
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

void refresh_statusbar(const tk::Widget& status, const RunTimeList& runtimes) {
    status.configure({{"-text", _statusbar_text(runtimes)}});
}

}  // namespace tallomar
