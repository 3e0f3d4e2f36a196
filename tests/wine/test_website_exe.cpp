// tallomar-website.exe under Wine against the Linux build on the same inputs:
// the same page bytes but for CR LF line ends, the same console report but for
// line ends and the Windows notation of the printed path, the same feeds;
// Windows paths in the settings, the Documents folder from the shell, atomic
// replacement.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/upload_servers.h"
#include "util/folder_lock.h"
#include "util/time_zones.h"
#include "wine/wine.h"

namespace tallomar::testing {
namespace {

namespace fs = std::filesystem;

const std::string kLinuxProgram = std::string(TALLOMAR_BINARY_DIR) + "/tallomar-website";

std::string demo_file(const char* name) { return read_bytes(fs::path(TALLOMAR_SOURCE_DIR) / "demo" / name); }

// Every name of the folder but the publications' lock file, sorted.
std::vector<std::string> folder_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().filename() != FOLDER_LOCK_FILE) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Settings that name the station's zone.  Wine does not report the zone of
// TZ=UTC under a Windows name that ICU maps to Etc/UTC (ICU then guesses
// Africa/Abidjan), so pages compared with the Linux program's name it.
std::string with_utc_station(const std::string& settings) {
    return "{\"time_zone\": \"Etc/UTC\", " + settings.substr(settings.find('{') + 1);
}

// A calendar without its DTSTAMP lines, which carry the moment of the run.
std::string without_stamps(const std::string& calendar) {
    return std::regex_replace(calendar, std::regex("\r\nDTSTAMP:[0-9TZ]+"), "");
}

// The "Generated: {path}" line's path in Windows notation.
std::string with_windows_path(std::string report, const std::string& linux_path, const std::string& windows_path) {
    const std::string line = "Generated: " + linux_path + "\n";
    const auto at = report.find(line);
    if (at != std::string::npos) report.replace(at, line.size(), "Generated: " + windows_path + "\n");
    return report;
}

class WebsiteExe : public ::testing::Test {
protected:
    WebsiteExe() {
        dir.write("home/.keep", "");
        // Stand-ins for the desktop's opener: the Linux program starts
        // xdg-open, Wine's browser launcher does too.
        dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened.log\"\n");
        fs::permissions(dir.path() / "bin" / "xdg-open", fs::perms::owner_all);
    }

    std::vector<std::pair<std::string, std::string>> environment() const {
        const char* path = std::getenv("PATH");
        return {{"TZ", "UTC"},
                {"HOME", (dir.path() / "home").string()},
                {"PATH", (dir.path() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")}};
    }

    // Both programs, each in its own working folder holding `files`.
    struct Runs {
        ProcessResult linux, windows;
    };
    Runs run_both(const std::vector<std::pair<std::string, std::string>>& linux_files,
                  const std::vector<std::pair<std::string, std::string>>& windows_files,
                  const std::vector<std::string>& arguments = {}) {
        for (const auto& [name, content] : linux_files) dir.write("linux/" + name, content);
        for (const auto& [name, content] : windows_files) dir.write("windows/" + name, content);
        fs::create_directories(dir.path() / "linux");
        fs::create_directories(dir.path() / "windows");
        // A new week may begin between the two runs: then both run again.
        for (int attempt = 0;; ++attempt) {
            Runs runs;
            std::vector<std::string> linux_command = {kLinuxProgram};
            std::vector<std::string> windows_command = {(windows_build_dir() / "tallomar-website.exe").string()};
            linux_command.insert(linux_command.end(), arguments.begin(), arguments.end());
            windows_command.insert(windows_command.end(), arguments.begin(), arguments.end());
            runs.linux = run_process(linux_command, {dir.path() / "linux", environment()});
            runs.windows = run_under_wine(windows_command, {dir.path() / "windows", environment()});
            const ProcessResult again = run_process(linux_command, {dir.path() / "linux", environment()});
            if (again.out == runs.linux.out || attempt == 1) return runs;
        }
    }

    TempDir dir;
};

TEST_F(WebsiteExe, DemoGivesTheLinuxPageWithCrLfAndReplacesTheEarlierOneAtomically) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Admin.sdl", demo_file("Admin.sdl")},
        {"settings.json", with_utc_station(demo_file("settings.json"))},
        {"public_calendar.json", demo_file("public_calendar.json")},
        {"export/index.html", "the page of an earlier run"},
    };
    const Runs runs = run_both(files, files);

    ASSERT_EQ(runs.linux.exit_status, 0) << runs.linux.err;
    EXPECT_EQ(runs.windows.exit_status, 0) << runs.windows.err;
    EXPECT_EQ(runs.windows.err, "");
    EXPECT_EQ(runs.windows.out,
              crlf(with_windows_path(runs.linux.out, "export/index.html", "export\\index.html")));

    const std::string linux_page = dir.read("linux/export/index.html");
    const std::string windows_page = dir.read("windows/export/index.html");
    ASSERT_NE(linux_page.find("<!DOCTYPE html>"), std::string::npos);
    EXPECT_TRUE(windows_page == crlf(linux_page)) << "the pages differ beyond line ends";
    EXPECT_TRUE(dir.read("windows/export/now.html") == crlf(dir.read("linux/export/now.html")))
        << "now.html differs beyond line ends";
    // The feeds: programs.json in the platform's line ends, the calendar in
    // CR LF on both, the same but for the moment it was made.
    EXPECT_TRUE(dir.read("windows/export/programs.json") == crlf(dir.read("linux/export/programs.json")))
        << "programs.json differs beyond line ends";
    const std::string linux_calendar = dir.read("linux/export/schedule.ics");
    // The computer's zone, under its IANA name on both (on Windows ICU maps
    // Wine's zone for TZ=UTC, "UTC", to it).
    ASSERT_NE(linux_calendar.find("\r\nBEGIN:VTIMEZONE\r\nTZID:Etc/UTC\r\n"), std::string::npos);
    EXPECT_TRUE(without_stamps(dir.read("windows/export/schedule.ics")) == without_stamps(linux_calendar))
        << "the calendars differ";
    EXPECT_EQ(folder_names(dir.path() / "windows" / "export"),
              (std::vector<std::string>{"index.html", "now.html", "programs", "programs.json", "schedule.ics"}))
        << "a temporary file was left";
}


// The files below a folder but the publications' lock file, by their paths
// with "/", with their bytes.
std::map<std::string, std::string> tree(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file() && item.path().filename() != FOLDER_LOCK_FILE)
            files[item.path().lexically_relative(folder).generic_string()] = read_bytes(item.path());
    return files;
}

// An SPI document without its version and creationTime, which carry the moment of the run.
std::string without_spi_stamps(const std::string& document) {
    return std::regex_replace(document, std::regex(R"( version="[0-9]+" creationTime="[^"]+")"), "");
}

// The RadioDNS files: the same bytes as on Linux ("\n" line ends on both)
// but for the moment of the run, in the same folders, and uploaded as a tree.
TEST_F(WebsiteExe, RadioDnsFilesAreTheLinuxOnesAndTheUploadCarriesTheirFolders) {
    SshServer ssh;
    nlohmann::json settings = nlohmann::json::parse(with_utc_station(demo_file("settings.json")));
    settings.update({{"station_name", "Радио Зелмора Плюс"},
                     {"radiodns_fqdn", "radio.example.org"},
                     {"radiodns_service_id", "zelmora"},
                     {"stream_url", "https://stream.example.org/live.mp3"},
                     {"radiodns_bearers", {"dab:2e1.1234.5678.0"}}});
    nlohmann::json windows_settings = settings;
    windows_settings.update({{"upload_url", ssh.url()},
                             {"upload_key_file", windows_path(ssh.client_key())},
                             {"upload_known_hosts", windows_path(ssh.known_hosts())}});
    const std::vector<std::pair<std::string, std::string>> common = {
        {"Admin.sdl", demo_file("Admin.sdl")}, {"public_calendar.json", demo_file("public_calendar.json")}};
    auto linux_files = common;
    auto windows_files = common;
    linux_files.emplace_back("settings.json", settings.dump());
    windows_files.emplace_back("settings.json", windows_settings.dump());
    const Runs runs = run_both(linux_files, windows_files, {"--no-open"});
    ASSERT_EQ(runs.linux.exit_status, 0) << runs.linux.err;
    ASSERT_EQ(runs.windows.exit_status, 0) << runs.windows.err;
    // The page, the feeds, the programmes' calendars and the RadioDNS tree.
    EXPECT_NE(runs.windows.out.find("Uploaded: " + ssh.url() + " ("), std::string::npos) << runs.windows.out;
    EXPECT_TRUE(runs.windows.out.ends_with(" files)\r\n")) << runs.windows.out;

    const std::map<std::string, std::string> linux_tree = tree(dir.path() / "linux" / "export");
    const std::map<std::string, std::string> windows_tree = tree(dir.path() / "windows" / "export");
    std::vector<std::string> linux_names, windows_names;
    for (const auto& [name, bytes] : linux_tree) linux_names.push_back(name);
    for (const auto& [name, bytes] : windows_tree) windows_names.push_back(name);
    EXPECT_EQ(windows_names, linux_names);
    EXPECT_EQ(std::count_if(linux_names.begin(), linux_names.end(),
                            [](const std::string& name) { return name.starts_with("radiodns/spi/3.1/"); }),
              8);
    for (const auto& [name, bytes] : linux_tree) {
        if (!name.starts_with("radiodns/")) continue;
        ASSERT_TRUE(windows_tree.count(name)) << name;
        EXPECT_TRUE(without_spi_stamps(windows_tree.at(name)) == without_spi_stamps(bytes)) << name << " differs";
    }
    EXPECT_NE(windows_tree.at("index.html").find("<link rel=\"radioepg\" href=\"radiodns/spi/3.1/SI.xml\">\r\n"),
              std::string::npos);
    EXPECT_TRUE(windows_tree.at("index.html") == crlf(linux_tree.at("index.html")));
    EXPECT_TRUE(tree(ssh.site()) == windows_tree) << "the server's files differ from the export folder's";
}

// Evening: Monday 20:00-22:00 hourly; Night: Monday 22:00 into Tuesday 05:00,
// its first start in the same second as Evening's last.
constexpr const char* kSchedule =
    "[event1]\r\nID=evening\r\nTaskName=Evening\r\nEnabledEvent=1\r\nUseDaysOfWeek=1\r\nDays=0100000\r\n"
    "Hours=000000000000000000001110\r\nTimeType=1\r\n"
    "[event2]\r\nID=night\r\nTaskName=Night\r\nEnabledEvent=1\r\nUseDaysOfWeek=1\r\nDays=0100000\r\n"
    "Hours=000000000000000000000011\r\nTimeType=1\r\n"
    "[event3]\r\nID=night\r\nTaskName=Night\r\nEnabledEvent=1\r\nUseDaysOfWeek=1\r\nDays=0010000\r\n"
    "Hours=111110000000000000000000\r\nTimeType=1\r\n";

constexpr const char* kSelection = R"({"version": 1, "programs": [
  {"event_id": "evening", "public_name": "Вечерно шоу & приятели", "description": "", "color": "#8C8C8C"},
  {"event_id": "night", "public_name": "Нощен джаз", "description": "Smooth\nand \"slow\"", "color": "#224466"}
]})";

// The scheduler file on drive C: below a Cyrillic folder, named with a
// Windows path; the page goes below the user's profile through "~".
TEST_F(WebsiteExe, WindowsPathsTildeAndCyrillicNamesGiveTheLinuxPage) {
    const std::string station = "Радио Зелмора";
    const fs::path sdl = wine_drive_c() / station / "Scheduler" / "Admin.sdl";
    fs::create_directories(sdl.parent_path());
    { std::ofstream(sdl, std::ios::binary) << kSchedule; }
    const std::string folder = "Публична страница";
    const Runs runs = run_both(
        {{"Admin.sdl", kSchedule},
         {"settings.json", with_utc_station(R"({"admin_sdl": "Admin.sdl", "export_directory": "~/)" + folder + "\"}")},
         {"public_calendar.json", kSelection}},
        {{"settings.json", with_utc_station(R"({"admin_sdl": "C:\\)" + station +
                                            R"(\\Scheduler\\Admin.sdl", "export_directory": "~\\)" + folder + "\"}")},
         {"public_calendar.json", kSelection}});
    fs::remove_all(wine_drive_c() / station);

    ASSERT_EQ(runs.linux.exit_status, 0) << runs.linux.err;
    ASSERT_EQ(runs.windows.exit_status, 0) << runs.windows.err;
    const std::string linux_file = (dir.path() / "home" / folder / "index.html").string();
    const std::string windows_file = wine_user_profile() + "\\" + folder + "\\index.html";
    EXPECT_EQ(runs.windows.out, crlf(with_windows_path(runs.linux.out, linux_file, windows_file)));
    const std::string linux_page = read_bytes(linux_file);
    ASSERT_NE(linux_page.find("Нощен джаз"), std::string::npos);
    EXPECT_TRUE(read_bytes(linux_path(windows_file)) == crlf(linux_page)) << "the pages differ beyond line ends";
    fs::remove_all(linux_path(windows_file).parent_path());
}

// The options arrive through the wide command line: a Cyrillic folder name is
// the folder's name, a Cyrillic bad value is quoted as given.
TEST_F(WebsiteExe, OptionsWithNonAsciiValuesWorkAsOnLinux) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Admin.sdl", kSchedule},
        {"settings.json", with_utc_station(R"({"admin_sdl": "Admin.sdl", "export_directory": "export"})")},
        {"public_calendar.json", kSelection}};
    const std::string folder = "Следваща седмица";
    const Runs runs = run_both(files, files, {"--no-open", "--output", folder, "--week", "next"});
    ASSERT_EQ(runs.linux.exit_status, 0) << runs.linux.err;
    ASSERT_EQ(runs.windows.exit_status, 0) << runs.windows.err;
    EXPECT_EQ(runs.windows.out,
              crlf(with_windows_path(runs.linux.out, folder + "/index.html", folder + "\\index.html")));
    EXPECT_TRUE(dir.read("windows/" + folder + "/index.html") == crlf(dir.read("linux/" + folder + "/index.html")));
    EXPECT_FALSE(fs::exists(dir.path() / "windows" / "export"));

    const Runs bad = run_both(files, files, {"--week", "утре"});
    EXPECT_EQ(bad.windows.exit_status, 2);
    EXPECT_EQ(bad.windows.out, "");
    EXPECT_EQ(bad.windows.err, crlf(bad.linux.err));
    EXPECT_NE(bad.windows.err.find("\"утре\""), std::string::npos) << bad.windows.err;
}

// Without an export folder the page goes to Documents\Tallomar\Export, the
// Documents folder as the shell reports it: under Wine, the one in the profile.
TEST_F(WebsiteExe, DefaultExportFolderIsBelowTheDocumentsFolder) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Admin.sdl", kSchedule},
        {"settings.json", with_utc_station(R"({"admin_sdl": "Admin.sdl"})")},
        {"public_calendar.json", kSelection}};
    const Runs runs = run_both(files, files);

    ASSERT_EQ(runs.linux.exit_status, 0) << runs.linux.err;
    ASSERT_EQ(runs.windows.exit_status, 0) << runs.windows.err;
    const std::string linux_file = (dir.path() / "home" / "Documents" / "Tallomar" / "Export" / "index.html").string();
    const std::string windows_file = wine_user_profile() + "\\Documents\\Tallomar\\Export\\index.html";
    EXPECT_EQ(runs.windows.out, crlf(with_windows_path(runs.linux.out, linux_file, windows_file)));
    EXPECT_TRUE(read_bytes(linux_path(windows_file)) == crlf(read_bytes(linux_file)));
    fs::remove_all(linux_path(wine_user_profile() + "\\Documents\\Tallomar"));
}

// Without TZ the zone is Windows' own setting, which Wine takes from the
// computer's: the page and the feeds name it by its IANA name, one that keeps
// the computer's clock.
TEST_F(WebsiteExe, WithoutTzThePageNamesWindowsZoneByItsIanaName) {
    dir.write("windows/Admin.sdl", kSchedule);
    dir.write("windows/public_calendar.json", kSelection);
    dir.write("windows/settings.json",
              R"({"admin_sdl": "Admin.sdl", "export_directory": "export", "station_name": "Radio Zelmora"})");
    ProcessOptions options{dir.path() / "windows", environment()};
    options.unset_environment = {"TZ"};
    const ProcessResult result = run_under_wine({(windows_build_dir() / "tallomar-website.exe").string()}, options);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");

    const nlohmann::json programs = nlohmann::json::parse(dir.read("windows/export/programs.json"));
    const std::string zone = programs.at("timezone").get<std::string>();
    std::cout << "Wine's zone without TZ: " << zone << "\n";
    EXPECT_TRUE(is_known_time_zone(zone)) << zone;
    EXPECT_NE(zone.find('/'), std::string::npos) << zone;
    const std::optional<std::string> host = detect_host_time_zone();
    ASSERT_TRUE(host);
    EXPECT_TRUE(same_clock(zone, *host, DateTime::of(2026, 1, 1), DateTime::of(2026, 12, 31)))
        << zone << " and " << *host;
    EXPECT_NE(dir.read("windows/export/index.html").find("\"" + zone + "\""), std::string::npos);
    EXPECT_NE(dir.read("windows/export/schedule.ics").find("\r\nTZID:" + zone + "\r\n"), std::string::npos);
}

// The upload under Wine: SFTP with a key and a known_hosts file, FTPS with
// a private CA and the password from the environment, to the servers of the
// Linux side; the files arrive byte for byte, and a host key the known_hosts
// file does not hold is refused with its fingerprint.
TEST_F(WebsiteExe, UploadsOverSftpAndFtpsToTheLinuxServers) {
    constexpr const char* kPassword = "Wine-Pa55";
    SshServer ssh;
    FtpServer ftps(true, kPassword);
    dir.write("windows/Admin.sdl", kSchedule);
    dir.write("windows/public_calendar.json", kSelection);
    const std::string empty_hosts = dir.write("empty_known_hosts", "");
    struct Case {
        const char* name;
        nlohmann::json upload;
        fs::path server_site;
        int status;
        std::string said;  // in the output: "Uploaded: …", or the start of the error line
    };
    const std::vector<Case> cases = {
        {"sftp",
         {{"upload_url", ssh.url()},
          {"upload_key_file", windows_path(ssh.client_key())},
          {"upload_known_hosts", windows_path(ssh.known_hosts())}},
         ssh.site(), 0, "Uploaded: " + ssh.url() + " ("},
        {"ftps", {{"upload_url", ftps.url()}, {"upload_ca_file", windows_path(ftps.ca_file())}}, ftps.site(), 0,
         "Uploaded: " + ftps.url() + " ("},
        {"unknown host key",
         {{"upload_url", ssh.url()},
          {"upload_key_file", windows_path(ssh.client_key())},
          {"upload_known_hosts", windows_path(empty_hosts)}},
         ssh.site(), 4,
         "Upload error: " + ssh.url() + ": the server's host key " +
             ssh.host_key_fingerprint() + " is not in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(c.server_site)) fs::remove_all(entry.path());
        nlohmann::json settings = {
            {"admin_sdl", "Admin.sdl"}, {"export_directory", "site"}, {"station_name", "Radio Zelmora"}};
        settings.update(c.upload);
        dir.write("windows/settings.json", settings.dump());
        auto environment = this->environment();
        environment.emplace_back("TALLOMAR_UPLOAD_PASSWORD", kPassword);
        const ProcessResult result = run_under_wine(
            {(windows_build_dir() / "tallomar-website.exe").string(), "--no-open", "--upload"},
            {dir.path() / "windows", environment});
        EXPECT_EQ(result.exit_status, c.status) << result.err;
        if (c.status == 0) {
            // The four files and the programmes' calendars.
            EXPECT_NE(result.out.find(c.said), std::string::npos) << result.out;
            EXPECT_TRUE(result.out.ends_with(" files)\r\n")) << result.out;
            EXPECT_EQ(folder_names(c.server_site),
                      (std::vector<std::string>{"index.html", "now.html", "programs", "programs.json",
                                                "schedule.ics"}));
            for (const char* name : {"index.html", "now.html", "programs.json", "schedule.ics"})
                EXPECT_TRUE(read_bytes(c.server_site / name) == dir.read(std::string("windows/site/") + name)) << name;
        } else {
            EXPECT_TRUE(result.err.starts_with(c.said)) << result.err;
            EXPECT_TRUE(fs::is_empty(c.server_site));
        }
        EXPECT_EQ(result.out.find(kPassword), std::string::npos);
        EXPECT_EQ(result.err.find(kPassword), std::string::npos);
    }
}

// One-line errors on standard error; a folder in the place of the page stays
// as it was and no temporary file is left beside it.
TEST_F(WebsiteExe, FailuresReportTheSameLineAndKeepTheEarlierPage) {
    struct Case {
        const char* name;
        std::string settings;  // empty: no settings file
        std::string err;       // the Windows line without its line end, or its start when it ends in "…"
    };
    const std::vector<Case> cases = {
        {"no settings file", "", "Configuration error: No Admin.sdl path configured."},
        {"missing scheduler file", R"({"admin_sdl": "C:\\нет\\Admin.sdl"})", "File not found: C:\\нет\\Admin.sdl"},
        {"folder in the way of the page", R"({"admin_sdl": "Admin.sdl", "export_directory": "blocked"})",
         "File error: blocked\\index.html: …"},
    };
    fs::create_directories(dir.path() / "windows" / "blocked" / "index.html");
    dir.write("windows/Admin.sdl", kSchedule);
    dir.write("windows/public_calendar.json", kSelection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir.path() / "windows" / "settings.json");
        if (!c.settings.empty()) dir.write("windows/settings.json", c.settings);
        const ProcessResult result = run_under_wine({(windows_build_dir() / "tallomar-website.exe").string()},
                                                    {dir.path() / "windows", environment()});
        EXPECT_EQ(result.exit_status, 1);
        const std::string ellipsis = "…";
        if (c.err.ends_with(ellipsis)) {
            const std::string start = c.err.substr(0, c.err.size() - ellipsis.size());
            EXPECT_EQ(result.err.substr(0, start.size()), start) << result.err;
            EXPECT_TRUE(result.err.ends_with("\r\n")) << result.err;
        } else {
            EXPECT_EQ(result.err, c.err + "\r\n");
        }
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_EQ(folder_names(dir.path() / "windows" / "blocked"), std::vector<std::string>{"index.html"});
    EXPECT_TRUE(fs::is_empty(dir.path() / "windows" / "blocked" / "index.html"));
}

}  // namespace
}  // namespace tallomar::testing
