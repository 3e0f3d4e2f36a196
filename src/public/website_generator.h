// The public web page of the current week: program entries and week label
// from the detected blocks, the self-contained page text, and index.html in
// the export folder, opened in the default web browser.
#pragma once

#include <array>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "public/public_calendar_engine.h"
#include "util/date_time.h"
#include "util/desktop_open.h"

namespace tallomar {

// One card of the page.  Date-times are "YYYY-MM-DDTHH:MM:SS", times "HH:MM"
// (an end at the following midnight is "24:00"), day an English day name.
struct ProgramEntry {
    std::string event_id;
    std::string title;
    std::string description;
    std::string color;
    std::string start;
    std::string end;
    std::string day;
    std::string start_time;
    std::string end_time;
    bool operator==(const ProgramEntry&) const = default;
};

// The fields of an entry under their names in the page's data, in its order.
std::array<std::pair<const char*, const std::string*>, 9> program_entry_fields(const ProgramEntry& entry);

inline constexpr const char* DEFAULT_STATION_NAME = "Radio Zelmora";
inline constexpr const char* DEFAULT_STATION_TAGLINE = "Your Station Around the Clock";
inline constexpr const char* DEFAULT_STATION_TIMEZONE = "Europe/Sofia";
inline constexpr const char* WEBSITE_FILE = "index.html";
inline constexpr const char* NO_PROGRAMS_LABEL = "No programs selected";
// Blocks of this many minutes or more (an event started around the clock) are
// not shown.
inline constexpr std::int64_t MAX_VISIBLE_BLOCK_MINUTES = 1080;

// The week a run publishes: the week of today, or the calendar week after it
// (Monday to Sunday), so that a task on Sunday evening publishes the coming week.
enum class PublishedWeek { current, next };

// What a run takes from its surroundings besides files: "now" (on the wall
// clock, and in UTC for the calendar feed's stamps), the console streams of the
// week computation, and the desktop that opens the page.
struct GeneratorSurroundings {
    Clock clock = system_clock();
    std::ostream* report = &std::cout;
    std::ostream* warnings = &std::cerr;
    DesktopOpener* opener = &system_desktop_opener();
    Clock utc_clock = system_utc_clock();
};

class PublicCalendarWebsiteGenerator {
public:
    explicit PublicCalendarWebsiteGenerator(std::string station_name = DEFAULT_STATION_NAME,
                                            std::string station_tagline = DEFAULT_STATION_TAGLINE,
                                            std::string config_filename = PUBLIC_CALENDAR_FILE,
                                            std::string timezone_name = DEFAULT_STATION_TIMEZONE,
                                            GeneratorSurroundings surroundings = {});

    // Reads settings, scheduler file and selection, computes the week (the
    // current one unless `week` says next), and replaces index.html and its
    // feeds schedule.ics and programs.json in the output folder:
    // `output_directory` when given and not empty, else the setting
    // export_directory, else the default export folder (a leading "~"
    // expanded; the folder created with its parents).  Opens the page when
    // asked; a browser that cannot be started is not reported.  Returns the
    // chosen folder joined with "index.html".  Nothing is written before every
    // file has been read and all three texts built; then the three are written
    // together (write_files_atomic), the page last.
    std::string generate(bool open_browser = true, const std::optional<std::string>& output_directory = {},
                         PublishedWeek week = PublishedWeek::current) const;

    // The complete page text, with "\n" line breaks.
    std::string _document(const std::vector<ProgramEntry>& programs, const std::string& week_label) const;

    // The entries of the visible blocks, in block order; a block that crosses
    // midnight gives one entry up to "24:00" and one from "00:00".
    static std::vector<ProgramEntry> _program_entries(const std::vector<PublicProgramBlock>& blocks);
    // "Jan 6 – Jan 12, 2025" from the earliest start to the latest end of the
    // visible blocks, or "No programs selected".
    static std::string _week_label(const std::vector<PublicProgramBlock>& blocks);
    // Longer than 0 and shorter than 1080 minutes.
    static bool _is_visible(const PublicProgramBlock& block);

    const std::string station_name;
    const std::string station_tagline;
    const std::string config_filename;
    const std::string timezone_name;

private:
    GeneratorSurroundings surroundings_;
};

}  // namespace tallomar
