// The station's guide as RadioDNS Service and Programme Information (SPI,
// version 3.1): SI.xml, the service, and one …_PI.xml for each day of the
// published week, the programmes of the page's blocks that start that day.
// Pure: from the service and the blocks to the files' bytes (UTF-8, "\n"
// line breaks on every platform), written with pugixml.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "public/public_calendar_engine.h"
#include "public/website_page.h"
#include "source/config.h"
#include "util/date_time.h"

namespace tallomar {

inline constexpr const char* SPI_NAMESPACE = "http://www.worlddab.org/schemas/spi/31";
// The folder of the files below the export folder, and the service file in it.
inline constexpr const char* SPI_FOLDER = "radiodns/spi/3.1";
inline constexpr const char* SPI_SERVICE_FILE = "radiodns/spi/3.1/SI.xml";

// The limits of the format, in characters.
inline constexpr std::size_t SPI_SHORT_NAME_LIMIT = 8;
inline constexpr std::size_t SPI_MEDIUM_NAME_LIMIT = 16;
inline constexpr std::size_t SPI_LONG_NAME_LIMIT = 128;
inline constexpr std::size_t SPI_SHORT_DESCRIPTION_LIMIT = 180;
inline constexpr std::size_t SPI_ORIGINATOR_LIMIT = 128;
// shortIds are below this.
inline constexpr std::uint32_t SPI_SHORT_ID_RANGE = 1u << 24;

// One way the service is heard: a bearer address, what receiving it costs
// (lower is preferred) and, for a stream, its MIME type and bit rate (kbit/s).
struct SpiBearer {
    std::string id;
    int cost = 0;
    std::optional<std::string> mime;
    std::optional<int> bitrate;
    bool operator==(const SpiBearer&) const = default;
};

// A logo of the service: its address, MIME type and size in pixels.
struct SpiLogo {
    std::string url;
    std::string mime;
    int width = 0;
    int height = 0;
    bool operator==(const SpiLogo&) const = default;
};

// The logo sizes readers over IP expect, width x height; the first two as PNG.
inline constexpr std::pair<int, int> SPI_LOGO_SIZES[] = {{32, 32}, {112, 32}, {128, 128}, {320, 240}, {600, 600}};
inline constexpr std::size_t SPI_PNG_LOGOS = 2;

// The service as the files describe it; names and description as given,
// cut to the format's limits where they are written.
struct SpiService {
    std::string fqdn;
    std::string service_id;
    std::string short_name;
    std::string medium_name;
    std::string long_name;
    std::string description;
    std::vector<SpiBearer> bearers;
    // xml:lang of the documents: the page's language.
    std::string language;
    // The IANA zone the blocks' wall-clock times are in.
    std::string time_zone;
    // The programs' own pages (http(s) addresses) by event id: each airing's
    // <link>, after its memberOf.  A program without one has none.
    std::map<std::string, std::string> program_links = {};
    // The station's logo in SPI_LOGO_SIZES, each a mediaDescription after
    // the tagline's.
    std::vector<SpiLogo> logos = {};
};

// The service of settings that set RadioDNS (sets_radiodns()): the names
// station_short_name / station_medium_name (when not empty) or else the station's name, the
// stream (stream_url, its stream_mime or audio/mpeg, stream_bitrate) and then
// the radiodns_bearers.
SpiService spi_service(const Settings& settings, const StationTexts& station);

// One file, its path below the export folder with "/" separators.
struct SpiDocument {
    std::string path;
    std::string content;
};

// SI.xml first, then the seven days' PI files from Monday `monday`, each with
// the blocks (the page's, in start order) that start on its day, in start
// order.  `created` (UTC) stamps the documents and gives their version.
std::vector<SpiDocument> spi_documents(const SpiService& service, const std::vector<PublicProgramBlock>& blocks,
                                       const DateTime& monday, const DateTime& created);

// The PI file of a day: radiodns/spi/3.1/id/{fqdn}/{service id}/{YYYYMMDD}_PI.xml.
std::string programme_information_path(const SpiService& service, const DateTime& day);

// The steps, for the tests.
// "2026-12-14T06:05:00+02:00": a wall-clock time with its offset (seconds east of UTC).
std::string spi_time(const DateTime& wall, int offset_seconds);
// "PT1H55M", "PT45M", "PT2H", "PT30S": a positive number of seconds.
std::string spi_duration(std::int64_t seconds);
// crid://{fqdn}/{event id}/{start as YYYYMMDDTHHMMSS}: the same airing has the same one.
std::string programme_crid(const std::string& fqdn, const std::string& event_id, const DateTime& start);
// crid://{fqdn}/{event id}: every airing of a program.
std::string program_group_crid(const std::string& fqdn, const std::string& event_id);
// The shortIds of `blocks`, in their order: the minutes from 2020-01-01 00:00
// (wall clock) to each start, modulo 2^24 (32 years, so none comes back
// within six months).  A block that starts in the minute of an earlier one
// takes the next number after its own that no block of `blocks` has.
std::vector<std::uint32_t> programme_short_ids(const std::vector<PublicProgramBlock>& blocks);
// A program's number for memberOf: from its event id, below 2^24.
std::uint32_t program_group_short_id(const std::string& event_id);
// The text as the documents carry it: valid UTF-8, without the control
// characters XML 1.0 cannot hold, at most `limit` characters.
std::string spi_text(std::string_view text, std::size_t limit);

}  // namespace tallomar
