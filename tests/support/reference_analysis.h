// The straightforward conflict analysis that the analyser must agree with:
// every run time gets its own list of all the others at its start, in list
// order (k * (k - 1) pointers for a group of k).  And a week whose Monday
// 06:00:00 holds one group of 1,000 run times.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "source/models.h"
#include "support/event_builder.h"

namespace tallomar::testing {

struct ReferenceMarks {
    bool conflict = false;
    std::int64_t conflict_count = 0;
    std::vector<const RunTime*> conflict_events;
};

struct ReferenceAnalysis {
    std::vector<ReferenceMarks> marks;  // one per run time, in list order
    std::int64_t conflicts = 0;         // the count the report prints
};

inline ReferenceAnalysis reference_analysis(const RunTimeList& list) {
    ReferenceAnalysis result;
    result.marks.resize(list.size());
    std::vector<std::pair<DateTime, std::size_t>> order;
    for (std::size_t i = 0; i < list.size(); ++i) order.emplace_back(list[i]->start, i);
    std::sort(order.begin(), order.end());
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first + 1;
        while (last < order.size() && order[last].first == order[first].first) ++last;
        for (std::size_t i = first; i < last && last - first > 1; ++i) {
            ReferenceMarks& member = result.marks[order[i].second];
            member.conflict = true;
            member.conflict_count = static_cast<std::int64_t>(last - first);
            for (std::size_t j = first; j < last; ++j)
                if (j != i) member.conflict_events.push_back(list[order[j].second].get());
            ++result.conflicts;
        }
        first = last;
    }
    return result;
}

// A copy of `runtime` carrying the reference marks instead of its own (its
// conflict_events shows exactly the reference list, in its order).
inline RunTime with_reference_marks(const RunTime& runtime, const ReferenceMarks& marks) {
    RunTime copy = runtime;
    copy.conflict = marks.conflict;
    copy.conflict_count = marks.conflict_count;
    copy.conflict_events.clear();
    if (!marks.conflict_events.empty()) {
        const std::size_t size = marks.conflict_events.size() + 1;
        std::shared_ptr<const RunTime*[]> group(new const RunTime*[size]);
        group[0] = &runtime;
        std::copy(marks.conflict_events.begin(), marks.conflict_events.end(), group.get() + 1);
        copy.conflict_events = ConflictEvents(std::shared_ptr<const RunTime* const>(group, group.get()),
                                              static_cast<std::uint32_t>(size), 0);
    }
    return copy;
}

// 1,000 run times at Monday 06:00:00: 990 of one event with a Minutes list of
// equal values and one each of ten others (some without a group); besides,
// smaller groups and single run times at other seconds.
inline EventList large_group_events() {
    EventList events;
    Event repeated = hourly_event("R", hours_mask({6}), "", "0100000");
    for (int i = 0; i < 990; ++i) repeated.minutes += i ? ",0" : "0";
    events.push_back(share(repeated));
    for (int i = 0; i < 10; ++i) {
        Event other = hourly_event("E" + std::to_string(i), hours_mask({6, 7 + i % 3}), "0, 30",
                                   i % 2 ? "0100000" : "0110000");
        other.group = i % 3 ? "News" : "";
        events.push_back(share(other));
    }
    return events;
}

}  // namespace tallomar::testing
