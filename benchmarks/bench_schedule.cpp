// Week computation, analysis, reading and the whole website run over growing
// inputs: the cost should grow linearly with events and run times.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "source/config.h"
#include "public/website_generator.h"
#include "schedule/analyzer.h"
#include "schedule/schedule_engine.h"
#include "source/database.h"
#include "source/parser.h"
#include "station_schedule.h"
#include "util/file_io.h"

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

// A station's working folder (settings, Admin.sdl, selection) of `events`
// events, written once per size and kept for the whole run.
class StationFolder {
public:
    explicit StationFolder(std::size_t events)
        : path_(std::filesystem::temp_directory_path() /
                ("tallomar-bench-" + std::to_string(::getpid()) + "-" + std::to_string(events))) {
        std::filesystem::create_directories(path_ / "export");
        write("settings.json", bench::station_settings((path_ / "export").string()));
        write("Admin.sdl", bench::station_schedule(events));
        write("public_calendar.json", bench::station_selection(events));
    }
    ~StationFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    void write(const char* name, const std::string& text) const { std::ofstream(path_ / name, std::ios::binary) << text; }
    std::filesystem::path path_;
};

class NoDesktop : public DesktopOpener {
public:
    void open(const std::string&) override {}
};

// The website command's work in one process: settings, scheduler file,
// week, analysis, selection, blocks, page, index.html.
void BM_WebsitePipeline(benchmark::State& state) {
    const StationFolder station(static_cast<std::size_t>(state.range(0)));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(station.path());
    std::ostringstream sink;
    NoDesktop desktop;
    GeneratorSurroundings surroundings{system_clock(), &sink, &sink, &desktop};
    const PublicCalendarWebsiteGenerator generator(PUBLIC_CALENDAR_FILE, surroundings);
    for (auto _ : state) {
        sink.str({});
        benchmark::DoNotOptimize(generator.generate(false));
    }
    std::filesystem::current_path(before);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WebsitePipeline)->Arg(100)->Arg(400)->Arg(1600)->Arg(6400)->Unit(benchmark::kMillisecond)->Complexity();

// The reader (file to events) and a plain read of the same file, in MB/s.
void BM_ReadSchedulerFile(benchmark::State& state) {
    const StationFolder station(6400);
    const Database database(station.file("Admin.sdl"));
    for (auto _ : state) benchmark::DoNotOptimize(database.load_events());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(database.path())));
}
BENCHMARK(BM_ReadSchedulerFile)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
    const StationFolder station(6400);
    const std::string path = station.file("Admin.sdl");
    for (auto _ : state) benchmark::DoNotOptimize(read_file(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// settings.json with as many unknown keys as the argument, which every load
// keeps in their order.
void BM_LoadSettings(benchmark::State& state) {
    const StationFolder station(100);
    std::string text = "{\"admin_sdl\": \"Admin.sdl\"";
    for (std::int64_t i = 0; i < state.range(0); ++i) text += ",\n\"key" + std::to_string(i) + "\": \"value\"";
    text += "}";
    const std::string path = station.file("many-keys.json");
    write_file_atomic(path, text);
    for (auto _ : state) benchmark::DoNotOptimize(load_settings(path));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadSettings)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond)->Complexity();

// One event started 20,000 times in the same second (a Minutes list of equal
// values): a single same-second group.
void BM_AnalyzeOneSecondGroup(benchmark::State& state) {
    Event event;
    event.enabled = true;
    event.use_days_of_week = true;
    event.days = "0100000";
    event.time_type = 1;
    event.hours = "1";
    for (std::int64_t n = 0; n < state.range(0); ++n) event.minutes += n ? ",0" : "0";
    std::ostringstream sink;
    RunTimeList list = ScheduleEngine(kFixedClock, sink).generate({std::make_shared<const Event>(event)});
    for (auto _ : state) {
        sink.str({});
        Analyzer(list, sink).analyze();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AnalyzeOneSecondGroup)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
