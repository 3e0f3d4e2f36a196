// The suggestion rule of the Public Calendar tab, without Tk: which events
// have a chain of hourly starts on one day, plus the saved entries.
#include "public/program_suggestions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/event_builder.h"
#include "support/temp_dir.h"

namespace tallomar {
namespace {

using testing::add_runs;
using testing::named_event;
using testing::selection_file;
using testing::TempDir;

// The start on the given day of the week (0 = Monday 6 January 2025) at the given time.
DateTime on(int day, int hour, int minute = 0, int second = 0) {
    // Day 1 is Tuesday. Days matter in these cases because a chain does not continue past
    // midnight.
    return DateTime::of(2025, 1, 6).add_days(day).at_time(hour, minute, second);
}

struct SuggestionCase {
    const char* what;
    std::vector<DateTime> starts;
    bool suggested;
};

// A chain is two or more starts of one day that follow one another by an hour at the same minute.
// The cases pin both ends of that rule: a single start is too few, and a chain of 18 or more
// counts as round-the-clock playout and not as a program.
TEST(PublicCalendarSuggestions, HourlyChainsOfOneDay) {
    std::vector<DateTime> all_day;
    for (int h = 0; h < 24; ++h) all_day.push_back(on(1, h));
    // 06:00 to 22:00, because the end iterator is exclusive; the next line goes one hour further
    // to 23:00. 17 starts are the longest chain that is still suggested.
    std::vector<DateTime> seventeen(all_day.begin() + 6, all_day.begin() + 23);
    std::vector<DateTime> eighteen(all_day.begin() + 6, all_day.begin() + 24);
    std::vector<DateTime> all_week;
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h) all_week.push_back(on(d, h));
    // Tuesday's 24 starts alone would not be suggested. The short chain on Thursday must be
    // enough, so one long day does not rule the event out.
    std::vector<DateTime> long_and_short = all_day;
    for (int h : {6, 7}) long_and_short.push_back(on(3, h));

    // Seconds do not count: 09:00:00 and 10:00:45 are a chain, as are 10:00:30 and 11:00:00. The
    // minute does: 06:05 and 07:10 are not. A start in between breaks the chain as well, so 10:00,
    // 10:30 and 11:00 give nothing.
    const std::vector<SuggestionCase> cases = {
        {"06:00 07:00 08:00", {on(1, 6), on(1, 7), on(1, 8)}, true},
        {"given out of order", {on(1, 8), on(1, 6), on(1, 7)}, true},
        {"06:00 08:00 10:00", {on(1, 6), on(1, 8), on(1, 10)}, false},
        {"06:30 07:30", {on(1, 6, 30), on(1, 7, 30)}, true},
        {"06:05 07:05 08:05, after the news", {on(1, 6, 5), on(1, 7, 5), on(1, 8, 5)}, true},
        {"11:02 12:02", {on(1, 11, 2), on(1, 12, 2)}, true},
        {"06:05 07:10 08:15: the minute moves", {on(1, 6, 5), on(1, 7, 10), on(1, 8, 15)}, false},
        {"06:55 08:00: another minute", {on(1, 6, 55), on(1, 8, 0)}, false},
        {"17 starts at :05", [] {
             std::vector<DateTime> starts;
             for (int h = 6; h < 23; ++h) starts.push_back(on(1, h, 5));
             return starts;
         }(), true},
        {"every hour of a day at :05", [] {
             std::vector<DateTime> starts;
             for (int h = 0; h < 24; ++h) starts.push_back(on(1, h, 5));
             return starts;
         }(), false},
        {"10:00 10:30 11:00", {on(1, 10), on(1, 10, 30), on(1, 11)}, false},
        {"09:00 09:55", {on(1, 9), on(1, 9, 55)}, false},
        {"09:00:00 10:00:45", {on(1, 9, 0, 0), on(1, 10, 0, 45)}, true},
        {"10:00:30 11:00:00", {on(1, 10, 0, 30), on(1, 11)}, true},
        {"Monday 23:00, Tuesday 00:00", {on(0, 23), on(1, 0)}, false},
        {"one start", {on(1, 6)}, false},
        {"two at 06:00, then 07:00", {on(1, 6), on(1, 6), on(1, 7)}, true},
        {"17 hourly starts", seventeen, true},
        {"18 hourly starts", eighteen, false},
        {"every hour of a day", all_day, false},
        {"every hour of the week", all_week, false},
        {"every hour on Tuesday, 06:00 07:00 on Thursday", long_and_short, true},
    };
    for (const SuggestionCase& c : cases) {
        const EventPtr e = named_event("e", "E");
        RunTimeList runtimes;
        // The starts are added in the order of the case, so "given out of order" really reaches
        // the function unsorted.
        for (const DateTime& start : c.starts) add_runs(runtimes, e, {start});
        const auto suggested = _detect_program_candidates(runtimes, PublicCalendarConfig());
        // count is 0 or 1 for a set, which turns membership into the bool to compare.
        EXPECT_EQ(suggested.count("e") == 1, c.suggested) << c.what;
    }
}

// Run times are grouped by the event's id, not by the event record.
TEST(PublicCalendarSuggestions, TwoEventsWithOneIdMakeOneChain) {
    // Each of the two records has a single start, too few on its own. Only together do 06:00 and
    // 07:00 make the chain of "twin".
    RunTimeList runtimes;
    add_runs(runtimes, named_event("twin", "Early"), {on(1, 6)});
    add_runs(runtimes, named_event("twin", "Late"), {on(1, 7)});
    add_runs(runtimes, named_event("other", "Other"), {on(1, 8)});
    EXPECT_EQ(_detect_program_candidates(runtimes, PublicCalendarConfig()), (std::set<std::string>{"twin"}));
}

// "on" has no run times at all and is suggested because its saved entry is enabled; the disabled
// "off" is not.
TEST(PublicCalendarSuggestions, SavedEntriesAndRunTimesWithoutAnId) {
    TempDir dir;
    const std::string file = dir.write("selection.json", selection_file(R"(
        {"event_id": "on", "public_name": "On", "enabled": true},
        {"event_id": "off", "public_name": "Off", "enabled": false})"));
    PublicCalendarConfig config(file);
    config.load();
    RunTimeList runtimes;
    // An hourly pair without an id would be a chain by its times, but there is no id to suggest,
    // so it must leave no empty string in the result.
    add_runs(runtimes, named_event("", "No id"), {on(1, 6), on(1, 7)});
    // Run times without an event must be passed over and not dereferenced. They too are an hour
    // apart, so grouping them under an empty id would show.
    runtimes.push_back(std::make_shared<RunTime>(nullptr, on(1, 6), on(1, 7)));
    runtimes.push_back(std::make_shared<RunTime>(nullptr, on(1, 7), on(1, 8)));
    EXPECT_EQ(_detect_program_candidates(runtimes, config), (std::set<std::string>{"on"}));
}

}  // namespace
}  // namespace tallomar
