/*
 * Builds benchmark input as strings and leaves writing them to the caller. Everything about an
 * event follows from its index: kind_of picks the kind, timing_of turns that into a name, group
 * and time masks, and station_schedule prints them as key=value lines. Nothing is random, so equal
 * counts give equal text. station_selection derives its ids through the same event_id, which is
 * what ties its entries to events of the schedule.
 */
#include "station_schedule.h"

#include <nlohmann/json.hpp>

namespace tallomar::bench {
namespace {

enum class Kind { news, show, jingle, spot, repeated };

Kind kind_of(std::size_t i) {
    // Must come before the switch, where index 2 would otherwise be a jingle (2 % 8 = 2), as index
    // 10 still is.
    if (i == 2) return Kind::repeated;
    switch (i % 8) {
        case 0: return Kind::news;
        case 1: return Kind::show;
        case 6:
        case 7: return Kind::spot;
        default: return Kind::jingle;
    }
}

std::string event_id(std::size_t i) {
    return "{8D1B" + std::to_string(100000 + i) + "-41C2-9A0E-" + std::to_string(700000000 + i * 13) + "}";
}

std::string hours_from(std::size_t first, std::size_t count) {
    std::string mask(24, '0');
    // Position h stands for hour h, and the second bound cuts a span at midnight instead of
    // writing past the mask: first 22 with count 4 sets only hours 22 and 23.
    for (std::size_t h = first; h < first + count && h < 24; ++h) mask[h] = '1';
    return mask;
}

struct Timing {
    std::string name;
    std::string group;
    std::string hours;
    std::string minutes;
    std::size_t seconds = 0;
};

Timing timing_of(std::size_t i, std::size_t count) {
    const std::string number = std::to_string(i);
    // 7 and 30 share no factor, so 30 consecutive indices get 30 different minutes even modulo 30.
    const std::size_t minute = i * 7 % 60;
    switch (kind_of(i)) {
        case Kind::news: return {"News " + number, "News", hours_from(0, 24), "0", 0};
        // The first hour stays within 0 to 19, so the four hours are never cut short. Index 9 runs
        // in hours 1 to 4 at minute 3.
        case Kind::show: return {"Show " + number, "Shows", hours_from(i / 8 % 20, 4), std::to_string(minute), 0};
        case Kind::jingle:
            // The second advances every 30 indices, which keeps events apart once their minutes
            // recur: index 4 gets minutes 28 and 58 at second 0, index 34 gets 58 and 28 at second
            // 1.
            return {"Jingle " + number, "Jingles", hours_from(0, 24),
                    std::to_string(minute) + ", " + std::to_string((minute + 30) % 60), i / 30 % 60};
        case Kind::spot: return {"Spot " + number, "Spots", hours_from(0, 24), std::to_string(minute), i / 30 % 60};
        case Kind::repeated: {
            std::string minutes;
            // A count of 3 gives "30,30,30".
            for (std::size_t n = 0; n < count; ++n) minutes += n ? ",30" : "30";
            return {"Repeated " + number, "Spots", hours_from(12, 1), minutes, 0};
        }
    }
    return {};
}

}  // namespace

std::string station_schedule(std::size_t count) {
    std::string text;
    text.reserve(count * 480);
    const auto line = [&](const char* key, const std::string& value) {
        text += key;
        text += '=';
        text += value;
        text += "\r\n";
    };
    for (std::size_t i = 0; i < count; ++i) {
        const Timing timing = timing_of(i, count);
        const std::string number = std::to_string(i);
        text += "[event" + number + "]\r\n";
        line("ID", event_id(i));
        line("TaskName", timing.name);
        line("FileName", "C:\\Station\\Playlists\\" + timing.group + "\\" + timing.name + ".m3u8");
        line("GroupName", timing.group);
        line("EnabledEvent", "1");
        line("DateTime", "2024-01-01 00:00:00");
        line("UseDate", "0");
        line("EveryYear", "0");
        line("UseDaysOfWeek", "1");
        line("Days", "1111111");
        line("Hours", timing.hours);
        line("Minutes", timing.minutes);
        line("Seconds", std::to_string(timing.seconds));
        line("TimeType", "1");
        line("Immediately", "0");
        line("Repeat", "0");
        line("RepeatPeriod", "0");
        line("RepeatCount", "0");
        line("RepeatLimit", "0");
        // The remainder keeps the value within 24 bits, and because the multiplier is odd, indices
        // below 16777216 all get different values. Index 1 gives 3635633.
        line("BackColor", std::to_string(i * 2654435761u % 16777216));
        line("FontColor", "0");
        line("Priority", std::to_string(i % 3));
        line("Description", timing.name + " of the " + timing.group + " rotation");
    }
    return text;
}

std::string station_selection(std::size_t count) {
    nlohmann::ordered_json programs = nlohmann::ordered_json::array();
    // Starting at 1 in steps of 64 keeps i % 8 at 1, so each index is a show and "Show 65" matches
    // the name timing_of gives it. A count of 0 or 1 leaves the array empty.
    for (std::size_t i = 1; i < count; i += 64) {
        programs.push_back({{"event_id", event_id(i)},
                            {"public_name", "Show " + std::to_string(i)},
                            {"description", "Live from the studio"},
                            {"color", "#4EA3FF"}});
    }
    return nlohmann::ordered_json{{"version", 1}, {"programs", programs}}.dump(2) + "\n";
}

std::string station_settings(const std::string& export_directory) {
    return nlohmann::ordered_json{
               {"admin_sdl", "Admin.sdl"}, {"theme", "radio_zelmora"}, {"export_directory", export_directory}}
               .dump(4) + "\n";
}

}  // namespace tallomar::bench
