// build/tallomar-website with RadioDNS settings, on the demo station: the
// programme information beside the page, well-formed for xmllint, the same
// blocks as programs.json day by day, the same identities a day later, carried
// to the server; wrong settings end the run before anything is written.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/upload_servers.h"
#include "util/date_time.h"

namespace tallomar {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;

// Runs the website program at a faked time in a temporary folder and checks the files, exit status
// and messages it leaves. The exported folder is read into a map from path to bytes, and the
// helpers work on that map rather than on the disk. The central check reduces programs.json and
// the PI files separately to the same text form and compares the two by day, so a difference in
// start, end, event id, title or order shows up. The map is a snapshot: later runs write into the
// same export folder, and the tests compare their trees with the one saved earlier.
const std::string kProgram = std::string(TALLOMAR_BINARY_DIR) + "/tallomar-website";
const std::string kDemo = std::string(TALLOMAR_SOURCE_DIR) + "/demo";
const char* kServiceFolder = "export/radiodns/spi/3.1";
const char* kDayFolder = "export/radiodns/spi/3.1/id/radio.example.org/zelmora";

// A complete valid configuration that each test copies and then changes by a key or two. The inner
// pairs each begin with a string, so nlohmann builds an object from them, while the bearer's
// braces hold a single string and become a one-element array.
nlohmann::json radiodns_settings() {
    return {{"admin_sdl", "Admin.sdl"},
            {"export_directory", "export"},
            {"station_name", "Радио Зелмора Плюс"},
            {"page_language", "bg"},
            {"radiodns_fqdn", "radio.example.org"},
            {"radiodns_service_id", "zelmora"},
            {"stream_url", "https://stream.example.org/live.mp3"},
            {"stream_bitrate", 128},
            {"radiodns_bearers", {"dab:2e1.1234.5678.0"}}};
}

// The files below a folder (not the publication's lock file), by their
// paths with "/", with their bytes.
std::map<std::string, std::string> tree(const fs::path& folder) {
    // Being a std::map, the result is ordered by the bytes of the path, which the expected list of
    // names relies on.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != ".tallomar-publish.lock")
            files[entry.path().lexically_relative(folder).generic_string()] = testing::read_bytes(entry.path());
    return files;
}

// Turns a duration into seconds, where an absent part counts as 0: PT1H30M gives 1 * 3600 + 30 *
// 60 = 5400. Text that does not match, such as one with a day part, fails the test but still
// returns 0, so the caller carries on.
std::int64_t seconds_of(const std::string& duration) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(duration, match, std::regex(R"(PT(?:(\d+)H)?(?:(\d+)M)?(?:(\d+)S)?)"))) << duration;
    const auto part = [&](int i) { return match[i].matched ? std::stoll(match[i].str()) : 0; };
    return part(1) * 3600 + part(2) * 60 + part(3);
}

// Reads fixed positions, as in 2026-12-16T06:30:00: year at 0, month at 5, day at 8, hour at 11,
// minute at 14, second at 17. The separators are not checked.
DateTime parse_local(const std::string& text) {
    return DateTime::of(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)),
                        std::stoi(text.substr(11, 2)), std::stoi(text.substr(14, 2)), std::stoi(text.substr(17, 2)));
}

// "{start} {end} {event id} {title}" of each block, by the date it starts.
using BlocksByDay = std::map<std::string, std::vector<std::string>>;

// programs.json's entries, those split at midnight joined again.
BlocksByDay feed_blocks(const std::string& feed) {
    const nlohmann::json programs = nlohmann::json::parse(feed).at("programs");
    struct Block {
        std::string id, title, start, end;
    };
    std::vector<Block> blocks;
    for (const auto& entry : programs) {
        const std::string start = entry.at("start");
        // An entry continues the previous block only if it has the same event, starts exactly
        // where that block ends, and does so at midnight. Without the midnight condition, two
        // airings of one event back to back at 07:00 would merge into one. Only the last block is
        // looked at, so the two halves must be neighbours in the feed.
        const bool continued = !blocks.empty() && blocks.back().id == entry.at("event_id") &&
                               blocks.back().end == start && entry.at("start_time") == "00:00";
        if (continued) blocks.back().end = entry.at("end");
        else blocks.push_back({entry.at("event_id"), entry.at("title"), start, entry.at("end")});
    }
    // Grouping comes after joining, so a programme from 23:00 to 01:00 is listed once, under the
    // day it starts.
    BlocksByDay days;
    for (const Block& block : blocks)
        days[block.start.substr(0, 10)].push_back(block.start + " " + block.end + " " + block.id + " " + block.title);
    return days;
}

// The PI files' programmes in the same form; event ids from the CRIDs.
BlocksByDay pi_blocks(const std::map<std::string, std::string>& files) {
    BlocksByDay days;
    for (const auto& [path, bytes] : files) {
        if (!path.ends_with("_PI.xml")) continue;
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(bytes.c_str())) << path;
        // The name ends in a date and "_PI.xml", 8 + 7 = 15 characters, so the date starts 15 from
        // the end: 20261214_PI.xml gives 20261214, rewritten as the key 2026-12-14.
        const std::string date = path.substr(path.size() - 15, 8);
        // The day is entered even if its file has no programmes, so an empty PI file would differ
        // from the feed, which has no key for such a day.
        auto& day = days[date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2)];
        for (const pugi::xml_node& programme : document.document_element().child("schedule").children("programme")) {
            const pugi::xml_node time = programme.child("location").child("time");
            // The first 19 characters are the date and time to the second; cutting there drops any
            // UTC offset, which leaves local time to compare with the feed.
            const std::string start = std::string(time.attribute("time").value()).substr(0, 19);
            const DateTime end = parse_local(start).add_seconds(seconds_of(time.attribute("duration").value()));
            const std::string group = programme.child("memberOf").attribute("id").value();
            // The event id is what follows the last slash of the memberOf id.
            day.push_back(start + " " + end.iso() + " " + group.substr(group.rfind('/') + 1) + " " +
                          programme.child_value("longName"));
        }
    }
    return days;
}

// crid -> shortId of every programme in the PI files.
std::map<std::string, std::string> identities(const std::map<std::string, std::string>& files) {
    // Keyed by CRID, so a repeated CRID would collapse into one entry and lower the count the test
    // expects.
    std::map<std::string, std::string> ids;
    for (const auto& [path, bytes] : files) {
        if (!path.ends_with("_PI.xml")) continue;
        pugi::xml_document document;
        document.load_string(bytes.c_str());
        for (const pugi::xml_node& programme : document.document_element().child("schedule").children("programme"))
            ids[programme.attribute("id").value()] = programme.attribute("shortId").value();
    }
    return ids;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder holding
// the demo inputs and no export. Within one test, the runs share that folder.
class WebsiteRadioDns : public ::testing::Test {
protected:
    WebsiteRadioDns() {
        fs::copy_file(kDemo + "/Admin.sdl", dir.path() / "Admin.sdl");
        fs::copy_file(kDemo + "/public_calendar.json", dir.path() / "public_calendar.json");
    }
    void settings(const nlohmann::json& json) { dir.write("settings.json", json.dump()); }
    // The time zone is fixed so that the faked time and the local times written do not depend on
    // the machine, and HOME points into the temporary folder. Upload is off unless a test passes
    // its own arguments.
    ProcessResult run(const std::string& when, std::vector<std::string> arguments = {"--no-open", "--no-upload"}) {
        std::vector<std::string> argv = {"faketime", when, kProgram};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return testing::run_process(argv, {dir.path(), {{"TZ", "Europe/Sofia"}, {"HOME", dir.path().string()}}});
    }
    testing::TempDir dir;
};

TEST_F(WebsiteRadioDns, ThePagesBlocksDayByDayAsWellFormedProgrammeInformation) {
    settings(radiodns_settings());
    const ProcessResult first = run("2026-12-16 14:40:00");
    ASSERT_EQ(first.exit_status, 0) << first.err;
    const std::map<std::string, std::string> files = tree(dir.path() / "export");
    std::vector<std::string> names;
    // The names arrive in byte order, so the expected list must be kept that way: "programs.json"
    // precedes "programs/201.ics" because a dot sorts before a slash, and "SI.xml" precedes "id"
    // because capitals sort first.
    for (const auto& [path, bytes] : files) names.push_back(path);
    const std::string day = "radiodns/spi/3.1/id/radio.example.org/zelmora/202612";
    // Beside the programs' own calendars (programs/{slug}.ics).
    EXPECT_EQ(names, (std::vector<std::string>{"index.html", "now.html", "programs.json", "programs/201.ics",
                                               "programs/202.ics", "programs/203.ics", "programs/204.ics",
                                               "programs/205.ics", "programs/206.ics", "programs/207.ics",
                                               "programs/209.ics", "radiodns/spi/3.1/SI.xml",
                                               day + "14_PI.xml", day + "15_PI.xml", day + "16_PI.xml",
                                               day + "17_PI.xml", day + "18_PI.xml", day + "19_PI.xml",
                                               day + "20_PI.xml", "schedule.ics"}));
    for (const auto& [path, bytes] : files) {
        if (!path.ends_with(".xml")) continue;
        const fs::path file = dir.path() / "export" / path;
        const ProcessResult lint = testing::run_process({"xmllint", "--noout", file.string()});
        EXPECT_EQ(lint.exit_status, 0) << path << ": " << lint.err;
    }
    const BlocksByDay feed = feed_blocks(files.at("programs.json"));
    EXPECT_EQ(feed.size(), 7u);
    EXPECT_EQ(pi_blocks(files), feed);
    EXPECT_NE(files.at("index.html").find("\n  <link rel=\"radioepg\" href=\"radiodns/spi/3.1/SI.xml\">\n"),
              std::string::npos);

    // A day later, the same week: every airing keeps its CRID and shortId.
    const ProcessResult second = run("2026-12-17 09:10:00");
    ASSERT_EQ(second.exit_status, 0) << second.err;
    const std::map<std::string, std::string> later = tree(dir.path() / "export");
    EXPECT_EQ(identities(later), identities(files));
    EXPECT_EQ(identities(files).size(), 33u);  // 39 entries, 6 of them the rest after midnight
    // A changed SI.xml also shows that the second run really wrote its files, so the equal
    // identities above are not merely the first run's leftovers.
    EXPECT_NE(later.at("radiodns/spi/3.1/SI.xml"), files.at("radiodns/spi/3.1/SI.xml"));  // its creationTime

    // The next week's publication shares no airing, and no shortId, with this one.
    const ProcessResult next = run("2026-12-17 09:10:00", {"--no-open", "--no-upload", "--week", "next"});
    ASSERT_EQ(next.exit_status, 0) << next.err;
    std::vector<std::string> ids, next_ids;
    for (const auto& [crid, id] : identities(files)) ids.push_back(id);
    // The earlier week's files stay beside the new ones.
    std::map<std::string, std::string> next_files = tree(dir.path() / "export");
    // Removal is by path, not content, so rewritten files such as index.html and SI.xml go too.
    // What remains is the seven PI files of the new week.
    for (const auto& [path, bytes] : files) next_files.erase(path);
    EXPECT_EQ(next_files.size(), 7u);
    for (const auto& [crid, id] : identities(next_files)) next_ids.push_back(id);
    // set_intersection needs sorted input, and the short ids were collected in CRID order.
    std::sort(ids.begin(), ids.end());
    std::sort(next_ids.begin(), next_ids.end());
    std::vector<std::string> shared;
    std::set_intersection(ids.begin(), ids.end(), next_ids.begin(), next_ids.end(), std::back_inserter(shared));
    EXPECT_EQ(shared, std::vector<std::string>{});

    // With site_url the page's link is absolute.
    nlohmann::json with_site = radiodns_settings();
    with_site["site_url"] = "https://radio.example.org/guide";
    settings(with_site);
    ASSERT_EQ(run("2026-12-16 14:40:00").exit_status, 0);
    EXPECT_NE(testing::read_bytes(dir.path() / "export" / "index.html")
                  .find("<link rel=\"radioepg\" href=\"https://radio.example.org/guide/radiodns/spi/3.1/SI.xml\">"),
              std::string::npos);
}

TEST_F(WebsiteRadioDns, WrongSettingsAreAConfigurationErrorAndWriteNothing) {
    const struct {
        const char* key;
        nlohmann::json value;
        const char* message;
    } cases[] = {
        {"radiodns_service_id", nullptr, "radiodns_service_id: not set, and radiodns_fqdn needs it"},
        {"radiodns_fqdn", "radio example", "radiodns_fqdn: \"radio example\" is not a host name"},
        {"radiodns_service_id", "Zelmora", "radiodns_service_id: \"Zelmora\" is not 1 to 16"},
        {"radiodns_bearers", {"dab:2e1"}, "radiodns_bearers: \"dab:2e1\" is not a bearer address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        nlohmann::json json = radiodns_settings();
        // A null value in the table means the key is taken out of the settings, not written as
        // null.
        if (c.value.is_null()) json.erase(c.key);
        else json[c.key] = c.value;
        settings(json);
        const ProcessResult result = run("2026-12-16 14:40:00");
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_TRUE(result.err.starts_with(std::string("Configuration error: settings.json: ") + c.message))
            << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // This holds only while no run in this test has succeeded, so the wrong cases must stay
        // ahead of the valid run below.
        EXPECT_FALSE(fs::exists(dir.path() / "export"));
    }
    // Without the two keys nothing of RadioDNS is written, as before.
    nlohmann::json without = radiodns_settings();
    // Both keys have to go: removing the service id alone is the first error case above. The
    // bearers and stream settings stay, and by themselves produce no RadioDNS output.
    without.erase("radiodns_fqdn");
    without.erase("radiodns_service_id");
    settings(without);
    ASSERT_EQ(run("2026-12-16 14:40:00").exit_status, 0);
    EXPECT_FALSE(fs::exists(dir.path() / "export" / "radiodns"));
    EXPECT_EQ(testing::read_bytes(dir.path() / "export" / "index.html").find("radioepg"), std::string::npos);
}

TEST_F(WebsiteRadioDns, TheUploadCarriesTheTreeToTheServer) {
    testing::SshServer ssh;
    nlohmann::json json = radiodns_settings();
    json["upload_url"] = ssh.url();
    json["upload_key_file"] = ssh.client_key();
    json["upload_known_hosts"] = ssh.known_hosts();
    settings(json);
    // Leaving out --no-upload is what lets this run reach the server.
    const ProcessResult result = run("2026-12-16 14:40:00", {"--no-open"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(result.out.ends_with("Uploaded: " + ssh.url() + " (20 files)\n")) << result.out;
    // Compares paths and bytes in both directions, so a missing, extra or altered file on the
    // server fails. The count of 20 matches the list of names in the first test.
    EXPECT_EQ(tree(ssh.site()), tree(dir.path() / "export"));
    EXPECT_EQ(tree(ssh.site()).size(), 20u);
}

}  // namespace
}  // namespace tallomar
