// Week computation and analysis over growing event lists: the cost should grow
// linearly with events and run times (plus one sort).
#include <benchmark/benchmark.h>

#include <sstream>

#include "schedule/analyzer.h"
#include "schedule/schedule_engine.h"
#include "source/parser.h"

namespace {

using namespace tallomar;

// An event started every hour of every day at a minute and second of its own,
// so starts rarely share a second (as in a real schedule).
EventList hourly_events(std::size_t count) {
    EventList events;
    for (std::size_t i = 0; i < count; ++i) {
        auto event = std::make_shared<Event>();
        event->id = std::to_string(i);
        event->name = "Program " + std::to_string(i);
        event->enabled = true;
        event->use_days_of_week = true;
        event->days = "1111111";
        event->time_type = 1;
        event->hours = "111111111111111111111111";
        event->minutes = std::to_string(i % 60);
        event->seconds = static_cast<std::int64_t>(i / 60 % 60);
        events.push_back(event);
    }
    return events;
}

const Clock kFixedClock = [] { return DateTime::of(2025, 1, 8, 12, 0, 0); };

void BM_GenerateWeek(benchmark::State& state) {
    const EventList events = hourly_events(static_cast<std::size_t>(state.range(0)));
    std::ostringstream warnings;
    ScheduleEngine engine(kFixedClock, warnings);
    std::size_t runtimes = 0;
    for (auto _ : state) {
        RunTimeList list = engine.generate(events);
        runtimes = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["runtimes"] = static_cast<double>(runtimes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GenerateWeek)->RangeMultiplier(4)->Range(16, 1024)->Complexity();

void BM_AnalyzeWeek(benchmark::State& state) {
    const EventList events = hourly_events(static_cast<std::size_t>(state.range(0)));
    std::ostringstream sink;
    ScheduleEngine engine(kFixedClock, sink);
    RunTimeList list = engine.generate(events);
    for (auto _ : state) {
        sink.str({});
        Analyzer(list, sink).analyze();
    }
    state.SetComplexityN(static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_AnalyzeWeek)->RangeMultiplier(4)->Range(16, 1024)->Complexity();

void BM_ParseSchedulerFile(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i) {
        text += "[event" + std::to_string(i) + "]\r\nID=" + std::to_string(i) +
                "\r\nTaskName=Program\r\nEnabledEvent=1\r\nTimeType=1\r\nHours=000000000000000011111111\r\n"
                "Minutes=0\r\nUseDaysOfWeek=1\r\nDays=1111111\r\n";
    }
    for (auto _ : state) benchmark::DoNotOptimize(parse_sections(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSchedulerFile)->Arg(1000);

}  // namespace
