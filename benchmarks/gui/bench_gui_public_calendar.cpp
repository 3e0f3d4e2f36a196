// The Public Calendar tab with a large schedule (needs a display: run under
// xvfb-run).  Opening the tab on screen builds the widgets of the rows on
// show, here all of them (every event is a suggested program); a search
// keystroke only re-places rows; ticking a program rebuilds the live preview.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "source/config.h"
#include "gui/public_calendar/public_calendar_tab.h"

namespace {

using namespace tallomar;

const DateTime kMonday = DateTime::of(2025, 1, 6);

tk::Interpreter& interpreter() {
    static tk::Interpreter interp;
    static bool ready = false;
    if (!ready) {
        interp.call({"wm", "geometry", ".", "1600x900"});
        ready = true;
    }
    return interp;
}

// `count` events, each started on the full hour twice a day, every day, at
// an hour of its own: a program block per day, 14 run times a week.
struct Schedule {
    EventList events;
    RunTimeList runtimes;
};

// Event number `i` of a schedule, named "{name} {id}" with the id counted
// from `first_id`, in "Music" or "Talk".
EventPtr numbered_event(std::size_t i, std::size_t first_id, const char* name) {
    auto event = std::make_shared<Event>();
    event->id = std::to_string(first_id + i);
    event->name = std::string(name) + " " + event->id;
    event->group = i % 3 == 0 ? "Music" : "Talk";
    event->enabled = true;
    return event;
}

Schedule schedule(std::size_t count) {
    Schedule s;
    for (std::size_t i = 0; i < count; ++i) {
        const EventPtr event = numbered_event(i, 1000, "Program");
        s.events.push_back(event);
        for (int day = 0; day < 7; ++day)
            for (int hour = 0; hour < 2; ++hour) {
                const DateTime start = kMonday.add_days(day).at_time(static_cast<int>(i % 22) + hour, 0, 0);
                s.runtimes.push_back(std::make_shared<RunTime>(event, start, start.add_seconds(3600)));
            }
    }
    return s;
}

// `count` events that the suggestions pass over (one start a day, at half
// past): the tab opens on an empty "Suggested Programs".
Schedule unsuggested_schedule(std::size_t count) {
    Schedule s;
    for (std::size_t i = 0; i < count; ++i) {
        const EventPtr event = numbered_event(i, 100000, "Event");
        s.events.push_back(event);
        for (int day = 0; day < 7; ++day) {
            const DateTime start = kMonday.add_days(day).at_time(static_cast<int>(i % 24), 30, 0);
            s.runtimes.push_back(std::make_shared<RunTime>(event, start, start.add_seconds(600)));
        }
    }
    return s;
}

// A fresh frame for each tab, with a working folder without a selection file.
class TabPlace {
public:
    explicit TabPlace(tk::Interpreter& interp) : interp_(interp), path_(".bench" + std::to_string(++counter_)) {
        interp.call({"ttk::frame", path_});
        interp.call({"pack", path_, "-fill", "both", "-expand", 1});
    }
    ~TabPlace() { interp_.call({"destroy", path_}); }
    tk::Widget widget() const { return tk::Widget(interp_, path_); }

private:
    static inline int counter_ = 0;
    tk::Interpreter& interp_;
    std::string path_;
};

std::unique_ptr<PublicCalendarTab> open_tab(const TabPlace& place, const Schedule& s, SettingsStore& settings) {
    auto tab = std::make_unique<PublicCalendarTab>(place.widget(), s.events, s.runtimes, "bench_public_calendar.json",
                                                   &settings);
    place.widget().interpreter().update();
    return tab;
}

// Settings held in memory only: nothing of the benchmarks saves them.
std::unique_ptr<SettingsStore> bench_settings() {
    Settings settings = Settings{};
    settings.export_directory = "";
    return std::make_unique<SettingsStore>(std::move(settings));
}

void BM_OpenTab(benchmark::State& state) {
    tk::Interpreter& interp = interpreter();
    const Schedule s = schedule(static_cast<std::size_t>(state.range(0)));
    const std::unique_ptr<SettingsStore> settings = bench_settings();
    for (auto _ : state) {
        TabPlace place(interp);
        auto tab = open_tab(place, s, *settings);
        benchmark::DoNotOptimize(tab);
        state.PauseTiming();
        tab.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTab)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

// "All Events" chosen in a freshly opened tab of `count` events, until the
// list is on the screen with its layout done: what the user waits for.
void BM_AllEventsShown(benchmark::State& state) {
    tk::Interpreter& interp = interpreter();
    const Schedule s = unsuggested_schedule(static_cast<std::size_t>(state.range(0)));
    const std::unique_ptr<SettingsStore> settings = bench_settings();
    for (auto _ : state) {
        state.PauseTiming();
        auto place = std::make_unique<TabPlace>(interp);
        auto tab = open_tab(*place, s, *settings);
        state.ResumeTiming();
        interp.call({"set", tab->view_var().name(), ProgramList::VIEW_ALL});
        interp.call({"event", "generate", tab->content().path() + ".toolbar.view", "<<ComboboxSelected>>"});
        interp.update();
        state.PauseTiming();
        tab.reset();
        place.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AllEventsShown)->Arg(1600)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A tab on `count` events, showing "All Events".
struct OpenedTab {
    explicit OpenedTab(std::size_t count)
        : interp(interpreter()), s(schedule(count)), settings(bench_settings()), place(interp),
          tab(open_tab(place, s, *settings)) {
        interp.call({"set", tab->view_var().name(), ProgramList::VIEW_ALL});
        tab->program_list()._apply_filters();
        interp.update();
    }
    tk::Interpreter& interp;
    Schedule s;
    std::unique_ptr<SettingsStore> settings;
    TabPlace place;
    std::unique_ptr<PublicCalendarTab> tab;
};

// One keystroke in the search field, with the layout brought up to date
// (what the user waits for).
void BM_SearchKeystroke(benchmark::State& state) {
    OpenedTab opened(static_cast<std::size_t>(state.range(0)));
    const char* searches[] = {"program 1", "program 1", "program 12", "program 1", "", "music"};
    std::size_t i = 0;
    for (auto _ : state) {
        opened.interp.call({"set", opened.tab->search_var().name(), searches[i++ % 6]});
        opened.interp.call({"update", "idletasks"});
    }
}
BENCHMARK(BM_SearchKeystroke)->Arg(2000)->Unit(benchmark::kMillisecond);

// A click on a check box with `range(1)` programs ticked: filters and the
// preview rebuilt, layout brought up to date.
void BM_TickRebuildsPreview(benchmark::State& state) {
    OpenedTab opened(static_cast<std::size_t>(state.range(0)));
    PublicCalendarTab& tab = *opened.tab;
    const auto ticked = static_cast<std::size_t>(state.range(1));
    for (std::size_t i = 0; i + 1 < ticked; ++i) tab.rows()[i]->selected_var.set(true);
    tab.program_list()._row_selection_changed();
    opened.interp.update();
    const std::string check = tab.rows()[ticked - 1]->frame.path() + ".check";
    std::size_t widgets = 0;
    for (auto _ : state) {
        opened.interp.call({check, "invoke"});  // ticks it, then unticks it on the next round
        opened.interp.call({"update", "idletasks"});
        state.PauseTiming();
        widgets = opened.interp.call({"winfo", "children", tab.preview_frame().path()}).elements().size();
        state.ResumeTiming();
    }
    state.counters["preview_widgets"] = static_cast<double>(widgets);
}
BENCHMARK(BM_TickRebuildsPreview)->Args({2000, 50})->Unit(benchmark::kMillisecond);

// The preview of `range(1)` ticked programs built when none of their cards
// exists yet ("Select Visible" after "Clear Visible"), layout included.
void BM_PreviewBuiltAfresh(benchmark::State& state) {
    OpenedTab opened(static_cast<std::size_t>(state.range(0)));
    PublicCalendarTab& tab = *opened.tab;
    const auto ticked = static_cast<std::size_t>(state.range(1));
    const auto tick_all = [&](bool on) {
        for (std::size_t i = 0; i < ticked; ++i) tab.rows()[i]->selected_var.set(on);
        tab.preview()._refresh_preview();
        opened.interp.call({"update", "idletasks"});
    };
    for (auto _ : state) {
        state.PauseTiming();
        tick_all(false);
        state.ResumeTiming();
        tick_all(true);
    }
}
BENCHMARK(BM_PreviewBuiltAfresh)->Args({2000, 50})->Unit(benchmark::kMillisecond);

}  // namespace
