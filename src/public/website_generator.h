// The public web page of a week and its two feeds: program entries and week
// label from the detected blocks, then index.html, schedule.ics and
// programs.json in the export folder, the page opened in the default browser.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "public/program_cards.h"
#include "public/public_calendar_engine.h"
#include "public/website_page.h"
#include "source/config.h"
#include "util/date_time.h"
#include "util/desktop_open.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/folder_lock.h"
#include "util/time_zones.h"

namespace tallomar {

inline constexpr const char* WEBSITE_FILE = "index.html";
// The program on air and the next one, for a frame on the station's own site.
inline constexpr const char* NOW_PAGE_FILE = "now.html";
inline constexpr const char* NO_PROGRAMS_LABEL = "No programs selected";

// The week a run publishes: the week of today, or the calendar week after it
// (Monday to Sunday), so that a task on Sunday evening publishes the coming week.
enum class PublishedWeek { current, next };

// What a run takes from its surroundings besides files: "now" (on the wall
// clock, and in UTC for the calendar feed's stamps), the computer's time zone,
// the console streams of the week computation, and the desktop that opens the
// page.
struct GeneratorSurroundings {
    Clock clock = system_clock();
    std::ostream* report = standard_output();
    std::ostream* warnings = standard_error();
    DesktopOpener* opener = &system_desktop_opener();
    Clock utc_clock = system_utc_clock();
    // How long a run waits while another publishes into the same folder.
    std::chrono::milliseconds lock_patience = FOLDER_LOCK_PATIENCE;
    // The zone whose local times the run times are: the station's unless the
    // settings set one.
    HostTimeZone host_time_zone = detect_host_time_zone;
};

// What one run has read and computed: the settings, the analysed run times of
// the week published (Monday 00:00:00 to Sunday 23:59:59) and the saved
// selection; where it was asked to write (none: the export folder); the
// computer's time zone when known; and the run times of the Monday after the
// week (that day alone), which tell where a program running past Sunday
// midnight ends.
struct PublicationSources {
    Settings settings;
    RunTimeList runtimes;
    DateTime week_start;
    DateTime week_end;
    PublicCalendarConfig selection;
    std::optional<std::string> output_directory;
    std::optional<std::string> host_time_zone;
    RunTimeList following_runtimes = {};
    // The pictures of the selection and the station, by source path
    // (read_picture_files).
    PictureFiles pictures = {};
};

// The station's name, tagline and time zone: the settings', or the defaults
// and the computer's zone `host_time_zone` (FALLBACK_TIME_ZONE when unknown).
StationTexts station_texts(const Settings& settings, const std::optional<std::string>& host_time_zone);

// "Warning: time_zone {zone} differs from this computer's time zone {host};
// the page labels the computer's times as {zone}" when the settings set a
// time_zone whose UTC offset differs from the computer's zone at some instant
// from `from` to `to` (wall clock); nothing otherwise, and nothing when the
// computer's zone is unknown.
std::optional<std::string> time_zone_warning(const Settings& settings, const std::optional<std::string>& host_time_zone,
                                             const DateTime& from, const DateTime& to);

// The blocks a week's page shows, and the Live Preview with it: the blocks of
// the selected events (PublicCalendarEngine::detect) that start in the week
// of `monday` and are visible (_is_visible), a program of Sunday night ending
// where the run times of the Monday after (`monday_after`, that day's alone)
// end it.  `week` holds the week's run times.  Throws as detect() does.
std::vector<PublicProgramBlock> page_blocks(const RunTimeList& week, const RunTimeList& monday_after,
                                            const DateTime& monday, const PublicCalendarConfig& selection);

// The files of one run, ready to be written together, the page last: the
// pictures (images/), the programs' calendars (programs/), the feeds and
// now.html, the RadioDNS files (radiodns/… below the folder, when the
// settings set RadioDNS), then index.html, in the order they are uploaded
// too.  The warnings say which pictures or addresses were not used.
struct Publication {
    std::string folder;
    std::string page_file;
    std::vector<FileContent> files;
    std::vector<std::string> warnings = {};
    // The entries the guide lists: none, and an upload would replace the
    // station's site with an empty guide.
    std::size_t program_count = 0;
};

// Whether `file` is one of the publication's pictures (in its images/ folder).
bool is_published_picture(const Publication& publication, const FileContent& file);

// Said instead of an upload of a guide without a program.
inline constexpr const char* EMPTY_GUIDE_REFUSAL =
    "Upload refused: the guide holds no programs; publish with --allow-empty to upload it anyway";

// Whether the settings name the station (station_name set and not empty);
// without it the page names the default station.
bool names_station(const Settings& settings);

// The command's one warning line when the settings do not name the station.
inline constexpr const char* STATION_NOT_SET_WARNING =
    "Warning: settings.json does not name the station: the page shows the defaults; set station_name, "
    "station_tagline and time_zone there";

// A publication as written into its folder, with the folder's lock still
// held: until it goes, no other run writes (or uploads from) that folder, so
// an upload of `publication.files` sends exactly what this run wrote.
struct WrittenPublication {
    Publication publication;
    std::unique_ptr<FolderLock> lock;
};

class PublicCalendarWebsiteGenerator {
public:
    // The station's texts and time zone come from the settings each run reads.
    explicit PublicCalendarWebsiteGenerator(std::string config_filename = PUBLIC_CALENDAR_FILE,
                                            GeneratorSurroundings surroundings = {});

    // Reads settings, scheduler file and selection, computes the week (the
    // current one unless `week` says next), and replaces index.html, its
    // feeds schedule.ics and programs.json, now.html and, when the settings
    // set RadioDNS, the programme information below radiodns/ (its folders
    // created) in the output folder:
    // `output_directory` when given and not empty, else the export folder of
    // the settings (export_folder; the folder created with its parents).
    // A time_zone that differs from the computer's zone in that week is
    // reported on the warnings stream (time_zone_warning).  Opens the page
    // when asked; a browser that cannot be started is not reported.  Returns
    // the chosen folder joined with "index.html".  Nothing is written before
    // every file has been read and all texts built; then they are written
    // together (write_files_atomic), the page last, the images/ and
    // programs/ folders created when missing.  A picture whose file holds
    // its bytes already is not written again; files of programs no longer
    // published stay.
    // The desktop program's Generate Website and the stand-alone command both
    // publish through here.
    std::string generate(bool open_browser = true, const std::optional<std::string>& output_directory = {},
                         PublishedWeek week = PublishedWeek::current) const;
    // generate() that keeps what it wrote and the folder's lock, for an upload
    // of the same bytes before any other run may write there.
    WrittenPublication publish(bool open_browser = true, const std::optional<std::string>& output_directory = {},
                               PublishedWeek week = PublishedWeek::current) const;

    // The files a run writes, from what it has read and computed; nothing is
    // read, written or printed.
    Publication build(const PublicationSources& sources) const;

    // The complete page text, with "\n" line breaks.
    static std::string _document(const StationTexts& station, const std::vector<ProgramEntry>& programs,
                                 const std::string& week_label, const PageWeek& week,
                                 const PageTexts& texts = page_texts("en"), const std::string& radioepg_href = "");

    // The entries of the visible blocks, in block order; a block that crosses
    // midnight gives one entry up to "24:00" and one from "00:00", except at
    // the end of the week (`week_end`, the Monday after it at 00:00): a block
    // that runs past it gives one entry with its real end, and nothing of the
    // following week.
    static std::vector<ProgramEntry> _program_entries(const std::vector<PublicProgramBlock>& blocks,
                                                      const DateTime& week_end);
    // The texts' label of the week of `monday` ("Jan 6 – Jan 12, 2025") when
    // a block is visible, else their "No programs selected".
    static std::string _week_label(const std::vector<PublicProgramBlock>& blocks, const DateTime& monday,
                                   const PageTexts& texts = page_texts("en"));
    // Longer than 0 and shorter than 1080 minutes.
    static bool _is_visible(const PublicProgramBlock& block);

    const std::string config_filename;

private:
    GeneratorSurroundings surroundings_;
};

}  // namespace tallomar
