// Prints the table of the figures that matter at scale, in one run: the whole
// website command and the desktop program's start on generated station
// schedules of 100 to 6,400 events, Tk alone inserting as many rows as the
// desktop program shows, the reader against a plain read of the same file,
// and the analyser on one large same-second group.  Every case runs in a
// process of its own, so its peak memory is its own.
//
// Usage: tallomar_bench_table [program folder] [baseline tallomar-website]
//   program folder: where tallomar and tallomar-website are (default: this
//   program's folder); a baseline (the last release's tallomar-website) runs
//   on the same stations, its rows beside this build's.
// The programs run in generated working folders, with a stand-in xdg-open
// first on PATH so that no browser starts.
// The desktop rows need an X display ($DISPLAY); scripts/bench provides one.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "source/config.h"
#include "schedule/analyzer.h"
#include "schedule/schedule_engine.h"
#include "source/database.h"
#include "station_schedule.h"
#include "support/x11_window.h"
#include "util/file_io.h"

namespace tallomar::bench {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

const std::vector<std::size_t> kSizes = {100, 400, 1600, 6400};
const std::vector<std::size_t> kDesktopSizes = {100, 400, 1600};
constexpr std::size_t kGroupSize = 20000;
// Fast cases run this often and keep their best time; slow ones once.
constexpr int kRepeats = 3;
constexpr double kRepeatBelowSeconds = 3.0;

struct Measured {
    double seconds = 0;
    double peak_mb = 0;
    double cpu_seconds = 0;      // user and system time of a program run (0: not measured)
    std::vector<double> values;  // what an in-process case reports besides its time
    std::string failure;         // empty when the case ran to its end
};

double since(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

double peak_mb_of(const rusage& usage) { return static_cast<double>(usage.ru_maxrss) / 1024.0; }

double cpu_seconds_of(const rusage& usage) {
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string exit_text(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Starts argv in `folder`: stdin and stdout /dev/null, stderr to a file there.
pid_t start(const std::vector<std::string>& argv, const fs::path& folder) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

std::string first_error_line(const fs::path& folder) {
    std::ifstream in(folder / "stderr.txt");
    std::string line;
    std::getline(in, line);
    return line;
}

// A program run to its end.
Measured run_program(const std::vector<std::string>& argv, const fs::path& folder) {
    const auto begin = Steady::now();
    const pid_t pid = start(argv, folder);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Measured m{since(begin), peak_mb_of(usage), cpu_seconds_of(usage), {}, {}};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) m.failure = exit_text(status) + " " + first_error_line(folder);
    return m;
}

// A windowed program from its start to its window titled `title` being mapped;
// then closed as a user closes it.  The peak memory covers the whole run.
Measured run_to_window(testing::X11Display& display, const std::vector<std::string>& argv, const fs::path& folder,
                       const std::string& title) {
    const auto begin = Steady::now();
    const pid_t pid = start(argv, folder);
    Measured m;
    int status = 0;
    rusage usage{};
    std::optional<unsigned long> window;
    while (!window) {
        if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            m.failure = exit_text(status) + " before its window appeared " + first_error_line(folder);
            return m;
        }
        if (since(begin) > 300) break;
        window = display.find_mapped_window(title);
        if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m.seconds = since(begin);
    if (window) display.close_window(*window);
    else m.failure = "no window within 300 s";
    const auto closing = Steady::now();
    while (wait4(pid, &status, WNOHANG, &usage) != pid) {
        if (since(closing) > 30) {
            kill(-pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            if (m.failure.empty()) m.failure = "did not close";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m.peak_mb = peak_mb_of(usage);
    return m;
}

// Runs `work` in a child process: its numbers come back through a pipe, its
// peak memory from the child's resource usage.
Measured in_child(const std::function<std::vector<double>()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return {0, 0, 0, {}, "no pipe"};
    std::cout.flush();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string text;
        try {
            for (double value : work()) text += std::to_string(value) + " ";
        } catch (const std::exception& error) {
            text = std::string("! ") + error.what();
        }
        [[maybe_unused]] const ssize_t written = write(fds[1], text.data(), text.size());
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Measured m;
    m.peak_mb = peak_mb_of(usage);
    if (text.rfind("!", 0) == 0) m.failure = text.substr(2);
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) m.failure = exit_text(status);
    std::istringstream in(text);
    for (double value; in >> value;) m.values.push_back(value);
    if (!m.values.empty()) m.seconds = m.values.front();
    return m;
}

// The best of a few runs (one when a run is slow).
Measured best_of(const std::function<Measured()>& run) {
    Measured best = run();
    for (int i = 1; i < kRepeats && best.failure.empty() && best.seconds < kRepeatBelowSeconds; ++i) {
        Measured next = run();
        if (!next.failure.empty()) return next;
        if (next.seconds < best.seconds) best = next;
    }
    return best;
}

// Best time of `repeats` calls of `make`, in seconds; what it makes is freed
// after the clock has stopped.
template <typename Make>
double best_time(int repeats, Make make) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto begin = Steady::now();
        const auto made = make();
        best = std::min(best, since(begin));
    }
    return best;
}

void write_text(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// A working folder with settings, schedule and selection of `events` events.
fs::path station_folder(const fs::path& root, std::size_t events) {
    const fs::path folder = root / ("station-" + std::to_string(events));
    fs::create_directories(folder / "export");
    write_text(folder / "settings.json", station_settings((folder / "export").string()));
    write_text(folder / "Admin.sdl", station_schedule(events));
    write_text(folder / "public_calendar.json", station_selection(events));
    return folder;
}

// A working folder whose one selected event repeats one minute `repeats`
// times in every hour of every day: starts that are one for the page.
fs::path repeated_minutes_folder(const fs::path& root, std::size_t repeats) {
    const fs::path folder = root / ("repeated-" + std::to_string(repeats));
    fs::create_directories(folder / "export");
    write_text(folder / "settings.json", station_settings((folder / "export").string()));
    std::string minutes = "0";
    for (std::size_t i = 1; i < repeats; ++i) minutes += ",0";
    write_text(folder / "Admin.sdl", "[event1]\r\nID=zeros\r\nTaskName=Zeros\r\nEnabledEvent=1\r\nUseDaysOfWeek=1\r\n"
                                     "Days=1111111\r\nHours=111111111111111111111111\r\nMinutes=" + minutes +
                                         "\r\nTimeType=1\r\n");
    write_text(folder / "public_calendar.json",
               "{\"version\": 1, \"programs\": [{\"event_id\": \"zeros\", \"public_name\": \"Zeros\"}]}\n");
    return folder;
}

std::size_t runtimes_of(const fs::path& folder) {
    const Measured m = in_child([&] {
        fs::current_path(folder);
        const EventList events = Database(load_settings("settings.json").admin_sdl).load_events();
        std::ostringstream sink;
        return std::vector<double>{0, static_cast<double>(ScheduleEngine(system_clock(), sink).generate(events).size())};
    });
    return m.values.size() > 1 ? static_cast<std::size_t>(m.values[1]) : 0;
}

// ---- the table ----

struct Row {
    std::string what;
    std::size_t events = 0;
    std::size_t runtimes = 0;
    Measured measured;
    std::string note;
};

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string exponent(double y1, double y0, double x1, double x0) {
    if (y0 <= 0 || y1 <= 0 || x0 <= 0 || x1 <= x0) return "";
    return fixed(std::log(y1 / y0) / std::log(x1 / x0), 2);
}

void print_row(const Row& row, const Row* previous) {
    const Measured& m = row.measured;
    std::string exp_s, exp_mb;
    if (previous && previous->what == row.what && previous->measured.failure.empty() && m.failure.empty()) {
        exp_s = exponent(m.seconds, previous->measured.seconds, row.runtimes, previous->runtimes);
        exp_mb = exponent(m.peak_mb, previous->measured.peak_mb, row.runtimes, previous->runtimes);
    }
    const bool ok = m.failure.empty();
    std::printf("%-28s %7s %10s %9s %9s %9s %6s %6s  %s\n", row.what.c_str(),
                row.events ? std::to_string(row.events).c_str() : "", row.runtimes ? std::to_string(row.runtimes).c_str() : "",
                ok ? fixed(m.seconds, 4).c_str() : "-", ok && m.cpu_seconds > 0 ? fixed(m.cpu_seconds, 4).c_str() : "",
                ok ? fixed(m.peak_mb, 1).c_str() : "-", exp_s.c_str(), exp_mb.c_str(),
                (ok ? row.note : "failed: " + m.failure).c_str());
    std::fflush(stdout);
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

int run(const fs::path& programs, const std::optional<fs::path>& baseline) {
    const fs::path root = fs::temp_directory_path() / ("tallomar-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "bin");
    // The website command opens its page: this stand-in browser does nothing.
    write_text(root / "bin" / "xdg-open", "#!/bin/sh\nexit 0\n");
    fs::permissions(root / "bin" / "xdg-open", fs::perms::owner_all);
    setenv("PATH", ((root / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);

    std::printf("Tallomar %s benchmarks, programs in %s\nload average before: %s  (%u cores)\n\n",
                std::string(TALLOMAR_VERSION).c_str(), programs.c_str(), load_average().c_str(),
                std::thread::hardware_concurrency());
    std::printf("%-28s %7s %10s %9s %9s %9s %6s %6s  %s\n", "case", "events", "run times", "seconds", "cpu s", "peak MB",
                "exp s", "exp MB", "note");

    std::vector<fs::path> folders;
    std::vector<std::size_t> runtimes;
    for (std::size_t events : kSizes) {
        folders.push_back(station_folder(root, events));
        runtimes.push_back(runtimes_of(folders.back()));
    }

    std::optional<Row> previous;
    const auto add = [&](Row row) {
        print_row(row, previous ? &*previous : nullptr);
        previous = std::move(row);
    };

    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        add({"tallomar-website", kSizes[i], runtimes[i],
             best_of([&] { return run_program({(programs / "tallomar-website").string()}, folders[i]); }), ""});
    }
    // The last release on the same stations, for the comparison.
    for (std::size_t i = 0; baseline && i < kSizes.size(); ++i) {
        add({"tallomar-website (baseline)", kSizes[i], runtimes[i],
             best_of([&] { return run_program({baseline->string()}, folders[i]); }), baseline->string()});
    }

    // One event's Minutes list of one value repeated: 2,976 values (500,000
    // starts at 24 x 7 seconds), and 29,761, just under the limit of starts.
    for (const std::size_t repeats : {std::size_t{2'976}, std::size_t{29'761}}) {
        const fs::path folder = repeated_minutes_folder(root, repeats);
        const std::size_t starts = repeats * 24 * 7;
        add({"website: repeated minutes", 1, starts,
             best_of([&] { return run_program({(programs / "tallomar-website").string()}, folder); }),
             std::to_string(repeats) + " values"});
        // The last release took gigabytes for the smaller one; the larger it
        // cannot finish.
        if (baseline && repeats < 10'000)
            add({"website: repeated (baseline)", 1, starts,
                 best_of([&] { return run_program({baseline->string()}, folder); }),
                 std::to_string(repeats) + " values"});
    }

    // One connection for the whole run: a display server without clients resets
    // itself and refuses connections for a moment.
    std::optional<testing::X11Display> display;
    if (std::getenv("DISPLAY")) display.emplace();
    const std::string title = "Tallomar " + std::string(TALLOMAR_VERSION);
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        if (std::find(kDesktopSizes.begin(), kDesktopSizes.end(), kSizes[i]) == kDesktopSizes.end()) continue;
        Row row{"tallomar: start to window", kSizes[i], runtimes[i], {}, "mapped window"};
        if (!display) row.measured.failure = "no DISPLAY";
        else row.measured = best_of([&] { return run_to_window(*display, {(programs / "tallomar").string()}, folders[i], title); });
        add(row);
    }
    // Tk alone: a themed tree view with as many rows as that week has run times.
    write_text(root / "rows.tcl",
               "package require Tk\n"
               "wm title . {Tk rows}\n"
               "ttk::treeview .t -columns {Status Start Group Event} -show headings\n"
               "pack .t -fill both -expand 1\n"
               "for {set i 0} {$i < [lindex $argv 0]} {incr i} {\n"
               "    .t insert {} end -values [list {\u2713 OK} {01.12.2025 06:00:00} Jingles \"Jingle $i\"]\n"
               "}\n");
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        if (std::find(kDesktopSizes.begin(), kDesktopSizes.end(), kSizes[i]) == kDesktopSizes.end()) continue;
        Row row{"Tk: start to window + rows", kSizes[i], runtimes[i], {}, "tclsh, one row per run time"};
        if (!display) row.measured.failure = "no DISPLAY";
        else
            row.measured = best_of([&] {
                return run_to_window(*display, {"tclsh8.6", (root / "rows.tcl").string(), std::to_string(runtimes[i])}, root,
                                     "Tk rows");
            });
        add(row);
    }

    // The reader against a plain read of the same file, in the same run.
    const fs::path big = folders.back();
    const std::string sdl = (big / "Admin.sdl").string();
    const double mb = static_cast<double>(fs::file_size(sdl)) / 1e6;
    const Measured plain = in_child([&] {
        return std::vector<double>{best_time(10, [&] { return read_file(sdl); })};
    });
    add({"plain read of Admin.sdl", kSizes.back(), 0, plain,
         fixed(mb, 2) + " MB at " + fixed(mb / plain.seconds, 0) + " MB/s"});
    const Measured reader = in_child([&] {
        const Settings settings = load_settings((big / "settings.json").string());
        fs::current_path(big);
        return std::vector<double>{best_time(10, [&] { return Database(settings.admin_sdl).load_events(); })};
    });
    add({"reader: Admin.sdl to events", kSizes.back(), 0, reader,
         fixed(mb / reader.seconds, 0) + " MB/s, " + fixed(plain.seconds / reader.seconds * 100, 1) +
             " % of the plain read's speed"});
    // The same file through cat, a process of its own, start-up included.
    const Measured cat = best_of([&] { return run_program({"cat", sdl}, big); });
    add({"cat Admin.sdl (process)", kSizes.back(), 0, cat, fixed(mb / cat.seconds, 0) + " MB/s"});

    // The analyser on one group of run times at one second.
    const Measured group = in_child([&] {
        Event event;
        event.id = "1";
        event.enabled = true;
        event.use_days_of_week = true;
        event.days = "0100000";
        event.time_type = 1;
        event.hours = "1";
        for (std::size_t n = 0; n < kGroupSize; ++n) event.minutes += n ? ",0" : "0";
        const EventList events{std::make_shared<const Event>(event)};
        std::ostringstream sink;
        RunTimeList list = ScheduleEngine(system_clock(), sink).generate(events);
        const auto begin = Steady::now();
        Analyzer(list, sink).analyze();
        return std::vector<double>{since(begin), static_cast<double>(list.size())};
    });
    add({"analyser: one-second group", 1, kGroupSize, group, "peak includes building the list"});

    std::printf("\nload average after: %s\n", load_average().c_str());
    fs::remove_all(root);
    return 0;
}

}  // namespace
}  // namespace tallomar::bench

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path programs = argc > 1 ? fs::absolute(argv[1]) : fs::absolute(argv[0]).parent_path();
    const std::optional<fs::path> baseline =
        argc > 2 ? std::optional<fs::path>(fs::absolute(argv[2])) : std::nullopt;
    return tallomar::bench::run(programs, baseline);
}
