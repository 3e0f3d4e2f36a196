// The public web page of a week and its two feeds: program entries and week
// label from the detected blocks, then index.html, schedule.ics and
// programs.json in the export folder, the page opened in the default browser.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "public/public_calendar_engine.h"
#include "public/website_page.h"
#include "source/config.h"
#include "util/date_time.h"
#include "util/desktop_open.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/folder_lock.h"

namespace tallomar {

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
    std::ostream* report = standard_output();
    std::ostream* warnings = standard_error();
    DesktopOpener* opener = &system_desktop_opener();
    Clock utc_clock = system_utc_clock();
    // How long a run waits while another publishes into the same folder.
    std::chrono::milliseconds lock_patience = FOLDER_LOCK_PATIENCE;
};

// What one run has read and computed: the settings, the analysed run times of
// the week published (Monday 00:00:00 to Sunday 23:59:59) and the saved
// selection; and where it was asked to write (none: the export folder).
struct PublicationSources {
    Settings settings;
    RunTimeList runtimes;
    DateTime week_start;
    DateTime week_end;
    PublicCalendarConfig selection;
    std::optional<std::string> output_directory;
};

// The files of one run, ready to be written together, the page last.
struct Publication {
    std::string folder;
    std::string page_file;
    std::vector<FileContent> files;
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
    // `output_directory` when given and not empty, else the export folder of
    // the settings (export_folder; the folder created with its parents).
    // Opens the page when asked; a browser that cannot be started is not
    // reported.  Returns the chosen folder joined with "index.html".  Nothing
    // is written before every file has been read and all three texts built;
    // then the three are written together (write_files_atomic), the page last.
    // The desktop program's Generate Website and the stand-alone command both
    // publish through here.
    std::string generate(bool open_browser = true, const std::optional<std::string>& output_directory = {},
                         PublishedWeek week = PublishedWeek::current) const;

    // The files a run writes, from what it has read and computed; nothing is
    // read, written or printed.
    Publication build(const PublicationSources& sources) const;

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
    StationTexts station() const { return {station_name, station_tagline, timezone_name}; }

    GeneratorSurroundings surroundings_;
};

}  // namespace tallomar
