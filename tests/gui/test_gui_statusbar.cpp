/*
 * Checks the status bar's one line of totals: empty after creation, then rewritten as a whole by
 * each refresh from the run times given.
 */
#include "gui/gui_statusbar.h"

#include <gtest/gtest.h>

namespace tallomar {
namespace {

EventPtr event_with_id(std::string id) {
    Event event;
    event.id = std::move(id);
    return std::make_shared<const Event>(std::move(event));
}

RunTimePtr runtime(const EventPtr& event, DateTime start, bool conflict) {
    auto rt = std::make_shared<RunTime>(event, start, start);
    rt->conflict = conflict;
    return rt;
}

TEST(Statusbar, CountsDistinctEventIdsAndConflicts) {
    tk::Interpreter interp;
    const tk::Widget status = create_statusbar(tk::Widget(interp, "."));
    EXPECT_EQ(status.cget("-text").text(), "");

    // `a` and `same_id` are separate objects that share the id "A", so the 3 events counted below
    // are "A", "B" and "": ids decide, not pointers, and an empty id counts as one.
    const EventPtr a = event_with_id("A"), same_id = event_with_id("A"), b = event_with_id("B"), empty = event_with_id("");
    const DateTime monday = DateTime::of(2025, 12, 29, 6);
    const RunTimeList runtimes = {runtime(a, monday, true), runtime(same_id, monday, true),
                                  runtime(b, monday.add_days(3), false), runtime(empty, monday.add_days(6), false)};
    refresh_statusbar(status, runtimes);
    EXPECT_EQ(status.cget("-text").text(),
              "OK: 2    |    Conflicts: 2    |    Events: 3    |    RunTimes: 4    |    Week: 29.12.2025 - 04.01.2026");

    // A single start gives the same date at both ends of the week, and nothing of the earlier
    // totals may remain.
    refresh_statusbar(status, {runtime(b, monday, false)});
    EXPECT_EQ(status.cget("-text").text(),
              "OK: 1    |    Conflicts: 0    |    Events: 1    |    RunTimes: 1    |    Week: 29.12.2025 - 29.12.2025");
}

}  // namespace
}  // namespace tallomar
