#include "schedule/analyzer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/event_builder.h"

namespace tallomar {
namespace {

const std::string kRule = "=============================================";

std::string report(int conflicts) {
    return "\n" + kRule + "\nSchedule Analyzer\n" + kRule + "\nChecking for conflicts...\n\nConflicts found: " +
           std::to_string(conflicts) + "\n" + kRule + "\nAnalysis finished\n" + kRule + "\n\n";
}

RunTimeList runtimes_at(std::initializer_list<DateTime> starts) {
    const EventPtr event = testing::share(testing::dated_event("1", ""));
    RunTimeList list;
    for (const DateTime& start : starts) list.push_back(std::make_shared<RunTime>(event, start, start));
    return list;
}

std::vector<const RunTime*> others(const RunTimeList& list, std::initializer_list<std::size_t> indexes) {
    std::vector<const RunTime*> out;
    for (std::size_t i : indexes) out.push_back(list[i].get());
    return out;
}

TEST(Analyzer, EmptyListGivesTheFullReport) {
    RunTimeList list;
    std::ostringstream out;
    EXPECT_TRUE(Analyzer(list, out).analyze().empty());
    EXPECT_EQ(out.str(), report(0));
}

TEST(Analyzer, MarksEqualStartsToTheSecond) {
    const DateTime t = DateTime::of(2025, 1, 6, 7, 0, 0);
    RunTimeList list = runtimes_at({t, t, t, t.add_seconds(1)});
    std::ostringstream out;
    RunTimeList& result = Analyzer(list, out).analyze();
    EXPECT_EQ(&result, &list);
    EXPECT_EQ(out.str(), report(3));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(list[i]->conflict);
        EXPECT_EQ(list[i]->conflict_count, 3);
    }
    // Identical records are told apart by identity, never listed as their own conflict.
    EXPECT_EQ(list[0]->conflict_events, others(list, {1, 2}));
    EXPECT_EQ(list[1]->conflict_events, others(list, {0, 2}));
    EXPECT_EQ(list[2]->conflict_events, others(list, {0, 1}));
    EXPECT_FALSE(list[3]->conflict);
    EXPECT_EQ(list[3]->conflict_count, 0);
    EXPECT_TRUE(list[3]->conflict_events.empty());
}

TEST(Analyzer, CountsConflictingRunTimesNotGroups) {
    const DateTime t = DateTime::of(2025, 1, 6, 7, 0, 0);
    RunTimeList list = runtimes_at({t, t, t.add_days(1), t.add_days(1)});
    std::ostringstream out;
    Analyzer(list, out).analyze();
    EXPECT_EQ(out.str(), report(4));
}

TEST(Analyzer, ReanalysisResetsEarlierMarks) {
    const DateTime t = DateTime::of(2025, 1, 6, 7, 0, 0);
    RunTimeList list = runtimes_at({t, t});
    std::ostringstream out;
    Analyzer(list, out).analyze();
    list[1]->start = t.add_seconds(60);  // no longer together
    Analyzer(list, out).analyze();
    for (const auto& runtime : list) {
        EXPECT_FALSE(runtime->conflict);
        EXPECT_EQ(runtime->conflict_count, 0);
        EXPECT_TRUE(runtime->conflict_events.empty());
    }
}

}  // namespace
}  // namespace tallomar
