#include "schedule/analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "schedule/schedule_engine.h"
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

// The view's entries, once by iteration and once by index (both must agree).
std::vector<const RunTime*> members(const ConflictEvents& view) {
    std::vector<const RunTime*> iterated;
    for (const RunTime* other : view) iterated.push_back(other);
    std::vector<const RunTime*> indexed;
    for (std::size_t i = 0; i < view.size(); ++i) indexed.push_back(view[i]);
    EXPECT_EQ(iterated, indexed);
    return iterated;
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
    EXPECT_EQ(members(list[0]->conflict_events), others(list, {1, 2}));
    EXPECT_EQ(members(list[1]->conflict_events), others(list, {0, 2}));
    EXPECT_EQ(members(list[2]->conflict_events), others(list, {0, 1}));
    EXPECT_FALSE(list[3]->conflict);
    EXPECT_EQ(list[3]->conflict_count, 0);
    EXPECT_TRUE(list[3]->conflict_events.empty());
    EXPECT_EQ(list[3]->conflict_events.begin(), list[3]->conflict_events.end());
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

// The straightforward analysis the analyser must agree with: every run time
// gets its own list of all the others at its start, in list order.
struct ReferenceMarks {
    bool conflict = false;
    std::int64_t conflict_count = 0;
    std::vector<const RunTime*> conflict_events;
};

std::vector<ReferenceMarks> reference_analysis(const RunTimeList& list, std::ostream& out) {
    std::vector<ReferenceMarks> marks(list.size());
    std::vector<std::pair<DateTime, std::size_t>> order;
    for (std::size_t i = 0; i < list.size(); ++i) order.emplace_back(list[i]->start, i);
    std::sort(order.begin(), order.end());
    std::int64_t conflicts = 0;
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first + 1;
        while (last < order.size() && order[last].first == order[first].first) ++last;
        for (std::size_t i = first; i < last && last - first > 1; ++i) {
            ReferenceMarks& member = marks[order[i].second];
            member.conflict = true;
            member.conflict_count = static_cast<std::int64_t>(last - first);
            for (std::size_t j = first; j < last; ++j)
                if (j != i) member.conflict_events.push_back(list[order[j].second].get());
            ++conflicts;
        }
        first = last;
    }
    out << report(static_cast<int>(conflicts));
    return marks;
}

// The status cell and the conflict block of the details, as the window shows them.
template <typename Others>
std::string shown_marks(const RunTime& runtime, bool conflict, std::int64_t count, const Others& others) {
    std::string text = conflict ? "\u26A0 Possible conflict (" + std::to_string(count) + ")" : "\u2713 OK";
    if (others.empty()) return text + "\nPossible conflict: No";
    text += "\nPossible conflict with:";
    for (const RunTime* other : others) text += "\n\u2022 " + other->event->name + " [" + other->event->group + "]";
    return text + "\nSame scheduled start: " + runtime.start.to_string().substr(11);
}

TEST(Analyzer, LargeSameSecondGroupAgreesWithTheStraightforwardAnalysis) {
    // 1,000 run times at Monday 06:00:00: 990 of one event with a Minutes list of
    // equal values and one each of ten others; besides, smaller groups and single
    // run times at other seconds.
    std::vector<Event> events;
    Event repeated = testing::hourly_event("R", testing::hours_mask({6}), "", "0100000");
    for (int i = 0; i < 990; ++i) repeated.minutes += i ? ",0" : "0";
    events.push_back(repeated);
    for (int i = 0; i < 10; ++i) {
        Event other = testing::hourly_event("E" + std::to_string(i), testing::hours_mask({6, 7 + i % 3}), "0, 30",
                                            i % 2 ? "0100000" : "0110000");
        other.group = i % 3 ? "News" : "";
        events.push_back(other);
    }
    EventList shared;
    for (const Event& event : events) shared.push_back(testing::share(event));
    std::ostringstream warnings;
    ScheduleEngine engine(testing::fixed_clock(DateTime::of(2025, 1, 8, 12, 0, 0)), warnings);
    const RunTimeList generated = engine.generate(shared);
    // As the week computation hands it out, and in an order of a view's own.
    RunTimeList reordered(generated.rbegin(), generated.rend());
    std::rotate(reordered.begin(), reordered.begin() + 7, reordered.end());

    for (RunTimeList list : {generated, reordered}) {
        std::ostringstream expected_report, report_out;
        const std::vector<ReferenceMarks> expected = reference_analysis(list, expected_report);
        Analyzer(list, report_out).analyze();
        EXPECT_EQ(report_out.str(), expected_report.str());
        std::size_t largest = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const RunTime& runtime = *list[i];
            largest = std::max(largest, runtime.conflict_events.size());
            ASSERT_EQ(runtime.conflict, expected[i].conflict) << i;
            ASSERT_EQ(runtime.conflict_count, expected[i].conflict_count) << i;
            ASSERT_EQ(members(runtime.conflict_events), expected[i].conflict_events) << i;
            ASSERT_EQ(shown_marks(runtime, runtime.conflict, runtime.conflict_count, runtime.conflict_events),
                      shown_marks(runtime, expected[i].conflict, expected[i].conflict_count, expected[i].conflict_events))
                << i;
        }
        EXPECT_EQ(largest, 999u);
    }
}

}  // namespace
}  // namespace tallomar
