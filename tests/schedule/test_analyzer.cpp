/*
 * Checks how run times that start in the same second are marked as conflicts, and the texts
 * printed about them. Each test builds a RunTimeList, lets an Analyzer mark its records in place
 * while the report goes to a string stream, and then reads the marks back from the records.
 * print_conflicts works from those marks, so it is called after analyze(). Conflicting run times
 * are compared by address, because several records can hold the same event and times. The last
 * test compares large lists with a separately computed reference.
 */
#include "schedule/analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "schedule/schedule_engine.h"
#include "support/event_builder.h"
#include "support/reference_analysis.h"

namespace tallomar {
namespace {

const std::string kRule = "=============================================";

// The whole text analyze() is expected to write. The number counts run times in conflict, so three
// equal starts give 3 and two pairs give 4.
std::string report(int conflicts) {
    return "\n" + kRule + "\nSchedule Analyzer\n" + kRule + "\nChecking for conflicts...\n\nConflicts found: " +
           std::to_string(conflicts) + "\n" + kRule + "\nAnalysis finished\n" + kRule + "\n\n";
}

// All records share one event and end where they start, so two equal starts give records that
// differ in nothing but their address.
RunTimeList runtimes_at(std::initializer_list<DateTime> starts) {
    const EventPtr event = testing::share(testing::dated_event("1", ""));
    RunTimeList list;
    for (const DateTime& start : starts) list.push_back(std::make_shared<RunTime>(event, start, start));
    return list;
}

// Picks records as raw pointers, in the order of the indexes; the list keeps owning them and must
// outlive the result.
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
    // Three records share 07:00:00 and the fourth is at 07:00:01: one second apart is enough to
    // stay out of the group.
    RunTimeList list = runtimes_at({t, t, t, t.add_seconds(1)});
    std::ostringstream out;
    RunTimeList& result = Analyzer(list, out).analyze();
    // analyze() hands back the caller's own list, not a copy, so the reference stays good after
    // the temporary Analyzer is gone.
    EXPECT_EQ(&result, &list);
    EXPECT_EQ(out.str(), report(3));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(list[i]->conflict);
        // The count includes the record itself while conflict_events leaves it out: 3 here against
        // two entries below.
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

// The list of conflicting seconds: in time order whatever the list's order,
// each second's events in list order with group and id, text on one line.
TEST(Analyzer, ConflictsAreListedBySecondWithTheirEvents) {
    const auto event = [](const char* id, const char* name, const char* group) {
        Event made = testing::dated_event(id, "");
        made.name = name;
        made.group = group;
        return testing::share(std::move(made));
    };
    const EventPtr news = event("12", "News", "Info");
    const EventPtr jingle = event("40", "Jingle", "");
    const EventPtr odd = event("7", "Line\nbreak", "Sh\tows");
    const DateTime morning = DateTime::of(2025, 1, 6, 7, 0, 0);
    const DateTime evening = DateTime::of(2025, 1, 6, 20, 0, 30);
    const DateTime alone = DateTime::of(2025, 1, 6, 9, 0, 0);
    RunTimeList list;
    // The starts arrive out of time order, and the evening's events come as odd, jingle, news. The
    // output sorts the seconds but keeps that order inside each one; 09:00 has a single run time
    // and is left out.
    for (const auto& [what, start] : std::vector<std::pair<EventPtr, DateTime>>{
             {odd, evening}, {news, morning}, {jingle, evening}, {news, alone}, {jingle, morning}, {news, evening}})
        list.push_back(std::make_shared<RunTime>(what, start, start));
    std::ostringstream report_text;
    Analyzer(list, report_text).analyze();
    std::ostringstream out;
    print_conflicts(list, out);
    EXPECT_EQ(out.str(),
              "Conflicting seconds: 2\n"
              "2025-01-06 07:00:00  News (group: Info, id: 12); Jingle (no group, id: 40)\n"
              "2025-01-06 20:00:30  Line\\nbreak (group: Sh\\tows, id: 7); Jingle (no group, id: 40); "
              "News (group: Info, id: 12)\n");
    // No conflict, no list.
    RunTimeList quiet = runtimes_at({morning, evening});
    Analyzer(quiet, report_text).analyze();
    std::ostringstream none;
    print_conflicts(quiet, none);
    EXPECT_EQ(none.str(), "");
}

TEST(Analyzer, ReanalysisResetsEarlierMarks) {
    const DateTime t = DateTime::of(2025, 1, 6, 7, 0, 0);
    RunTimeList list = runtimes_at({t, t});
    std::ostringstream out;
    Analyzer(list, out).analyze();
    // The records still carry the marks of the first pass, so the second has to clear them and not
    // just set new ones.
    list[1]->start = t.add_seconds(60);  // no longer together
    Analyzer(list, out).analyze();
    for (const auto& runtime : list) {
        EXPECT_FALSE(runtime->conflict);
        EXPECT_EQ(runtime->conflict_count, 0);
        EXPECT_TRUE(runtime->conflict_events.empty());
    }
}

TEST(Analyzer, LargeSameSecondGroupAgreesWithTheStraightforwardAnalysis) {
    std::ostringstream warnings;
    ScheduleEngine engine(testing::fixed_clock(DateTime::of(2025, 1, 8, 12, 0, 0)), warnings);
    const RunTimeList generated = engine.generate(testing::large_group_events());
    // As the week computation hands it out, and in an order of a view's own.
    RunTimeList reordered(generated.rbegin(), generated.rend());
    // Moves the first seven records to the end, so the list is more than a plain reversal.
    std::rotate(reordered.begin(), reordered.begin() + 7, reordered.end());
    // In order up to its last record, so its groups are marked before the
    // order is found out of place.
    RunTimeList first_last = generated;
    // Rotating by one puts the first record last.
    std::rotate(first_last.begin(), first_last.begin() + 1, first_last.end());

    // The lists share their records: each analysis starts from the marks the
    // one before left.
    for (RunTimeList list : {generated, reordered, first_last, generated}) {
        // Worked out anew for each order, since the entries of conflict_events follow the order of
        // the list being analysed.
        const testing::ReferenceAnalysis expected = testing::reference_analysis(list);
        std::ostringstream out;
        Analyzer(list, out).analyze();
        EXPECT_EQ(out.str(), report(static_cast<int>(expected.conflicts)));
        std::size_t largest = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const RunTime& runtime = *list[i];
            largest = std::max(largest, runtime.conflict_events.size());
            // ASSERT ends the test at the first record that differs; with groups this large,
            // carrying on would flood the output.
            ASSERT_EQ(runtime.conflict, expected.marks[i].conflict) << i;
            ASSERT_EQ(runtime.conflict_count, expected.marks[i].conflict_count) << i;
            ASSERT_EQ(members(runtime.conflict_events), expected.marks[i].conflict_events) << i;
        }
        // A record is not among its own conflicts, so 999 entries mean a group of 1000 run times.
        EXPECT_EQ(largest, 999u);
    }
}

}  // namespace
}  // namespace tallomar
