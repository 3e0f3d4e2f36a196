// The Public Calendar tab on its own, in a plain window of a real Tk
// interpreter, with recorded dialogs and desktop opener: what the tests of
// its parts share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/public_calendar/public_calendar_tab.h"
#include "support/event_builder.h"
#include "support/recording_dialogs.h"
#include "support/recording_opener.h"
#include "support/temp_dir.h"

namespace tallomar::testing {

// Monday of the week the tests show, and the clock's time.
inline const DateTime kMonday = DateTime::of(2025, 1, 6);
inline const DateTime kNow = DateTime::of(2025, 1, 8, 12, 0, 0);

inline const std::string kEmptyPreview = "empty Select one or more programs\nto display the live preview.";

// A scheduler file of one event, Evening, hourly Monday 20:00-22:00.
inline constexpr const char* kEveningSchedule = R"([event1]
ID=e
TaskName=Evening
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000000000000000001100
TimeType=1
)";

// The start on the given day of the week (0 = Monday) at the given time.
inline DateTime on(int day, int hour, int minute = 0, int second = 0) {
    return kMonday.add_days(day).at_time(hour, minute, second);
}

// Runs the event loop until `done` holds; false when it still does not
// after five seconds.
inline bool run_until(tk::Interpreter& interp, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
        interp.update();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        interp.call({"after", 5});
    }
}

// Runs the event loop until a timer started now with the editor's delay has
// run, so that a delayed apply started before has run too, unless it was
// cancelled; false when that takes more than five seconds.
inline bool outlast_delay(tk::Interpreter& interp) {
    const auto ran = std::make_shared<bool>(false);
    interp.after(ProgramEditor::PREVIEW_DELAY_MS, [ran] { *ran = true; });
    return run_until(interp, [&] { return *ran; });
}

class PublicTabFixture : public ::testing::Test {
protected:
    PublicTabFixture() {
        interp_.call({"wm", "geometry", ".", "1200x700"});
        interp_.call({"ttk::frame", ".tab"});
        interp_.call({"pack", ".tab", "-fill", "both", "-expand", 1});
        settings_ = Settings{};
        settings_.admin_sdl = "Admin.sdl";
        settings_.theme = "radio_zelmora";
        settings_.export_directory = "export";
        // A station that has named itself: a first publication opens Station… instead.
        settings_.station_name = "Radio Zelmora";
    }

    PublicCalendarTab& open(EventList events, RunTimeList runtimes) {
        GeneratorSurroundings website{fixed_clock(kNow), &report_, &warnings_, &opener_};
        website.host_time_zone = [zone = host_zone_] { return zone; };
        tab_.reset();
        store_ = std::make_unique<SettingsStore>(settings_);
        tab_ = std::make_unique<PublicCalendarTab>(tk::Widget(interp_, ".tab"), std::move(events), std::move(runtimes),
                                                   PUBLIC_CALENDAR_FILE, store_.get(),
                                                   PublicTabSurroundings{&dialogs_, website, uploads_,
                                                                         [this](const std::string& line) {
                                                                             statuses_.push_back(line);
                                                                         }});
        interp_.update();
        return *tab_;
    }

    const Settings& held() const { return store_->settings(); }

    // Takes the tab away, so that another can be opened in its place.
    void close_tab() {
        tab_.reset();
        interp_.call({"destroy", ".tab.content"});
    }

    // Morning (hourly on weekdays), Evening [Shows] (Monday 20:00-22:00), a
    // talk without hourly starts, and News [Info] every hour around the clock.
    PublicCalendarTab& open_station() {
        const EventPtr morning = named_event("m", "Morning");
        const EventPtr evening = named_event("e", "Evening", "Shows");
        const EventPtr talk = named_event("t", "Talk", "Info");
        const EventPtr news = named_event("n", "News", "Info");
        RunTimeList runtimes;
        for (int d = 0; d < 5; ++d) add_hourly(runtimes, morning, on(d, 6), 3);
        add_hourly(runtimes, evening, on(0, 20), 2);
        add_runs(runtimes, talk, {on(2, 14, 30)});
        add_hourly(runtimes, news, on(0, 0), 24 * 7);
        return open({news, talk, evening, morning}, std::move(runtimes));
    }

    std::string text(std::initializer_list<tk::Obj> words) { return interp_.call(words).text(); }
    std::vector<std::string> texts(std::initializer_list<tk::Obj> words) {
        std::vector<std::string> out;
        for (const tk::Obj& item : interp_.call(words).elements()) out.push_back(item.text());
        return out;
    }
    // A widget's options given by name, as a map.
    std::map<std::string, std::string> info(std::initializer_list<tk::Obj> words) {
        const std::vector<std::string> flat = texts(words);
        std::map<std::string, std::string> out;
        for (std::size_t i = 0; i + 1 < flat.size(); i += 2) out[flat[i]] = flat[i + 1];
        return out;
    }
    std::string cget(const std::string& path, const char* option) { return text({path, "cget", option}); }
    std::string toolbar(const char* name) { return ".tab.content.toolbar." + std::string(name); }

    // The event buttons' texts of the rows on show, top to bottom, as the
    // list's canvas has them.
    std::vector<std::string> visible() {
        const std::string canvas = tab_->canvas().path();
        std::map<double, std::string> shown;
        for (const tk::Obj& item : interp_.call({canvas, "find", "withtag", "row"}).elements()) {
            if (text({canvas, "itemcget", item, "-state"}) == "hidden") continue;
            const double top = interp_.call({canvas, "coords", item}).elements().at(1).to_double();
            EXPECT_EQ(shown.count(top), 0u) << "two rows at " << top;
            shown[top] = cget(text({canvas, "itemcget", item, "-window"}) + ".button", "-text");
        }
        std::vector<std::string> out;
        for (const auto& [top, label] : shown) out.push_back(label);
        return out;
    }
    CandidateRow& row(const std::string& internal_name) {
        for (const auto& r : tab_->rows())
            if (r->internal_name == internal_name) return *r;
        throw std::runtime_error("no row " + internal_name);
    }
    void choose_view(const char* view) {
        interp_.call({"set", tab_->view_var().name(), view});
        interp_.call({"event", "generate", toolbar("view"), "<<ComboboxSelected>>"});
    }
    void search(const std::string& value) {
        interp_.call({".tab.content.toolbar.search", "delete", 0, "end"});
        interp_.call({".tab.content.toolbar.search", "insert", 0, value});
    }
    // A click on a row's check box (runs its command).
    void tick(const std::string& internal_name) { interp_.call({row(internal_name).frame.path() + ".check", "invoke"}); }
    void click(const std::string& internal_name) { interp_.call({row(internal_name).button.path(), "invoke"}); }
    void press(const char* name) { interp_.call({toolbar(name), "invoke"}); }
    std::string description_box() { return text({tab_->description_text().path(), "get", "1.0", "end-1c"}); }
    // Runs the event loop until `done` holds, for five seconds at the most.
    bool settle(const std::function<bool()>& done) { return run_until(interp_, done); }

    // The preview as lines: "heading Monday", "card {time}|{name}|{description or -}".
    std::vector<std::string> preview() {
        std::vector<std::string> out;
        for (const tk::Obj& item : interp_.call({"pack", "slaves", tab_->preview_frame().path()}).elements()) {
            const std::string path = item.text();
            const std::string name = path.substr(path.rfind('.') + 1);
            if (name.rfind("day", 0) == 0) {
                out.push_back("heading " + cget(path, "-text"));
            } else if (name == "empty" || name == "more") {
                out.push_back(name + " " + cget(path, "-text"));
            } else {
                const std::vector<std::string> lines = texts({"pack", "slaves", path});
                const bool described = std::find(lines.begin(), lines.end(), path + ".description") != lines.end();
                EXPECT_NE(std::find(lines.begin(), lines.end(), path + ".strip") != lines.end(), described) << path;
                out.push_back("card " + cget(path + ".time", "-text") + "|" + cget(path + ".name", "-text") + "|" +
                              (described ? cget(path + ".description", "-text") : "-"));
            }
        }
        return out;
    }
    std::string first_card() {
        for (const tk::Obj& item : interp_.call({"pack", "slaves", tab_->preview_frame().path()}).elements())
            if (item.text().find(".card") != std::string::npos) return item.text();
        return "";
    }

    TempDir dir_;
    ScopedWorkingDirectory cwd_{dir_.path()};
    std::ostringstream errors_, report_, warnings_;
    tk::Interpreter interp_{errors_};
    tk::RecordingDialogs dialogs_;
    RecordingOpener opener_;
    // The computer's time zone.
    std::optional<std::string> host_zone_ = "Europe/Sofia";
    // The settings a tab opens with, held by store_ while it is open.
    Settings settings_;
    std::unique_ptr<SettingsStore> store_;
    // What the tab uploads with, and the lines it put in the status bar.
    UploadServices uploads_;
    std::vector<std::string> statuses_;
    std::unique_ptr<PublicCalendarTab> tab_;
};

}  // namespace tallomar::testing
