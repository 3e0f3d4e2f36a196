// How the public pages and the preview write a time of day: on the 24-hour
// clock ("18:05", the pages' own form in every language) or on the 12-hour
// clock in the form of the page's language, from ICU's locale data ("6:05 PM",
// "6:05 ч. сл.об.").
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tallomar {

// A piece of a written time: a field ("h", "hh", "H", "HH", "mm" or "a", the
// letters of ICU's patterns) or literal text.
struct ClockPart {
    bool field;
    std::string text;
    bool operator==(const ClockPart&) const = default;
};

struct ClockFormat {
    // A time of day ("6:05 PM") and a full hour ("6 PM").
    std::vector<ClockPart> time;
    std::vector<ClockPart> hour;
    // The names of the morning and afternoon halves of the day.
    std::string am;
    std::string pm;
    bool twelve_hour = false;

    // "HH:MM" on the 24-hour clock, the day's end (24:00) as "24:00"; on the
    // 12-hour clock the day's end is midnight ("12:00 AM").
    std::string time_text(int hour, int minute) const;
    std::string hour_text(int hour) const;
    // The form the pages' scripts take: {"time": [...], "hour": [...],
    // "am": ..., "pm": ...}, a field as a one-element array, literal text as a
    // string.
    nlohmann::ordered_json script_form() const;
};

// The clock of `time_format` (one of TIME_FORMATS) in `language` (one of
// PAGE_LANGUAGES; English for any other): the 12-hour form from ICU's locale
// data, or the built-in one where this build's data has none the pages can
// write (the Windows build carries no locale patterns).
const ClockFormat& clock_format(const std::string& language, const std::string& time_format);

// The built-in 12-hour form of `language`: what ICU 72's data gives.
ClockFormat built_in_twelve_hour_clock(const std::string& language);

}  // namespace tallomar
