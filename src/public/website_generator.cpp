#include "public/website_generator.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>

#include <set>

#include "public/calendar_feed.h"
#include "public/program_pictures.h"
#include "public/programs_feed.h"
#include "public/spi_documents.h"
#include "schedule/scheduler_controller.h"
#include "source/config.h"
#include "source/database.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/time_zone_rules.h"

namespace tallomar {
namespace {

// The times are passed apart from the block because a block cut at midnight yields two entries
// with the same texts. The day name follows the part's own start, and the end comes as text since
// "24:00" is no time of a DateTime.
ProgramEntry entry_of(const PublicProgramBlock& block, const DateTime& start, const DateTime& end,
                      std::string start_time, std::string end_time) {
    return ProgramEntry{block.event_id,          block.public_name, block.description,
                        block.color,             start.iso(),       end.iso(),
                        english_day_name(start.weekday()), std::move(start_time), std::move(end_time)};
}

// A file of the output folder in the platform's notation (export\index.html on
// Windows), whatever separators the settings use.
// A temporary file this old is no longer being written by anyone.
constexpr std::chrono::minutes kStaleTemporaryAge{10};

std::string file_in(const std::string& folder, const std::string& name) {
    return path_text((to_path(folder) / to_path(name)).make_preferred());
}

// `relative` ("images/x.png") in the folder, in the platform's notation.
std::string relative_file(const std::string& folder, const std::string& relative) {
    return path_text((to_path(folder) / to_path(relative)).make_preferred());
}

// The station's logo in the sizes RadioDNS readers expect, as files
// images/_logo-{width}x{height}.{ext} added to `files`, when it was published
// for the page and site_url gives the absolute addresses the service file
// needs.
std::vector<SpiLogo> spi_logos(const Settings& settings, const PublishedCards& cards, const PictureFiles& pictures,
                               const std::string& folder, std::vector<FileContent>& files) {
    std::vector<SpiLogo> logos;
    if (!settings.logo || cards.station.logo.empty() || cards.station.site_url.empty()) return logos;
    const auto picture = pictures.find(settings.logo->source);
    if (picture == pictures.end() || !picture->second.problem.empty()) return logos;
    try {
        for (std::size_t i = 0; i < std::size(SPI_LOGO_SIZES); ++i) {
            const auto [width, height] = SPI_LOGO_SIZES[i];
            CroppedPicture logo =
                cropped_picture(settings.logo->source, picture->second.bytes, width, height, i < SPI_PNG_LOGOS);
            const std::string name = std::string(PICTURES_FOLDER) + "/" + LOGO_SLUG + "-" + std::to_string(width) +
                                     "x" + std::to_string(height) + "." + picture_extension(logo.format);
            logos.push_back({cards.address(name), logo.format == PictureFormat::png ? "image/png" : "image/jpeg",
                             width, height});
            files.push_back({relative_file(folder, name), std::move(logo.bytes)});
        }
    } catch (const Error&) {
        // The page's logo came from the same bytes: not reached in practice.
        logos.clear();
    }
    return logos;
}

// The RadioDNS files of the week's blocks, when the settings set RadioDNS.
// Each programme links its program's page (the card's url) where it has one;
// the service shows the station's logo (spi_logos).
std::vector<FileContent> radiodns_files(const Settings& settings, const StationTexts& station,
                                        const std::vector<PublicProgramBlock>& blocks, const DateTime& monday,
                                        const std::string& folder, const DateTime& created,
                                        const PublishedCards& cards, const PictureFiles& pictures) {
    std::vector<FileContent> files;
    if (!settings.sets_radiodns()) return files;
    SpiService service = spi_service(settings, station);
    for (const auto& [event_id, card] : cards.programs)
        if (!card.url.empty()) service.program_links[event_id] = card.url;
    service.logos = spi_logos(settings, cards, pictures, folder, files);
    for (SpiDocument& document : spi_documents(service, blocks, monday, created))
        files.push_back({file_in(folder, document.path), std::move(document.content)});
    return files;
}

// The visible blocks that start before `week_end`.
std::vector<PublicProgramBlock> visible_blocks(const std::vector<PublicProgramBlock>& blocks, const DateTime& week_end) {
    std::vector<PublicProgramBlock> visible;
    std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(visible), [&](const PublicProgramBlock& block) {
        // The bound is exclusive: a block starting on Monday at 00:00 belongs to the next week,
        // even though that Monday's run times were used for the detection.
        return block.start < week_end && PublicCalendarWebsiteGenerator::_is_visible(block);
    });
    return visible;
}

// The run times of the selected events in the week, followed by theirs of
// the Monday after it: the blocks are made of these alone, so the rest of a
// large week is never copied.
RunTimeList selected_with_following(const RunTimeList& runtimes, const RunTimeList& following,
                                    const DateTime& week_end, const PublicCalendarConfig& selection) {
    const std::set<std::string> ids = selection.selected_ids();
    // Whether an event is selected, looked up once per event, not per run time.
    std::unordered_map<const Event*, bool> selected;
    const auto is_selected = [&](const RunTimePtr& runtime) {
        if (!runtime || !runtime->event) return false;
        const auto [known, added] = selected.try_emplace(runtime->event.get(), false);
        if (added) known->second = ids.contains(runtime->event->id);
        return known->second;
    };
    RunTimeList all;
    for (const RunTimePtr& runtime : runtimes)
        if (is_selected(runtime)) all.push_back(runtime);
    const DateTime day_after = week_end.add_days(1);
    for (const RunTimePtr& runtime : following)
        if (is_selected(runtime) && runtime->start >= week_end && runtime->start < day_after) all.push_back(runtime);
    return all;
}

// Asks the desktop to show the page; whether it could is not reported.
void open_in_browser(DesktopOpener& opener, const std::string& file) {
    try {
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(to_path(file), error);
        // Without an absolute path there is nothing to open; if only the resolving below fails,
        // the unresolved absolute path is used. Exceptions are dropped because the page has
        // already been written by then.
        if (error) return;
        std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
        opener.open(file_url(error ? absolute : resolved));
    } catch (const std::exception&) {
    }
}

// The event ids of the blocks, each once, in block order.
std::vector<std::string> published_event_ids(const std::vector<PublicProgramBlock>& blocks) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const PublicProgramBlock& block : blocks)
        if (seen.insert(block.event_id).second) ids.push_back(block.event_id);
    return ids;
}

bool holds_already(const FileContent& file) {
    try {
        return path_exists(file.path) && read_file(file.path) == file.content;
    } catch (const Error&) {
        return false;
    }
}

// The files of the publication but the pictures that their files hold
// already.
std::vector<FileContent> files_to_write(const Publication& publication) {
    std::vector<FileContent> files;
    for (const FileContent& file : publication.files)
        if (!is_published_picture(publication, file) || !holds_already(file)) files.push_back(file);
    return files;
}

// The folders below the publication's folder that its files go into and
// that do not exist yet (each level of radiodns/spi/3.1/…), created; a write
// that fails removes them again (forget_folders) so that a failed run leaves
// nothing.
std::vector<std::filesystem::path> made_folders(const Publication& publication) {
    std::vector<std::filesystem::path> made;
    const std::filesystem::path top = to_path(publication.page_file).parent_path();
    for (const FileContent& file : publication.files) {
        const std::filesystem::path parent = to_path(file.path).parent_path();
        std::vector<std::filesystem::path> missing;  // deepest first
        std::error_code error;
        for (std::filesystem::path folder = parent; folder != top && !folder.empty() && folder != folder.parent_path() &&
                                                    !std::filesystem::exists(folder, error);
             folder = folder.parent_path())
            missing.push_back(folder);
        if (missing.empty()) continue;
        create_folder(path_text(parent));
        made.insert(made.end(), missing.rbegin(), missing.rend());
    }
    return made;
}

// The folders made_folders created, deepest last in its list: removed from
// the end, each only when still empty.
void forget_folders(const std::vector<std::filesystem::path>& folders) {
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        std::error_code error;
        std::filesystem::remove(*folder, error);
    }
}

}  // namespace

bool is_published_picture(const Publication& publication, const FileContent& file) {
    // Compared part by part below the folder, so that either separator (and
    // a folder written with a trailing one) names the same place.
    const std::filesystem::path below =
        to_path(file.path).lexically_normal().lexically_relative(to_path(publication.folder).lexically_normal());
    auto part = below.begin();
    if (part == below.end() || *part != to_path(PICTURES_FOLDER)) return false;
    return ++part != below.end() && ++part == below.end();
}

bool PublicCalendarWebsiteGenerator::_is_visible(const PublicProgramBlock& block) {
    const std::int64_t minutes = block.duration_minutes();
    // Both limits are exclusive. Durations are rounded down to whole minutes, so a block of 59
    // seconds counts as 0 and is hidden, as is one whose end lies before its start.
    return minutes > 0 && minutes < MAX_VISIBLE_BLOCK_MINUTES;
}

std::vector<ProgramEntry> PublicCalendarWebsiteGenerator::_program_entries(
    const std::vector<PublicProgramBlock>& blocks, const DateTime& week_end) {
    std::vector<ProgramEntry> entries;
    for (const PublicProgramBlock& block : blocks) {
        if (!_is_visible(block)) continue;
        if (block.start.same_date(block.end)) {
            entries.push_back(entry_of(block, block.start, block.end, block.start.hh_mm(), block.end.hh_mm()));
            continue;
        }
        const DateTime midnight = block.start.date().add_days(1);
        // A block running out of the week stays whole, because the Monday it ends on is not part
        // of this page: Sunday 22:00 to 02:00 is one entry. One that ends exactly at midnight goes
        // on to the cut below and gets "24:00".
        if (midnight >= week_end && block.end > midnight) {
            entries.push_back(entry_of(block, block.start, block.end, block.start.hh_mm(), block.end.hh_mm()));
            continue;
        }
        // Saturday 22:00 to Sunday 02:00 becomes 22:00-24:00 on Saturday and 00:00-02:00 on
        // Sunday. An end exactly at midnight gives the first part only, so no empty entry appears
        // on the next day.
        entries.push_back(entry_of(block, block.start, midnight, block.start.hh_mm(), "24:00"));
        if (block.end > midnight) entries.push_back(entry_of(block, midnight, block.end, "00:00", block.end.hh_mm()));
    }
    return entries;
}

std::string PublicCalendarWebsiteGenerator::_week_label(const std::vector<PublicProgramBlock>& blocks,
                                                        const DateTime& monday, const PageTexts& texts) {
    // Holds for an empty list too, so a week without blocks and one with only hidden blocks get
    // the same label.
    if (std::none_of(blocks.begin(), blocks.end(), _is_visible)) return texts.text("no_programs_label");
    return texts.week_label(monday);
}

StationTexts station_texts(const Settings& settings, const std::optional<std::string>& host_time_zone) {
    return {settings.station_name_or_default(), settings.station_tagline_or_default(),
            settings.station_time_zone(host_time_zone), settings.page_heading_or_none(),
            settings.time_format_or_default()};
}

std::optional<std::string> time_zone_warning(const Settings& settings, const std::optional<std::string>& host_time_zone,
                                             const DateTime& from, const DateTime& to) {
    // Without a configured zone, or with an unknown host zone, there is nothing to compare and no
    // warning.
    if (!settings.sets_time_zone() || !host_time_zone || host_time_zone->empty()) return std::nullopt;
    const std::string& zone = *settings.time_zone;
    // Asks about the clocks between the two dates instead of comparing names, so two zones with
    // different names need not cause a warning.
    if (same_clock(zone, *host_time_zone, from, to)) return std::nullopt;
    return "Warning: time_zone " + zone + " differs from this computer's time zone " + *host_time_zone +
           "; the page labels the computer's times as " + zone;
}

PublicCalendarWebsiteGenerator::PublicCalendarWebsiteGenerator(std::string config_filename,
                                                               GeneratorSurroundings surroundings)
    : config_filename(std::move(config_filename)), surroundings_(std::move(surroundings)) {}

std::string PublicCalendarWebsiteGenerator::_document(const StationTexts& station,
                                                      const std::vector<ProgramEntry>& programs,
                                                      const std::string& week_label, const PageWeek& week,
                                                      const PageTexts& texts, const std::string& radioepg_href) {
    return build_page(station, programs, week_label, week, texts, PublishedCards{}, radioepg_href);
}

std::string PublicCalendarWebsiteGenerator::generate(bool open_browser,
                                                     const std::optional<std::string>& output_directory,
                                                     PublishedWeek week) const {
    return publish(open_browser, output_directory, week).publication.page_file;
}

WrittenPublication PublicCalendarWebsiteGenerator::publish(bool open_browser,
                                                           const std::optional<std::string>& output_directory,
                                                           PublishedWeek week) const {
    PublicationSources sources{load_settings(), {}, {}, {}, PublicCalendarConfig(config_filename),
                               output_directory, {}};
    SchedulerController controller(Database(sources.settings, *surroundings_.warnings).load_events(),
                                   surroundings_.clock, *surroundings_.report, *surroundings_.warnings);
    controller.engine.source_path = sources.settings.scheduler_file();
    controller.week_offset = week == PublishedWeek::next ? 1 : 0;
    sources.runtimes = controller.refresh();
    sources.week_start = controller.engine.week_start.value();
    sources.week_end = controller.engine.week_end.value();
    {
        // Neither analysed nor reported: only where programs of Sunday night end.
        std::ostream discard(nullptr);
        ScheduleEngine following(surroundings_.clock, discard);
        following.source_path = sources.settings.scheduler_file();
        sources.following_runtimes = following.generate_day(controller.events, sources.week_start.add_days(7));
    }
    sources.selection.load(*surroundings_.warnings);
    sources.pictures = read_picture_files(sources.selection, sources.settings);
    sources.host_time_zone = surroundings_.host_time_zone ? surroundings_.host_time_zone() : std::nullopt;
    if (const auto warning = time_zone_warning(sources.settings, sources.host_time_zone, sources.week_start,
                                               sources.week_end))
        *surroundings_.warnings << *warning << std::endl;
    if (const auto warning = station_text_warning(sources.settings)) *surroundings_.warnings << *warning << std::endl;
    WrittenPublication written{build(sources), nullptr};
    const Publication& publication = written.publication;
    for (const std::string& warning : publication.warnings) *surroundings_.warnings << warning << std::endl;
    create_folder(publication.folder);
    written.lock = std::make_unique<FolderLock>(publication.folder, surroundings_.lock_patience, surroundings_.warnings);
    // Copies that a run stopped while writing left behind.
    for (const FileContent& file : publication.files) remove_stale_temporaries(file.path, kStaleTemporaryAge);
    // The feeds first: a run that fails on the way keeps the earlier page.
    const std::vector<std::filesystem::path> folders = made_folders(publication);
    try {
        write_files_atomic(files_to_write(publication), AtLink::replace);
    } catch (...) {
        forget_folders(folders);
        throw;
    }
    if (open_browser) open_in_browser(*surroundings_.opener, publication.page_file);
    return written;
}

bool names_station(const Settings& settings) { return settings.station_name && !settings.station_name->empty(); }

Publication PublicCalendarWebsiteGenerator::build(const PublicationSources& sources) const {
    // The page and both feeds show the same blocks.
    const DateTime monday = sources.week_start.date();
    const std::vector<PublicProgramBlock> blocks =
        page_blocks(sources.runtimes, sources.following_runtimes, monday, sources.selection);
    const std::vector<ProgramEntry> entries = _program_entries(blocks, monday.add_days(7));
    // The feeds keep their English texts whatever the page's language.
    const PageTexts& texts = page_texts(sources.settings.page_language_or_default());
    const std::string week_label = _week_label(blocks, monday, texts);
    const StationTexts station = station_texts(sources.settings, sources.host_time_zone);

    Publication publication;
    publication.program_count = entries.size();
    publication.folder = export_folder(sources.settings, sources.output_directory);
    publication.page_file = file_in(publication.folder, WEBSITE_FILE);
    const std::string calendar_file = file_in(publication.folder, CALENDAR_FEED_FILE);
    const std::string programs_file = file_in(publication.folder, PROGRAMS_FEED_FILE);
    const std::string now_file = file_in(publication.folder, NOW_PAGE_FILE);
    const PublishedCards cards =
        published_cards(sources.selection, published_event_ids(blocks), sources.settings, sources.pictures);
    publication.warnings = cards.warnings;
    const CalendarFeedHeader calendar_header{station.name, station.timezone_name,
                                             vtimezone_component(station.timezone_name, sources.week_start),
                                             surroundings_.utc_clock()};
    const std::string calendar = build_calendar_feed(calendar_header, blocks, &cards);
    const std::string programs = build_programs_feed(
        {station.name, station.tagline, station.timezone_name, _week_label(blocks, monday), sources.week_start,
         sources.week_end},
        entries, programs_file, &cards);
    for (const FileContent& picture : cards.pictures)
        publication.files.push_back({relative_file(publication.folder, picture.path), picture.content});
    // The calendars keep CR LF line ends on every platform, as their format asks.
    for (FileContent& feed : build_program_feeds(calendar_header, blocks, cards))
        publication.files.push_back({relative_file(publication.folder, feed.path), std::move(feed.content)});
    publication.files.push_back({calendar_file, calendar});
    publication.files.push_back({programs_file, platform_line_ends(programs)});
    publication.files.push_back({now_file, platform_line_ends(build_now_page(station, entries, texts, cards))});
    // The XML files keep their "\n" line ends everywhere.
    for (FileContent& file : radiodns_files(sources.settings, station, blocks, monday, publication.folder,
                                            surroundings_.utc_clock(), cards, sources.pictures))
        publication.files.push_back(std::move(file));
    // The page points RadioDNS readers at the service file: below site_url
    // when set, else relative to the page.
    const std::string href = sources.settings.sets_radiodns() ? cards.address(SPI_SERVICE_FILE) : "";
    publication.files.push_back({publication.page_file,
                                 platform_line_ends(build_page(station, entries, week_label,
                                                               {monday, texts.week_label(monday)}, texts, cards,
                                                               href))});
    return publication;
}

std::vector<PublicProgramBlock> page_blocks(const RunTimeList& week, const RunTimeList& monday_after,
                                            const DateTime& monday, const PublicCalendarConfig& selection) {
    const DateTime week_end = monday.date().add_days(7);
    // The Monday after only tells where Sunday's programs end: its own
    // blocks do not count toward the week's limit.
    return visible_blocks(PublicCalendarEngine().detect(selected_with_following(week, monday_after, week_end, selection), selection,
                                                        {MAX_WEEK_BLOCKS, week_end}),
                          week_end);
}

}  // namespace tallomar
