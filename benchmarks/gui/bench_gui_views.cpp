// The events list and the calendar on large weeks, with Tk's own floor: the
// same rows inserted by a plain loop of Tcl_EvalObjv calls.  Needs a display
// (xvfb-run -a build/tallomar_gui_benchmarks).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "gui/gui.h"
#include "gui/gui_calendar.h"
#include "gui/gui_tree.h"
#include "schedule/analyzer.h"
#include "schedule/scheduler_controller.h"
#include "support/widget_spy.h"

namespace {

using namespace tallomar;
using tk::Obj;

const Clock kClock = [] { return DateTime::of(2025, 1, 8, 12, 0, 0); };

// Events started every hour of the week at minutes and seconds of their own;
// every fifth shares its start with the one before (conflicts).
EventList hourly_events(std::size_t count) {
    EventList events;
    for (std::size_t i = 0; i < count; ++i) {
        auto event = std::make_shared<Event>();
        const std::size_t slot = i - (i % 5 == 4 ? 1 : 0);
        event->id = std::to_string(i);
        event->name = "Program " + std::to_string(i);
        event->group = "Group " + std::to_string(i % 7);
        event->back_color = std::to_string(i * 2654435761u % 16777216);
        event->enabled = true;
        event->use_days_of_week = true;
        event->days = "1111111";
        event->time_type = 1;
        event->hours = std::string(24, '1');
        event->minutes = std::to_string(slot % 60);
        event->seconds = static_cast<std::int64_t>(slot / 60 % 60);
        events.push_back(event);
    }
    return events;
}

// The first `rows` run times of a week with enough hourly events.
RunTimeList week_of(std::size_t rows) {
    std::ostringstream sink;
    SchedulerController controller(hourly_events(rows / 168 + 1), kClock, sink, sink);
    RunTimeList runtimes = controller.refresh();
    runtimes.resize(rows);
    return runtimes;
}

void BM_PopulateTree(benchmark::State& state) {
    const RunTimeList runtimes = week_of(static_cast<std::size_t>(state.range(0)));
    tk::Interpreter interp;
    TreeView view = create_treeview(tk::Widget(interp, "."));
    for (auto _ : state) populate_tree(view, runtimes);
    state.counters["rows"] = static_cast<double>(runtimes.size());
}

// Tk alone: the same delete and the same inserts, words prepared beforehand
// and run by a plain loop of Tcl_EvalObjv.
class TkFloor {
public:
    TkFloor(const TreeView& view, const RunTimeList& runtimes, bool append) : view_(view) {
        for (std::size_t i = runtimes.size(); i-- > 0;) {
            const RunTime& rt = *runtimes[i];
            char id[24];
            std::snprintf(id, sizeof id, "I%010zu", i + 1);
            const std::vector<Obj> words{view.tree.path(), "insert", "", append ? Obj("end") : Obj(0), "-id", id,
                                         "-values",
                                         Obj::list({_status_text(rt), rt.start.dotted_date_time(), rt.event->group, rt.event->name}),
                                         "-tags", rt.conflict ? Obj::list({"conflict"}) : Obj::list({})};
            std::vector<Tcl_Obj*> objv;
            for (const Obj& word : words) {
                keep_.push_back(word);
                objv.push_back(word.get());
            }
            inserts_.push_back(std::move(objv));
        }
        if (append) std::reverse(inserts_.begin(), inserts_.end());
    }
    void run() {
        view_.tree.call({"delete", view_.tree.call({"children", ""})});
        Tcl_Interp* raw = view_.tree.interpreter().raw();
        for (auto& objv : inserts_) Tcl_EvalObjv(raw, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
    }

private:
    const TreeView& view_;
    std::vector<std::vector<Tcl_Obj*>> inserts_;
    std::vector<Obj> keep_;
};

void floor_loop(benchmark::State& state, bool append) {
    const RunTimeList runtimes = week_of(static_cast<std::size_t>(state.range(0)));
    tk::Interpreter interp;
    TreeView view = create_treeview(tk::Widget(interp, "."));
    TkFloor floor(view, runtimes, append);
    for (auto _ : state) floor.run();
    state.counters["rows"] = static_cast<double>(runtimes.size());
}

void BM_TkFloorInsertAtTop(benchmark::State& state) { floor_loop(state, false); }
void BM_TkFloorAppend(benchmark::State& state) { floor_loop(state, true); }

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Our fill and the floor taken in turns, so that the load of a shared
// machine falls on both alike; "ratio" is ours over the floor, in processor
// time of this thread.  With `new_week_each_time`, two lists take turns, so
// every fill makes its cell texts anew (the first fill after a week step);
// otherwise every fill is a refill of the same week with other filters.
void fill_against_floor(benchmark::State& state, bool new_week_each_time) {
    const RunTimeList a = week_of(static_cast<std::size_t>(state.range(0)));
    const RunTimeList b = new_week_each_time ? week_of(static_cast<std::size_t>(state.range(0))) : a;
    tk::Interpreter interp;
    TreeView view = create_treeview(tk::Widget(interp, "."));
    TkFloor floor(view, a, false);
    double ours = 0, tk_alone = 0;
    bool first = true;
    for (auto _ : state) {
        double start = thread_seconds();
        populate_tree(view, first ? a : b);
        ours += thread_seconds() - start;
        first = !first;
        start = thread_seconds();
        floor.run();
        tk_alone += thread_seconds() - start;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / runs * 1e3;
    state.counters["floor_ms"] = tk_alone / runs * 1e3;
    state.counters["ratio"] = ours / tk_alone;
}

void BM_FillAgainstFloor(benchmark::State& state) { fill_against_floor(state, false); }
void BM_FirstFillOfEachWeek(benchmark::State& state) { fill_against_floor(state, true); }

// The densest week: 8 entries in each of the 168 boxes.
void BM_DrawCalendarDensest(benchmark::State& state) {
    RunTimeList runtimes;
    const EventList events = hourly_events(8);
    for (int day = 0; day < 7; ++day)
        for (int hour = 0; hour < 24; ++hour)
            for (int k = 0; k < 8; ++k)
                runtimes.push_back(std::make_shared<RunTime>(
                    events[static_cast<std::size_t>(k)], DateTime::of(2025, 1, 6 + day, hour, k * 7, 0),
                    DateTime::of(2025, 1, 6 + day, hour, k * 7, 0)));
    std::ostringstream sink;
    Analyzer(runtimes, sink).analyze();
    tk::Interpreter interp;
    const Calendar calendar = create_calendar(tk::Widget(interp, "."), get_theme("radio_zelmora"), nullptr);
    for (auto _ : state) draw_calendar(calendar, runtimes, get_theme("radio_zelmora"));
    state.counters["entries"] = static_cast<double>(runtimes.size());
}


// Ten letters typed 10 ms apart into the search field of a window showing
// 30,000 run times; counts the list fills until the list shows the last text.
void BM_TenKeystrokes(benchmark::State& state) {
    char folder[] = "/tmp/tallomar-bench-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::ostringstream sink;
    SchedulerController controller(hourly_events(30000 / 168 + 1), kClock, sink, sink);
    SettingsStore settings(Settings{});
    MainWindow window(controller, controller.refresh(), settings, WindowOptions{.clock = kClock});
    tk::Interpreter& interp = window.interpreter();
    interp.update();
    // Every fill of the list begins by deleting its rows.
    int window_fills = 0;
    tallomar::testing::spy_on_widget(interp, ".notebook.events.list.tree", [&](const std::vector<Obj>& args) {
        if (!args.empty() && args.front().text() == "delete") ++window_fills;
    });
    int fills = 0, runs = 0;
    for (auto _ : state) {
        interp.call({".filter.search", "delete", 0, "end"});
        interp.update();
        window_fills = 0;
        interp.call({"focus", "-force", ".filter.search"});
        const std::string letters = "program 12";
        for (std::size_t i = 0; i < letters.size(); ++i)
            interp.after(static_cast<int>(10 * i), [&interp, letter = letters.substr(i, 1)] {
                interp.call({".filter.search", "insert", "end", letter});
            });
        interp.call({"after", 150, Obj::list({"set", "::typed", 1})});
        interp.call({"vwait", "::typed"});
        interp.update();
        fills += window_fills;
        ++runs;
    }
    state.counters["fills"] = static_cast<double>(fills) / runs;
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_PopulateTree)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TkFloorInsertAtTop)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TkFloorAppend)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillAgainstFloor)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFillOfEachWeek)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawCalendarDensest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
