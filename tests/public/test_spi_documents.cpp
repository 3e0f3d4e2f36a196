// The RadioDNS documents read back as XML: the elements the format requires,
// in its order, within its limits, with its time forms; stable identities of
// the programmes; names cut by characters.
#include "public/spi_documents.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "util/text.h"

namespace tallomar {
namespace {

// The day comes first and the month and year last, so at(24, 6, 5) is 24 March 2025, 06:05:00.
// Every date of this March week can then be written with two or three numbers, and the seconds are
// zero.
DateTime at(int day, int hour, int minute = 0, int month = 3, int year = 2025) {
    return DateTime::of(year, month, day, hour, minute, 0);
}

// The colour and the closing 1 are the same for every block. An empty description is a case of its
// own: the programme is then written without a mediaDescription element.
PublicProgramBlock block(const std::string& id, const std::string& name, DateTime start, DateTime end,
                         std::string description = "") {
    return PublicProgramBlock{id, name, std::move(description), "#112233", start, end, 1};
}

// The two bearers differ on purpose. The stream carries a MIME type and a bitrate, the DAB one
// leaves both unset, so one service shows the optional attributes both written and left out. Tests
// change single fields of the returned copy.
SpiService service() {
    SpiService s;
    s.fqdn = "radio.example.org";
    s.service_id = "zelmora";
    s.short_name = "Zelmora";
    s.medium_name = "Radio Zelmora";
    s.long_name = "Radio Zelmora";
    s.description = "Your Station Around the Clock";
    s.bearers = {{"https://stream.example.org/live.mp3", 100, "audio/mpeg", 128}, {"dab:2e1.1234.5678.0", 20, {}, {}}};
    s.language = "bg";
    s.time_zone = "Europe/Sofia";
    return s;
}

// The week of Monday 24 March 2025: Sofia changes to summer time on Sunday 30 March.
const DateTime kMonday = at(24, 0);
// This moment counts as UTC while the blocks hold the station's local times: 10:00 here is
// expected back as 12:00:00+02:00, Sofia's winter time.
const DateTime kCreated = DateTime::of(2025, 3, 26, 10, 0, 0);

// Each block stands for a case: 201 airs twice, so its airings share one group; 202 runs past
// midnight into a day without starts of its own; 203 and the second 201 have no description; 204
// starts on Sunday and ends after the week. Tuesday, Thursday, Friday and Saturday have no start.
std::vector<PublicProgramBlock> week_blocks() {
    return {block("201", "Morning Coffee", at(24, 6, 5), at(24, 10, 5), "Easy music & <good> company"),
            block("202", "Нощен джаз и приятели", at(24, 22), at(25, 2), "Smooth"),
            block("203", "Lunch", at(26, 12), at(26, 13, 30)),
            block("201", "Morning Coffee", at(30, 6, 5), at(30, 10, 5)),
            block("204", "Late", at(30, 23, 30), at(31, 0, 30))};
}

// The check is an EXPECT because a function that returns a value cannot use ASSERT. On a parse
// failure the text is printed and the test goes on. The document keeps its own copy of the text,
// so the string may be a temporary.
pugi::xml_document parsed(const std::string& text) {
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_string(text.c_str());
    EXPECT_TRUE(result) << result.description() << "\n" << text;
    return document;
}

// Names come in document order with repeats kept, so one comparison checks presence, order and
// number of the elements. By default pugixml drops text made only of white space, so indentation
// adds no entries.
std::vector<std::string> child_names(const pugi::xml_node& node) {
    std::vector<std::string> names;
    for (const pugi::xml_node& child : node.children()) names.push_back(child.name());
    return names;
}

// Counts code points, not bytes: a Cyrillic letter is two bytes in UTF-8 but one character against
// the format's limits.
std::size_t characters(const char* text) { return to_code_points(text).size(); }

// The offset has to be written in digits, as in +02:00; a time ending in Z does not match. The
// tests use regex_match, so nothing may stand before or after the time.
const std::regex kTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
// Hours, minutes and seconds may each be left out but keep this order, as in PT4H or PT1H30M.
// There is no part for days.
const std::regex kDuration(R"(PT(\d+H)?(\d+M)?(\d+S)?)");

// The service document comes first, then one document for each of the seven days in date order.
// The four days on which no block starts get theirs too.
TEST(SpiDocuments, AreTheServiceAndSevenDaysAtTheirPlaces) {
    const std::vector<SpiDocument> documents = spi_documents(service(), week_blocks(), kMonday, kCreated);
    std::vector<std::string> paths;
    for (const SpiDocument& document : documents) paths.push_back(document.path);
    // The prefix stops after year and month, so adding "24_PI.xml" gives the file name
    // 20250324_PI.xml.
    const std::string day = "radiodns/spi/3.1/id/radio.example.org/zelmora/202503";
    EXPECT_EQ(paths, (std::vector<std::string>{"radiodns/spi/3.1/SI.xml", day + "24_PI.xml", day + "25_PI.xml",
                                               day + "26_PI.xml", day + "27_PI.xml", day + "28_PI.xml",
                                               day + "29_PI.xml", day + "30_PI.xml"}));
    for (const SpiDocument& document : documents) {
        EXPECT_TRUE(document.content.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << document.path;
        // Lines end in a bare line feed, so the bytes do not depend on the platform that builds
        // them.
        EXPECT_EQ(document.content.find('\r'), std::string::npos);
        const pugi::xml_document xml = parsed(document.content);
        const pugi::xml_node root = xml.document_element();
        EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.worlddab.org/schemas/spi/31");
        EXPECT_STREQ(root.attribute("xml:lang").value(), "bg");
    }
}

// No blocks are passed, because only the first document, the service's own, is read here.
TEST(SpiDocuments, TheServiceHasItsElementsInTheFormatsOrder) {
    SpiService s = service();
    s.short_name = "Радио Зелмора";        // 13 characters, 25 bytes
    s.medium_name = "Радио Зелмора Плюс";  // 18
    const pugi::xml_document document = parsed(spi_documents(s, {}, kMonday, kCreated).front().content);
    const pugi::xml_node root = document.document_element();
    EXPECT_STREQ(root.name(), "serviceInformation");
    EXPECT_TRUE(std::regex_match(root.attribute("creationTime").value(), kTime));
    EXPECT_STREQ(root.attribute("creationTime").value(), "2025-03-26T12:00:00+02:00");
    // as_ullong gives 0 for a missing attribute, so this also proves that the version is there.
    EXPECT_GT(root.attribute("version").as_ullong(), 0u);
    EXPECT_EQ(child_names(root), std::vector<std::string>{"services"});
    const pugi::xml_node entry = root.child("services").child("service");
    EXPECT_EQ(child_names(entry), (std::vector<std::string>{"shortName", "mediumName", "longName", "mediaDescription",
                                                            "bearer", "bearer", "radiodns"}));
    // Eight characters are left of the thirteen: five letters, the space and two more letters, 15
    // bytes in all. A cut after eight bytes would have kept four letters.
    EXPECT_STREQ(entry.child_value("shortName"), "Радио Зе");
    // Sixteen of the eighteen characters remain, so the cut falls inside the last word.
    EXPECT_STREQ(entry.child_value("mediumName"), "Радио Зелмора Пл");
    EXPECT_STREQ(entry.child("mediaDescription").child_value("shortDescription"), "Your Station Around the Clock");
    const pugi::xml_node stream = entry.child("bearer");
    EXPECT_STREQ(stream.attribute("id").value(), "https://stream.example.org/live.mp3");
    EXPECT_STREQ(stream.attribute("mimeValue").value(), "audio/mpeg");
    EXPECT_STREQ(stream.attribute("bitrate").value(), "128");
    EXPECT_STREQ(stream.attribute("cost").value(), "100");
    EXPECT_STREQ(stream.next_sibling("bearer").attribute("id").value(), "dab:2e1.1234.5678.0");
    // A missing attribute converts to false. The unset MIME type of the DAB bearer therefore
    // leaves the attribute out instead of writing an empty one.
    EXPECT_FALSE(stream.next_sibling("bearer").attribute("mimeValue"));
    EXPECT_STREQ(entry.child("radiodns").attribute("fqdn").value(), "radio.example.org");
    EXPECT_STREQ(entry.child("radiodns").attribute("serviceIdentifier").value(), "zelmora");
}

// Each day is reduced to one line per programme, and the whole week is compared at once. A block
// belongs to the day on which it starts and is not split at midnight: 202 stands on Monday with
// PT4H, and Tuesday stays empty.
TEST(SpiDocuments, EachDayHoldsTheBlocksThatStartThatDayInOrderWithTheirTimes) {
    const std::vector<SpiDocument> documents = spi_documents(service(), week_blocks(), kMonday, kCreated);
    std::map<std::string, std::vector<std::string>> days;  // day file -> "time duration name"
    // Starts at 1 because document 0 describes the service.
    for (std::size_t i = 1; i < documents.size(); ++i) {
        const pugi::xml_document document = parsed(documents[i].content);
        const pugi::xml_node epg = document.document_element();
        EXPECT_STREQ(epg.name(), "epg");
        const pugi::xml_node schedule = epg.child("schedule");
        EXPECT_EQ(child_names(epg), std::vector<std::string>{"schedule"});
        EXPECT_TRUE(std::regex_match(schedule.attribute("creationTime").value(), kTime));
        EXPECT_STREQ(schedule.attribute("originator").value(), "Radio Zelmora");
        const pugi::xml_node scope = schedule.first_child();
        EXPECT_STREQ(scope.name(), "scope");
        EXPECT_TRUE(std::regex_match(scope.attribute("startTime").value(), kTime));
        EXPECT_TRUE(std::regex_match(scope.attribute("stopTime").value(), kTime));
        // One serviceScope for each of the service's two bearers.
        EXPECT_EQ(child_names(scope), (std::vector<std::string>{"serviceScope", "serviceScope"}));
        // The last 15 characters are the file name: eight digits of date and "_PI.xml". The []
        // creates the entry even for a day without programmes, which the expected map lists with
        // an empty list.
        std::vector<std::string>& lines = days[documents[i].path.substr(documents[i].path.size() - 15)];
        for (const pugi::xml_node& programme : schedule.children("programme")) {
            std::vector<std::string> order = child_names(programme);
            // The format's order: names, location, mediaDescription, memberOf.
            const bool described = order.size() == 5;
            // The fifth child can only be the mediaDescription, in its place before memberOf. With
            // any other number of children the shorter list is expected, so a missing or extra
            // element fails the comparison.
            EXPECT_EQ(order, described ? (std::vector<std::string>{"mediumName", "longName", "location",
                                                                   "mediaDescription", "memberOf"})
                                       : (std::vector<std::string>{"mediumName", "longName", "location", "memberOf"}));
            EXPECT_LE(characters(programme.child_value("mediumName")), SPI_MEDIUM_NAME_LIMIT);
            EXPECT_LE(characters(programme.child_value("longName")), SPI_LONG_NAME_LIMIT);
            const pugi::xml_node time = programme.child("location").child("time");
            EXPECT_TRUE(std::regex_match(time.attribute("duration").value(), kDuration));
            // The first attribute value is made a std::string so that the + signs join texts
            // instead of adding to a char pointer.
            lines.push_back(std::string(time.attribute("time").value()) + " " + time.attribute("duration").value() +
                            " " + programme.child_value("longName"));
        }
    }
    const std::map<std::string, std::vector<std::string>> expected = {
        {"20250324_PI.xml",
         {"2025-03-24T06:05:00+02:00 PT4H Morning Coffee", "2025-03-24T22:00:00+02:00 PT4H Нощен джаз и приятели"}},
        {"20250325_PI.xml", {}},
        {"20250326_PI.xml", {"2025-03-26T12:00:00+02:00 PT1H30M Lunch"}},
        {"20250327_PI.xml", {}},
        {"20250328_PI.xml", {}},
        {"20250329_PI.xml", {}},
        // Summer time from 03:00 that Sunday; a program past midnight keeps its whole length.
        {"20250330_PI.xml",
         {"2025-03-30T06:05:00+03:00 PT4H Morning Coffee", "2025-03-30T23:30:00+03:00 PT1H Late"}}};
    EXPECT_EQ(days, expected);
    const pugi::xml_document sunday = parsed(documents.back().content);
    const pugi::xml_node scope = sunday.document_element().child("schedule").child("scope");
    // The scope begins at the start of the day, not at the first programme at 06:05, and still at
    // +02:00 because the clocks change three hours later.
    EXPECT_STREQ(scope.attribute("startTime").value(), "2025-03-30T00:00:00+02:00");
    // The scope reaches to the end of the last programme, half an hour into Monday, instead of
    // stopping at midnight. Its offset is the one in force at that moment.
    EXPECT_STREQ(scope.attribute("stopTime").value(), "2025-03-31T00:30:00+03:00");
}

// A program with a page of its own links it from each of its airings, last
// as the format's order asks; the others have no link.
TEST(SpiDocuments, AProgramsPageIsTheLinkOfEachOfItsAirings) {
    SpiService linked = service();
    // An empty address counts as no link, just like the missing entries for 202 and 204. The & in
    // the first address must survive being written as XML and read back.
    linked.program_links = {{"201", "https://radio.example.org/coffee?a=1&b=2"}, {"203", ""}};
    const std::vector<SpiDocument> documents = spi_documents(linked, week_blocks(), kMonday, kCreated);
    std::vector<std::string> links;  // "event id: uri" of every programme
    for (std::size_t i = 1; i < documents.size(); ++i) {
        const pugi::xml_document document = parsed(documents[i].content);
        for (const pugi::xml_node& programme : document.document_element().child("schedule").children("programme")) {
            const std::string group = programme.child("memberOf").attribute("id").value();
            const pugi::xml_node link = programme.child("link");
            // memberOf ends in "/" and the event id, so the part after the last slash names the
            // program. A missing link gives an empty uri, hence entries such as "203: ".
            links.push_back(group.substr(group.rfind('/') + 1) + ": " + link.attribute("uri").value());
            if (link) {
                EXPECT_EQ(programme.last_child(), link);
            }
        }
    }
    EXPECT_EQ(links, (std::vector<std::string>{"201: https://radio.example.org/coffee?a=1&b=2", "202: ", "203: ",
                                               "201: https://radio.example.org/coffee?a=1&b=2", "204: "}));
}

TEST(SpiDocuments, TextsAreEscapedByTheLibraryAndCutByCharacters) {
    // The 180 character limit falls inside the run of x, so the control character and the signs
    // after it are cut away. The second text is 191 characters but 192 bytes, which tells a cut by
    // characters from a cut by bytes.
    std::vector<PublicProgramBlock> blocks = {
        block("a&b/1", "Нощен джаз и приятели до късно", at(24, 6), at(24, 7), std::string(200, 'x') + "\x01 & <"),
        block("202", "Q&A <live> \"now\"", at(24, 8), at(24, 9), "Ж" + std::string(190, 'z'))};
    const std::vector<SpiDocument> documents = spi_documents(service(), blocks, kMonday, kCreated);
    const pugi::xml_document document = parsed(documents[1].content);
    const pugi::xml_node first = document.document_element().child("schedule").child("programme");
    EXPECT_STREQ(first.child_value("mediumName"), "Нощен джаз и при");
    EXPECT_STREQ(first.child_value("longName"), "Нощен джаз и приятели до късно");
    EXPECT_EQ(std::string(first.child("mediaDescription").child_value("shortDescription")), std::string(180, 'x'));
    // The & and / of the event id are percent-encoded, so the slashes left in the identity are
    // separators. The start is added as local time, which tells two airings of one program apart.
    EXPECT_STREQ(first.attribute("id").value(), "crid://radio.example.org/a%26b%2F1/20250324T060000");
    // The group's identity is the airing's without the start, so it is the same for every airing
    // of the program.
    EXPECT_STREQ(first.child("memberOf").attribute("id").value(), "crid://radio.example.org/a%26b%2F1");
    const pugi::xml_node second = first.next_sibling("programme");
    EXPECT_STREQ(second.child_value("longName"), "Q&A <live> \"now\"");
    EXPECT_EQ(characters(second.child("mediaDescription").child_value("shortDescription")), 180u);
    // The limit of 10 is not reached, so only the cleaning shows: the control characters 01 and 1F
    // and the byte FF, which is not UTF-8, are dropped, while the tab stays.
    EXPECT_EQ(spi_text("a\x01\x1F\tb\xFF", 10), "a\tb");
}

TEST(SpiDocuments, ShortIdsComeFromTheStartAndStayUniqueAndInRange) {
    // Minutes since 2020-01-01 00:00.
    EXPECT_EQ(programme_short_ids({block("1", "A", DateTime::of(2020, 1, 1, 0, 1), at(1, 1, 0, 1, 2020))}),
              std::vector<std::uint32_t>{1});
    const DateTime start = at(24, 6, 5);
    // The division drops the seconds. 24 March 2025 is 1909 days after the epoch, so 06:05 gives
    // 1909 * 1440 + 365 = 2749325.
    const std::uint32_t minute = static_cast<std::uint32_t>(start.seconds_since(DateTime::of(2020, 1, 1)) / 60);
    // Two programmes in one minute: the second takes the next number no block has.
    const std::vector<PublicProgramBlock> blocks = {block("1", "A", start, at(24, 6, 30)),
                                                    block("2", "B", start.add_seconds(30), at(24, 7)),
                                                    block("3", "C", start.add_seconds(60), at(24, 8))};
    // The second block falls into the same minute as the first, but minute + 1 belongs to the
    // third block's own start, so it gets minute + 2. A clash thus leaves the numbers of the other
    // programmes as they are.
    EXPECT_EQ(programme_short_ids(blocks), (std::vector<std::uint32_t>{minute, minute + 2, minute + 1}));
    // 2^24 minutes later the numbers come round again, 31 years on.
    const DateTime far = DateTime::of(2020, 1, 1).add_seconds(std::int64_t{SPI_SHORT_ID_RANGE} * 60 + 120);
    // The start lies the whole range plus two minutes after the epoch, so the remainder is 2.
    EXPECT_EQ(programme_short_ids({block("1", "A", far, far.add_seconds(600))}), std::vector<std::uint32_t>{2});
    // Starts every 20 seconds, then a week's limit of blocks in one minute.
    std::vector<PublicProgramBlock> many;
    // Three starts fall into each minute, so 500 blocks spread over minutes 0 to 166 of that day.
    // The 10000 blocks added next all start in minute 1, which is already taken, and have to find
    // free numbers beyond the others.
    for (int i = 0; i < 500; ++i) many.push_back(block("x", "X", at(24, 0).add_seconds(i * 20), at(24, 5)));
    for (int i = 0; i < 10000; ++i) many.push_back(block("y", "Y", at(24, 0, 1), at(24, 5)));
    const std::vector<std::uint32_t> ids = programme_short_ids(many);
    // A set drops duplicates, so equal sizes mean that the 10500 ids are all different.
    EXPECT_EQ(std::set<std::uint32_t>(ids.begin(), ids.end()).size(), ids.size());
    for (const std::uint32_t id : ids) EXPECT_LT(id, SPI_SHORT_ID_RANGE);
    EXPECT_LT(program_group_short_id("201"), SPI_SHORT_ID_RANGE);
    // The group's number depends on the event id alone: asked again it is the same, without any
    // record of numbers given out.
    EXPECT_EQ(program_group_short_id("201"), program_group_short_id("201"));
    EXPECT_NE(program_group_short_id("201"), program_group_short_id("202"));
}

TEST(SpiDocuments, TimeAndDurationForms) {
    EXPECT_EQ(spi_time(DateTime::of(2026, 12, 14, 6, 5), 7200), "2026-12-14T06:05:00+02:00");
    // The offset is in seconds: 16200 is four and a half hours, and the sign stands once in front.
    // The time itself is not shifted, because the first argument is already local.
    EXPECT_EQ(spi_time(DateTime::of(2026, 12, 14, 6, 5), -16200), "2026-12-14T06:05:00-04:30");
    EXPECT_EQ(spi_time(DateTime::of(2026, 12, 14, 6, 5), 0), "2026-12-14T06:05:00+00:00");
    // 6900 seconds are one hour and 3300 seconds, which are 55 minutes.
    EXPECT_EQ(spi_duration(6900), "PT1H55M");
    EXPECT_EQ(spi_duration(2700), "PT45M");
    EXPECT_EQ(spi_duration(7200), "PT2H");
    EXPECT_EQ(spi_duration(30), "PT30S");
    // Parts that are zero are left out, even between two others: no 0M stands between the hour and
    // the second.
    EXPECT_EQ(spi_duration(3601), "PT1H1S");
    // Hours go past 24 and are not turned into days: 90000 / 3600 = 25.
    EXPECT_EQ(spi_duration(90000), "PT25H");
}

// The scope names the service through its bearers, so with none the schedule starts with the
// programmes themselves. The service is still announced through its radiodns element.
TEST(SpiDocuments, WithoutBearersTheDaysHaveNoScopeAndTheServiceItsRadioDnsEntry) {
    SpiService s = service();
    s.bearers.clear();
    const std::vector<SpiDocument> documents = spi_documents(s, week_blocks(), kMonday, kCreated);
    const pugi::xml_document information = parsed(documents[0].content);
    EXPECT_EQ(child_names(information.document_element().child("services").child("service")),
              (std::vector<std::string>{"shortName", "mediumName", "longName", "mediaDescription", "radiodns"}));
    const pugi::xml_document day = parsed(documents[1].content);
    EXPECT_EQ(child_names(day.document_element().child("schedule")),
              (std::vector<std::string>{"programme", "programme"}));
}

TEST(SpiDocuments, TheServiceComesFromTheSettings) {
    Settings settings;
    settings.radiodns_fqdn = "radio.example.org";
    settings.radiodns_service_id = "zelmora";
    settings.stream_url = "http://stream.example.org/a.aac";
    settings.stream_mime = "audio/aac";
    // The service lists the stream first and then these in the order given. The costs expected
    // below differ by kind: 100 for the stream, 30 for fm, 20 for dab.
    settings.radiodns_bearers = std::vector<std::string>{"fm:2e1.1234.09580", "dab:2e1.1234.5678.0"};
    settings.page_language = "bg";
    const StationTexts station{"Радио Зелмора Плюс", "Tagline", "Europe/Sofia"};
    SpiService s = spi_service(settings, station);
    EXPECT_EQ(s.short_name, "Радио Зелмора Плюс");  // cut where written
    EXPECT_EQ(s.long_name, "Радио Зелмора Плюс");
    EXPECT_EQ(s.language, "bg");
    EXPECT_EQ(s.bearers, (std::vector<SpiBearer>{{"http://stream.example.org/a.aac", 100, "audio/aac", std::nullopt},
                                                 {"fm:2e1.1234.09580", 30, std::nullopt, std::nullopt},
                                                 {"dab:2e1.1234.5678.0", 20, std::nullopt, std::nullopt}}));
    settings.station_short_name = "Zelmora";
    settings.station_medium_name = "Zelmora Plus";
    // Without a configured type the stream is announced as audio/mpeg, even though its address
    // ends in .aac: the address is not used to guess.
    settings.stream_mime.reset();
    s = spi_service(settings, station);
    EXPECT_EQ(s.short_name, "Zelmora");
    EXPECT_EQ(s.medium_name, "Zelmora Plus");
    EXPECT_EQ(s.bearers.front().mime, "audio/mpeg");
    // An empty short name counts as unset and falls back to the station's name, so it cannot blank
    // the element.
    settings.station_short_name = "";
    EXPECT_EQ(spi_service(settings, station).short_name, "Радио Зелмора Плюс");
}

}  // namespace
}  // namespace tallomar
