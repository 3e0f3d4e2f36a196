/*
 * Runs a SchedulerController on a fixed clock and two events, and checks what moving between weeks
 * returns, stores and prints. A step changes the stored week offset, then computes that week's run
 * times and writes an analysis to the report stream; refresh does the same work for the offset as
 * it stands. The tests compare the returned lists, the offset and the collected report text.
 */
#include "schedule/scheduler_controller.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/event_builder.h"

namespace tallomar {
namespace {

using testing::hourly_event;
using testing::hours_mask;
using testing::share;

class ControllerTest : public ::testing::Test {
protected:
    // Both streams are declared before the controller because its initialiser takes them and
    // members are constructed in declaration order.
    std::ostringstream report;
    std::ostringstream warnings;
    // Monday 6 January 2025; events: one daily at 06:00 and a duplicate-minute event at 07:00 on Mondays.
    SchedulerController controller{EventList{share(hourly_event("1", hours_mask({6}))),
                                             share(hourly_event("2", hours_mask({7}), "0, 0", "0100000"))},
                                   testing::fixed_clock(DateTime::of(2025, 1, 6, 9, 0, 0)), report, warnings};

    static std::string first_start(const RunTimeList& list) { return list.front()->start.to_string(); }
    std::size_t reports() const {
        const std::string text = report.str();
        std::size_t count = 0;
        for (std::size_t pos = 0; (pos = text.find("Schedule Analyzer", pos)) != std::string::npos; ++pos) ++count;
        return count;
    }
};

TEST_F(ControllerTest, StepsMoveTheOffsetAndEveryListIsAnalysed) {
    const RunTimeList current = controller.refresh();
    EXPECT_EQ(controller.get_week_offset(), 0);
    EXPECT_EQ(first_start(current), "2025-01-06 06:00:00");
    EXPECT_TRUE(current[1]->conflict);  // the duplicate minute
    // The minutes "0, 0" give the 07:00 event two identical starts, at indexes 1 and 2, and each
    // of them counts as a conflict.
    EXPECT_NE(report.str().find("Conflicts found: 2"), std::string::npos);

    controller.previous_week();
    const RunTimeList two_back = controller.previous_week();
    EXPECT_EQ(controller.get_week_offset(), -2);
    EXPECT_EQ(first_start(two_back), "2024-12-23 06:00:00");

    const RunTimeList today = controller.current_week();
    EXPECT_EQ(controller.get_week_offset(), 0);
    EXPECT_EQ(first_start(today), "2025-01-06 06:00:00");

    const RunTimeList next = controller.next_week();
    const RunTimeList refreshed = controller.refresh();
    EXPECT_EQ(controller.get_week_offset(), 1);
    EXPECT_EQ(first_start(next), "2025-01-13 06:00:00");
    EXPECT_EQ(first_start(refreshed), "2025-01-13 06:00:00");
    // Two refreshes, two steps back, one return to the current week and one step forward make six
    // reports.
    EXPECT_EQ(reports(), 6u);
}

TEST_F(ControllerTest, EachCallMakesANewListAndLeavesEarlierOnesAlone) {
    const RunTimeList first = controller.refresh();
    const RunTimeList second = controller.refresh();
    EXPECT_NE(first.front().get(), second.front().get());
    EXPECT_EQ(first.front()->event, second.front()->event);  // events are shared, not copied
    // A conflict link points to an entry of its own list, so the second refresh must not disturb
    // the entries of the first.
    EXPECT_EQ(first[1]->conflict_events.front(), first[2].get());
}

TEST_F(ControllerTest, AFailedWeekKeepsTheNewOffsetAndPrintsNoReport) {
    // One more step back gives -200001 weeks, about 3,800 years before January 2025 and so before
    // year 1.
    controller.week_offset = -200000;
    report.str({});
    EXPECT_ANY_THROW(controller.previous_week());
    EXPECT_EQ(controller.get_week_offset(), -200001);
    EXPECT_EQ(report.str(), "");
}

}  // namespace
}  // namespace tallomar
