/*
 * Checks how settings travel between settings.json and a Settings object. The tests write a file
 * into a temporary working directory, load it, compare fields and key order, and often save and
 * load again to see that nothing was lost or added. The key order matters throughout: keys from
 * the file keep their places, and missing standard keys go to the end. Further tests cover the
 * exact bytes written, the wording of errors, the cutting of long station texts and a save that
 * fails halfway.
 */
#include "source/config.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_dir.h"
#include "util/errors.h"
#include "util/file_io.h"

namespace tallomar {
namespace {

// Gives a test its own directory and makes it the working directory, because load_settings() and
// save_settings() take no path and find settings.json there. The member order matters: cwd is
// built from dir.path(), so dir must be constructed first, and it is destroyed last, after cwd has
// gone.
class ConfigTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    testing::ScopedWorkingDirectory cwd{dir.path()};

    // Joins the keys that a save would write, in their order, each followed by a semicolon. One
    // string comparison thus catches a missing, an added and a moved key.
    std::string keys(const Settings& settings) {
        std::string out;
        // The JSON needs a name of its own: items() only refers to the object, and a temporary
        // would be gone before the loop body ran.
        const nlohmann::ordered_json written = settings.to_json();
        for (const auto& [key, value] : written.items()) out += key + ";";
        return out;
    }
};

TEST_F(ConfigTest, WithoutAFileDefaultsAreReturnedAndNothingIsWritten) {
    const Settings settings = load_settings();
    // The compact dump fixes both the default values and the order of the three standard keys.
    EXPECT_EQ(settings.to_json().dump(), R"({"admin_sdl":"","theme":"radio_zelmora","export_directory":""})");
    // Loading must not create the file as a side effect; writing is left to save_settings().
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.json"));
}

TEST_F(ConfigTest, LoaderAppendsMissingKeysAndKeepsEverythingElse) {
    // The content starts with the UTF-8 byte order mark EF BB BF, which has to be skipped before
    // parsing. The unknown key "extra" holds nested data that the loader has no field for.
    dir.write("settings.json", "\xEF\xBB\xBF{\"extra\": {\"n\": [1, 2.5]}, \"admin_sdl\": \"a.sdl\", \"theme\": \"\"}");
    const Settings settings = load_settings();
    // "extra" stays in front because the file had it first; export_directory was missing and is
    // appended.
    EXPECT_EQ(keys(settings), "extra;admin_sdl;theme;export_directory;");
    EXPECT_EQ(settings.admin_sdl, "a.sdl");
    EXPECT_EQ(settings.theme, "");  // present values stay, even empty ones
    EXPECT_EQ(settings.export_directory, "");

    dir.write("settings.json", R"({"theme": "no_such_theme", "export_directory": "x"})");
    const Settings other = load_settings();
    // A missing admin_sdl is not appended when a file exists: the field reads as empty, but the
    // key stays out. An unknown theme name is no error either and is passed on unchanged.
    EXPECT_EQ(keys(other), "theme;export_directory;");
    EXPECT_EQ(other.theme, "no_such_theme");
    EXPECT_EQ(other.admin_sdl, "");
}

TEST_F(ConfigTest, ATildeAtTheStartOfTheSchedulerFileIsTheHomeFolder) {
    // The expected paths are built from the real home folder, so the test does not depend on the
    // account that runs it.
    const std::string home = expand_user("~");
    const struct {
        const char* written;
        std::string read;
    } cases[] = {
        {"~/Radio/Admin.sdl", home + "/Radio/Admin.sdl"},
        {"~", home},
        {"~radio/Admin.sdl", "~radio/Admin.sdl"},  // another user's home is not looked up
        {"Radio/~/Admin.sdl", "Radio/~/Admin.sdl"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // A braced list of pairs whose first elements are strings becomes a JSON object, here
        // {"admin_sdl": "..."}; dump() escapes the path as needed.
        dir.write("settings.json", nlohmann::json{{"admin_sdl", c.written}}.dump());
        const Settings settings = load_settings();
        // The tilde is expanded by scheduler_file() at the time of use, and the field keeps the
        // text of the file. Expanding while loading would make the next save write one user's
        // absolute path.
        EXPECT_EQ(settings.scheduler_file(), c.read) << c.written;
        EXPECT_EQ(settings.admin_sdl, c.written);  // and saved as written
    }
}

TEST_F(ConfigTest, SavesTheExactLayout) {
    dir.write("settings.json", R"({"admin_sdl": "C:\\Radio\\Admin.sdl"})");
    save_settings(load_settings());
    // Indentation is four spaces and no line end follows the closing brace. platform_line_ends
    // adapts the expected \n to the platform, since the file is compared as stored.
    EXPECT_EQ(dir.read("settings.json"),
              platform_line_ends("{\n"
              "    \"admin_sdl\": \"C:\\\\Radio\\\\Admin.sdl\",\n"
              "    \"theme\": \"radio_zelmora\",\n"
              "    \"export_directory\": \"\"\n"
              "}"));
}

TEST_F(ConfigTest, WritesLettersAsUtf8AndControlCharactersAsEscapes) {
    using Json = nlohmann::ordered_json;
    Settings settings;
    settings.admin_sdl = "/home/\xC3\xA9mile/\xF0\x9F\x93\xBB \"q\"\t\x01\x7F";
    settings.station_name = "\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE \xD0\x9F\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB4\xD0\xB8\xD0\xB2";
    // C1 controls and the line and paragraph separators stay escaped too;
    // U+00A0 and U+2027, their neighbours, do not.
    settings.station_tagline = "a\xC2\x80" "b\xC2\x9F" "c\xC2\xA0" "d\xE2\x80\xA8" "e\xE2\x80\xA9" "f\xE2\x80\xA7";
    // Keys without a field of their own live in document. This one is there before the fields are
    // written, so it comes first in the file, ahead of admin_sdl.
    settings.document["nested"] = {{"list", Json::array({1, Json::object(), Json::array()})}};
    save_settings(settings);
    // Empty objects and arrays stay on one line as {} and []. The literal for the tagline is split
    // after \xC2\xA0 because the next letter, d, is a hexadecimal digit and would otherwise be
    // taken into the escape.
    EXPECT_EQ(dir.read("settings.json"),
              platform_line_ends("{\n"
              "    \"nested\": {\n"
              "        \"list\": [\n"
              "            1,\n"
              "            {},\n"
              "            []\n"
              "        ]\n"
              "    },\n"
              "    \"admin_sdl\": \"/home/\xC3\xA9mile/\xF0\x9F\x93\xBB \\\"q\\\"\\t\\u0001\\u007f\",\n"
              "    \"theme\": \"radio_zelmora\",\n"
              "    \"export_directory\": \"\",\n"
              "    \"station_name\": \"\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE \xD0\x9F\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB4\xD0\xB8\xD0\xB2\",\n"
              "    \"station_tagline\": \"a\\u0080b\\u009fc\xC2\xA0" "d\\u2028e\\u2029f\xE2\x80\xA7\"\n"
              "}"));
    // Reading the file back shows that the raw letters and the escapes both return to the same
    // bytes.
    const Settings read = load_settings();
    EXPECT_EQ(read.admin_sdl, settings.admin_sdl);
    EXPECT_EQ(read.station_name, settings.station_name);
    EXPECT_EQ(read.station_tagline, settings.station_tagline);
}

TEST_F(ConfigTest, AFileWithEscapedLettersReadsTheSameAndIsRewrittenAsUtf8InItsOrder) {
    // The symbol is written as a surrogate pair: D83D gives 3D and DCFB gives FB, so 10000 + 3D *
    // 400 + FB = 1F4FB in hexadecimal, which is F0 9F 93 BB in UTF-8.
    dir.write("settings.json", "{\n    \"station_name\": \"\\u0420\\u0430\\u0434\\u0438\\u043e \\ud83d\\udcfb\",\n"
                               "    \"admin_sdl\": \"C:\\\\\\u0420\\\\Admin.sdl\",\n    \"theme\": \"dark\",\n"
                               "    \"export_directory\": \"\"\n}");
    const Settings settings = load_settings();
    EXPECT_EQ(settings.station_name, "\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE \xF0\x9F\x93\xBB");
    EXPECT_EQ(settings.admin_sdl, "C:\\\xD0\xA0\\Admin.sdl");
    save_settings(settings);
    // station_name stays ahead of admin_sdl as in the file read, so a save changes how letters are
    // written but not the order.
    EXPECT_EQ(dir.read("settings.json"),
              platform_line_ends("{\n    \"station_name\": \"\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE \xF0\x9F\x93\xBB\",\n"
                                 "    \"admin_sdl\": \"C:\\\\\xD0\xA0\\\\Admin.sdl\",\n    \"theme\": \"dark\",\n"
                                 "    \"export_directory\": \"\"\n}"));
}

// Opens all arrays before closing them, so nested_arrays(3) is "[[[]]]" and the depth equals the
// argument.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST_F(ConfigTest, UnusableFilesAreConfigurationErrorsNamingTheFile) {
    using namespace std::string_literals;
    // The content is a std::string, and the last case uses the s suffix, because a plain literal
    // would end at its NUL and hide what follows. In the deep case 28 characters precede the
    // arrays, so column 540 is the 512th opening bracket. Empty page_language and time_format
    // values are errors, unlike an empty time_zone, which another test loads.
    const struct {
        std::string content;
        std::string message;
    } cases[] = {
        {"{\n  \"admin_sdl\": \"x\",\n}",
         "settings.json: invalid JSON at line 3, column 1: syntax error while parsing object key - unexpected '}'; "
         "expected string literal"},
        {"", "settings.json: invalid JSON at line 1, column 1: syntax error while parsing value - unexpected end of "
             "input; expected '[', '{', or a literal"},
        {"[1, 2]", "settings.json: the top level is not a JSON object"},
        {"{\"theme\": 5}", "settings.json: the value of \"theme\" is not a string"},
        {"{\"admin_sdl\": null}", "settings.json: the value of \"admin_sdl\" is not a string"},
        {"{\"export_directory\": [\"a\"]}", "settings.json: the value of \"export_directory\" is not a string"},
        {"{\"admin_sdl_encoding\": 1251}", "settings.json: the value of \"admin_sdl_encoding\" is not a string"},
        {"{\"admin_sdl_encoding\": \"windows-1215\"}",
         "settings.json: the value of \"admin_sdl_encoding\", \"windows-1215\", is not the name of a code page"},
        {"{\"admin_sdl_encoding\": \"\u0443tf-8\\n\"}",
         "settings.json: the value of \"admin_sdl_encoding\", \"\\u0443tf-8\\n\", is not the name of a code page"},
        {"{\"station_name\": false}", "settings.json: the value of \"station_name\" is not a string"},
        {"{\"station_tagline\": {}}", "settings.json: the value of \"station_tagline\" is not a string"},
        {"{\"time_zone\": 2}", "settings.json: the value of \"time_zone\" is not a string"},
        {"{\"window_geometry\": [1366, 768]}", "settings.json: the value of \"window_geometry\" is not a string"},
        {"{\"time_zone\": \"Europe/Sofiya\"}", "settings.json: time_zone: unknown time zone: Europe/Sofiya"},
        {"{\"time_zone\": \"EST5EDT \"}", "settings.json: time_zone: unknown time zone: EST5EDT "},
        {"{\"time_zone\": \"GMT+02:00\"}", "settings.json: time_zone: unknown time zone: GMT+02:00"},
        {"{\"time_zone\": \"Etc/Unknown\"}", "settings.json: time_zone: unknown time zone: Etc/Unknown"},
        {"{\"upload_url\": 1}", "settings.json: the value of \"upload_url\" is not a string"},
        {"{\"upload_url\": \"https://radio@example.org/\"}",
         "settings.json: upload_url: the address must start with sftp://, ftps:// or ftp://: https://radio@example.org/"},
        {"{\"upload_key_file\": []}", "settings.json: the value of \"upload_key_file\" is not a string"},
        {"{\"upload_allow_plain_ftp\": \"yes\"}",
         "settings.json: the value of \"upload_allow_plain_ftp\" is not true or false"},
        {"{\"page_language\": 1}", "settings.json: the value of \"page_language\" is not a string"},
        {"{\"page_language\": \"de\"}", "settings.json: page_language: unknown language: de (en or bg)"},
        {"{\"page_language\": \"\"}", "settings.json: page_language: unknown language:  (en or bg)"},
        {"{\"page_language\": \"BG\"}", "settings.json: page_language: unknown language: BG (en or bg)"},
        {"{\"time_format\": 12}", "settings.json: the value of \"time_format\" is not a string"},
        {"{\"time_format\": \"12\"}", "settings.json: time_format: unknown time format: 12 (24h or 12h)"},
        {"{\"time_format\": \"\"}", "settings.json: time_format: unknown time format:  (24h or 12h)"},
        {"{\"time_format\": \"12H\"}", "settings.json: time_format: unknown time format: 12H (24h or 12h)"},
        {"{\"page_heading\": null}", "settings.json: the value of \"page_heading\" is not a string"},
        {"{\"admin_sdl\": \"x\", \"extra\": " + nested_arrays(100000) + "}",
         "settings.json: invalid JSON at line 1, column 540: nested too deeply"},
        {"{\"admin_sdl\": 1e999}", "settings.json: invalid JSON at line 1, column 19: number overflow parsing '1e999'"},
        {"{\"admin_sdl\": \"x\"}\n\0{\"theme\": 5}"s,
         "settings.json: invalid JSON at line 2, column 1: unexpected NUL character"},
    };
    for (const auto& c : cases) {
        dir.write("settings.json", c.content);
        try {
            load_settings();
            // Reached only when the load did not throw. The cut to 40 characters keeps the case
            // with 100,000 nested arrays from flooding the output.
            ADD_FAILURE() << "no error for " << c.content.substr(0, 40);
        } catch (const ConfigurationError& error) {
            // The whole message is compared, so the file name, the key and the position are part
            // of what callers can rely on.
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// The station's texts are published up to 200 characters (not bytes), the
// white space a cut leaves at the end dropped; shorter ones as they are.
TEST(StationTexts, AreCutAfter200CharactersWithOneWarning) {
    // One character short of the limit, so that adding "b" lands exactly on 200 and adding "bc"
    // goes one over.
    const std::string a199(199, 'a');
    std::string cyrillic_250;
    for (int i = 0; i < 250; ++i) cyrillic_250 += "Щ";
    // The letter takes two bytes in UTF-8, so 400 bytes are 200 characters. A cut that counted
    // bytes would stop after 100 letters.
    const std::string cyrillic_200 = cyrillic_250.substr(0, 400);
    // An absent text gives the default, but an empty tagline stays empty. For the tagline of 199
    // letters and "  tail", the cut at 200 leaves one space at the end, which is dropped, so 199
    // letters remain. " Radio  " is under the limit and keeps its spaces. When both texts are cut,
    // a single warning names both.
    const struct {
        std::optional<std::string> name;
        std::optional<std::string> tagline;
        std::string published_name;
        std::string published_tagline;
        std::optional<std::string> warning;
    } cases[] = {
        {std::nullopt, std::nullopt, "Radio Zelmora", "Your Station Around the Clock", std::nullopt},
        {" Radio  ", "", " Radio  ", "", std::nullopt},
        {a199 + "b", cyrillic_200, a199 + "b", cyrillic_200, std::nullopt},
        {a199 + "bc", std::nullopt, a199 + "b", "Your Station Around the Clock",
         "Warning: settings.json: station_name cut to 200 characters"},
        {std::nullopt, a199 + "  tail", "Radio Zelmora", a199, "Warning: settings.json: station_tagline cut to 200 characters"},
        {cyrillic_250, std::string(100'000, 'x'), cyrillic_200, std::string(200, 'x'),
         "Warning: settings.json: station_name and station_tagline cut to 200 characters"},
    };
    for (const auto& c : cases) {
        // The object is filled directly, without a file: the cutting happens when the texts are
        // asked for, not when they are loaded.
        Settings settings;
        settings.station_name = c.name;
        settings.station_tagline = c.tagline;
        // Labels failures with the start of the name. Twenty bytes are ten whole Cyrillic letters,
        // so the label does not end inside one.
        SCOPED_TRACE(c.published_name.substr(0, 20));
        EXPECT_EQ(settings.station_name_or_default(), c.published_name);
        EXPECT_EQ(settings.station_tagline_or_default(), c.published_tagline);
        EXPECT_EQ(station_text_warning(settings), c.warning);
    }
}

// The station's name, tagline and time zone: read where the file has them,
// kept by a save, never added; absent ones give the defaults and the
// computer's zone.
// The upload's settings are read and written back where the file has them,
// and never added.
TEST_F(ConfigTest, TheUploadSettingsAreKeptWhenGivenAndNeverAdded) {
    const std::string full = R"({"upload_url": "sftp://radio@example.org/www/", "upload_key_file": "~/.ssh/id_ed25519",
        "upload_known_hosts": "hosts", "upload_ca_file": "ca.pem", "upload_allow_plain_ftp": false, "admin_sdl": "a"})";
    dir.write("settings.json", full);
    // The key file's tilde is still in place after loading, so the path is stored as written.
    const Settings settings = load_settings();
    EXPECT_TRUE(settings.sets_upload());
    EXPECT_EQ(settings.upload_url, "sftp://radio@example.org/www/");
    EXPECT_EQ(settings.upload_key_file, "~/.ssh/id_ed25519");
    EXPECT_EQ(settings.upload_known_hosts, "hosts");
    EXPECT_EQ(settings.upload_ca_file, "ca.pem");
    EXPECT_EQ(settings.upload_allow_plain_ftp, false);
    save_settings(settings);
    // The false value of upload_allow_plain_ftp is written back as well: a key counts as given
    // because it is present, whatever it holds. theme and export_directory were missing and go to
    // the end.
    EXPECT_EQ(keys(load_settings()),
              "upload_url;upload_key_file;upload_known_hosts;upload_ca_file;upload_allow_plain_ftp;admin_sdl;theme;"
              "export_directory;");
    // Comparing whole objects also catches a changed value, which the list of keys would not show.
    EXPECT_EQ(load_settings(), settings);

    dir.write("settings.json", R"({"admin_sdl": "a", "upload_url": ""})");
    // An empty upload_url counts as no upload, yet the save keeps the key where the file had it.
    EXPECT_FALSE(load_settings().sets_upload());
    save_settings(load_settings());
    EXPECT_EQ(keys(load_settings()), "admin_sdl;upload_url;theme;export_directory;");
}

TEST_F(ConfigTest, TheRadioDnsSettingsAreKeptWhenGivenAndNeverAdded) {
    const std::string full = R"({"radiodns_fqdn": "radio.example.org", "radiodns_service_id": "zelmora",
        "radiodns_bearers": ["dab:2E1.1234.5678.0", "fm:2e1.1234.09580"], "station_short_name": "Зелмора",
        "station_medium_name": "Радио Зелмора", "stream_url": "https://stream.example.org/live",
        "stream_mime": "audio/aac", "stream_bitrate": 96, "site_url": "https://radio.example.org/guide/"})";
    dir.write("settings.json", full);
    const Settings settings = load_settings();
    EXPECT_TRUE(settings.sets_radiodns());
    // The bearers keep their order and their letter case: 2E1 in the first is not turned into the
    // 2e1 of the second. The extra parentheses stop the macro from splitting the braced list at
    // its comma.
    EXPECT_EQ(settings.radiodns_bearers, (std::vector<std::string>{"dab:2E1.1234.5678.0", "fm:2e1.1234.09580"}));
    // Seven characters but fourteen bytes, so this name passes the limit of 8 only because
    // characters are counted.
    EXPECT_EQ(settings.station_short_name, "Зелмора");
    EXPECT_EQ(settings.stream_bitrate, 96);
    EXPECT_EQ(settings.site_url, "https://radio.example.org/guide/");
    save_settings(settings);
    // admin_sdl is not in the list because the file had none, and a save does not bring it in.
    EXPECT_EQ(keys(load_settings()),
              "radiodns_fqdn;radiodns_service_id;radiodns_bearers;station_short_name;station_medium_name;stream_url;"
              "stream_mime;stream_bitrate;site_url;theme;export_directory;");
    EXPECT_EQ(load_settings(), settings);

    dir.write("settings.json", R"({"admin_sdl": "a"})");
    EXPECT_FALSE(load_settings().sets_radiodns());
    save_settings(load_settings());
    EXPECT_EQ(keys(load_settings()), "admin_sdl;theme;export_directory;");
    // Both empty: nothing is written, as without them.
    dir.write("settings.json", R"({"radiodns_fqdn": "", "radiodns_service_id": ""})");
    // Two empty values are accepted as switched off, whereas one filled and one empty is an error,
    // as the next test shows.
    EXPECT_FALSE(load_settings().sets_radiodns());
}

TEST_F(ConfigTest, RadioDnsSettingsOfTheWrongFormAreErrorsNamingTheKey) {
    const struct {
        const char* content;
        const char* message;
    } cases[] = {
        {R"({"radiodns_fqdn": "radio.example.org"})",
         "settings.json: radiodns_service_id: not set, and radiodns_fqdn needs it"},
        {R"({"radiodns_service_id": "zelmora", "radiodns_fqdn": ""})",
         "settings.json: radiodns_fqdn: not set, and radiodns_service_id needs it"},
        {R"({"radiodns_fqdn": "https://radio.example.org/", "radiodns_service_id": "z"})",
         "settings.json: radiodns_fqdn: \"https://radio.example.org/\" is not a host name (such as radio.example.org)"},
        {R"({"radiodns_fqdn": "radio", "radiodns_service_id": "z"})",
         "settings.json: radiodns_fqdn: \"radio\" is not a host name (such as radio.example.org)"},
        {R"({"radiodns_fqdn": "radio.example.org", "radiodns_service_id": "Zelmora"})",
         "settings.json: radiodns_service_id: \"Zelmora\" is not 1 to 16 characters a-z or 0-9"},
        {R"({"radiodns_fqdn": "radio.example.org", "radiodns_service_id": "abcdefghijklmnopq"})",
         "settings.json: radiodns_service_id: \"abcdefghijklmnopq\" is not 1 to 16 characters a-z or 0-9"},
        {R"({"radiodns_fqdn": 1})", "settings.json: the value of \"radiodns_fqdn\" is not a string"},
        {R"({"radiodns_bearers": "dab:2e1.1234.5678.0"})",
         "settings.json: radiodns_bearers: the value is not a list of bearer addresses (texts)"},
        {R"({"radiodns_bearers": ["dab:2e1.1234.5678"]})",
         "settings.json: radiodns_bearers: \"dab:2e1.1234.5678\" is not a bearer address (dab:gcc.eid.sid.scids, "
         "fm:gcc.pi.frequency or http(s)://…)"},
        {R"({"station_short_name": "Радио Зел"})",
         "settings.json: station_short_name: \"\\u0420\\u0430\\u0434\\u0438\\u043e \\u0417\\u0435\\u043b\" is "
         "longer than 8 characters"},
        {R"({"station_medium_name": "Radio Zelmora Plus"})",
         "settings.json: station_medium_name: \"Radio Zelmora Plus\" is longer than 16 characters"},
        {R"({"stream_url": "stream.example.org/live"})",
         "settings.json: stream_url: \"stream.example.org/live\" is not an http:// or https:// address"},
        {R"({"stream_mime": "mp3"})", "settings.json: stream_mime: \"mp3\" is not a MIME type (such as audio/mpeg)"},
        {R"({"stream_bitrate": "128"})",
         "settings.json: stream_bitrate: the value is not a whole number of kbit/s (1 to 100000)"},
        {R"({"stream_bitrate": 0})",
         "settings.json: stream_bitrate: the value is not a whole number of kbit/s (1 to 100000)"},
        {R"({"site_url": "radio.example.org"})",
         "settings.json: site_url: \"radio.example.org\" is not an http:// or https:// address"},
    };
    for (const auto& c : cases) {
        // The file is replaced for each case, so nothing of an earlier case remains to influence
        // the load.
        dir.write("settings.json", c.content);
        try {
            load_settings();
            ADD_FAILURE() << "no error for " << c.content;
        } catch (const ConfigurationError& error) {
            // Both sides are C strings here; wrapping one in std::string makes the check compare
            // the text and not the addresses.
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST_F(ConfigTest, TheStationsTextsAndTimeZoneAreKeptWhenGivenAndDefaultOtherwise) {
    // The keys column is what the file holds after a save. A default never shows up there: the
    // first case reads a name, a tagline and a zone, but writes none of them.
    const struct {
        std::string content;
        std::string name;
        std::string tagline;
        std::string zone;  // on a computer in London
        std::string keys;
    } cases[] = {
        {R"({"admin_sdl": "a.sdl"})", "Radio Zelmora", "Your Station Around the Clock", "Europe/London",
         "admin_sdl;theme;export_directory;"},
        {R"({"time_zone": "America/New_York", "station_name": "WXYZ 101.5", "station_tagline": "Hudson Valley",
             "admin_sdl": "a.sdl"})",
         "WXYZ 101.5", "Hudson Valley", "America/New_York",
         "time_zone;station_name;station_tagline;admin_sdl;theme;export_directory;"},
        // An empty tagline is one; an empty zone is the computer's.
        {R"({"station_tagline": "", "time_zone": ""})", "Radio Zelmora", "", "Europe/London",
         "station_tagline;time_zone;theme;export_directory;"},
        {R"({"time_zone": "Asia/Kolkata"})", "Radio Zelmora", "Your Station Around the Clock", "Asia/Kolkata",
         "time_zone;theme;export_directory;"},
    };
    for (const auto& c : cases) {
        dir.write("settings.json", c.content);
        const Settings settings = load_settings();
        EXPECT_EQ(settings.station_name_or_default(), c.name) << c.content;
        EXPECT_EQ(settings.station_tagline_or_default(), c.tagline) << c.content;
        // The argument is the computer's own zone and is used when the settings leave theirs
        // absent or empty; "America/New_York" from the file wins over it.
        EXPECT_EQ(settings.station_time_zone("Europe/London"), c.zone) << c.content;
        save_settings(settings);
        EXPECT_EQ(keys(load_settings()), c.keys) << c.content;
        EXPECT_EQ(load_settings(), settings) << c.content;
    }
    // A computer whose zone is not known: Sofia's.
    EXPECT_EQ(Settings().station_time_zone(std::nullopt), "Europe/Sofia");
    // An empty name from the computer is treated like an unknown zone, so it does not reach the
    // caller as an empty result.
    EXPECT_EQ(Settings().station_time_zone(""), "Europe/Sofia");
}

// The window's remembered geometry: read where the file has it, kept in its
// place by a save, never added.
TEST_F(ConfigTest, TheWindowGeometryIsKeptWhenGiven) {
    dir.write("settings.json", R"({"window_geometry": "1300x700+10+20", "admin_sdl": "a.sdl"})");
    Settings settings = load_settings();
    EXPECT_EQ(settings.window_geometry, "1300x700+10+20");
    save_settings(settings);
    // window_geometry stays first, ahead of admin_sdl, because that was its place in the file.
    EXPECT_EQ(keys(load_settings()), "window_geometry;admin_sdl;theme;export_directory;");
    dir.write("settings.json", R"({"admin_sdl": "a.sdl"})");
    // Assigning the new object replaces the old geometry too, so the check below sees what this
    // file gives and not a leftover.
    settings = load_settings();
    EXPECT_EQ(settings.window_geometry, std::nullopt);
    save_settings(settings);
    EXPECT_EQ(keys(load_settings()), "admin_sdl;theme;export_directory;");
}

// The page's language: read where the file has it, kept by a save, never
// added; "en" without it.
TEST_F(ConfigTest, ThePageLanguageIsKeptWhenGivenAndEnglishOtherwise) {
    // The last case gives "en" explicitly. Its result equals the default, but the key must still
    // be kept, so the writer cannot simply drop values that match the default.
    const struct {
        std::string content;
        std::string language;
        std::string keys;
    } cases[] = {
        {R"({"admin_sdl": "a.sdl"})", "en", "admin_sdl;theme;export_directory;"},
        {R"({"page_language": "bg", "admin_sdl": "a.sdl"})", "bg", "page_language;admin_sdl;theme;export_directory;"},
        {R"({"page_language": "en"})", "en", "page_language;theme;export_directory;"},
    };
    for (const auto& c : cases) {
        dir.write("settings.json", c.content);
        const Settings settings = load_settings();
        EXPECT_EQ(settings.page_language_or_default(), c.language) << c.content;
        save_settings(settings);
        EXPECT_EQ(keys(load_settings()), c.keys) << c.content;
        EXPECT_EQ(load_settings(), settings) << c.content;
    }
}

// The page's clock and heading: read where the file has them, kept by a
// save, never added; the 24-hour clock and no heading of its own without them.
TEST_F(ConfigTest, TheTimeFormatAndPageHeadingAreKeptWhenGivenAndNeverAdded) {
    // An empty page_heading shows that presence and effect are separate: the key survives the
    // save, while sets_page_heading() is false. Likewise an explicit "24h" is written back
    // although it is the default.
    const struct {
        std::string content;
        std::string time_format;
        bool heading;
        std::string keys;
    } cases[] = {
        {R"({"admin_sdl": "a.sdl"})", "24h", false, "admin_sdl;theme;export_directory;"},
        {R"({"time_format": "12h", "admin_sdl": "a.sdl"})", "12h", false, "time_format;admin_sdl;theme;export_directory;"},
        {R"({"time_format": "24h", "page_heading": ""})", "24h", false, "time_format;page_heading;theme;export_directory;"},
        {R"({"page_heading": "News and Talk"})", "24h", true, "page_heading;theme;export_directory;"},
    };
    for (const auto& c : cases) {
        dir.write("settings.json", c.content);
        const Settings settings = load_settings();
        EXPECT_EQ(settings.time_format_or_default(), c.time_format) << c.content;
        EXPECT_EQ(settings.sets_page_heading(), c.heading) << c.content;
        save_settings(settings);
        EXPECT_EQ(keys(load_settings()), c.keys) << c.content;
        EXPECT_EQ(load_settings(), settings) << c.content;
    }
}

// The code page of a scheduler file that is not UTF-8: kept where the file
// has it, never added.
TEST_F(ConfigTest, TheSchedulerFilesCodePageIsKeptWhenGiven) {
    dir.write("settings.json", R"({"admin_sdl_encoding": "windows-1251", "admin_sdl": "a.sdl"})");
    Settings settings = load_settings();
    EXPECT_EQ(settings.admin_sdl_encoding, "windows-1251");
    EXPECT_EQ(keys(settings), "admin_sdl_encoding;admin_sdl;theme;export_directory;");
    // The value is changed between loading and saving, which shows that the save writes the field
    // and not the text first read.
    settings.admin_sdl_encoding = "cp1252";
    save_settings(settings);
    EXPECT_EQ(load_settings().admin_sdl_encoding, "cp1252");
    // Clearing the field takes the key out of the output, although the loaded file had it.
    settings.admin_sdl_encoding.reset();
    EXPECT_EQ(keys(settings), "admin_sdl;theme;export_directory;");

    dir.write("settings.json", R"({"admin_sdl": "a.sdl", "admin_sdl_encoding": ""})");
    // An empty value and an absent key stay distinct, as "" and nullopt, so that a save can keep
    // the first and leave out the second.
    EXPECT_EQ(load_settings().admin_sdl_encoding, "");  // not chosen
    dir.write("settings.json", R"({"admin_sdl": "a.sdl"})");
    EXPECT_EQ(load_settings().admin_sdl_encoding, std::nullopt);
    save_settings(load_settings());
    EXPECT_EQ(keys(load_settings()), "admin_sdl;theme;export_directory;");
}

TEST_F(ConfigTest, NestingWithinTheLimitSurvivesLoadingAndSaving) {
    // With the enclosing object this makes 511 levels, close below the depth at which the loader
    // refuses a file.
    const std::string deep = nested_arrays(510);
    dir.write("settings.json", "{\"extra\": " + deep + "}");
    Settings settings = load_settings();  // appends two keys to the map
    // ordered_json keeps its members in a vector, so appending keys can move the deep value to new
    // storage; the dump shows it arrived whole. Without an indent argument dump() adds no spaces,
    // so its text equals the input.
    EXPECT_EQ(settings.document["extra"].dump(), deep);
    save_settings(settings);
    EXPECT_EQ(load_settings().document["extra"].dump(), deep);
}

#ifndef _WIN32  // a file size limit and $HOME are POSIX's; Windows: test_config_windows.cpp
TEST_F(ConfigTest, AFailedSaveLeavesThePreviousFileIntact) {
    const std::string previous = "{\n    \"admin_sdl\": \"keep me\"\n}";
    dir.write("settings.json", previous);
    Settings settings = load_settings();
    // Four times the limit of 1024 bytes set below, so the new content cannot be written in full.
    settings.admin_sdl = std::string(4096, 'x');
    {
        // The limit lasts until the end of this block and is lifted before the checks that follow.
        testing::ScopedFileSizeLimit limit(1024);
        EXPECT_THROW(save_settings(settings), FileError);
    }
    // The old content must still be there byte for byte, so a failed save may not have truncated
    // or partly overwritten the file.
    EXPECT_EQ(dir.read("settings.json"), previous);
    // Counts the directory's entries, where a default iterator marks the end. One entry means
    // settings.json alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "temporary file left";
}

TEST(DefaultExportDirectory, IsBelowTheHomeFoldersDocuments) {
    const char* old_home = std::getenv("HOME");
    // Copied before HOME is changed, because setenv may invalidate the pointer that getenv
    // returned.
    const std::string saved = old_home ? old_home : "";
    ::setenv("HOME", "/home/operator", 1);
    // EXPECT_EQ lets the test go on after a mismatch, so the line that restores HOME still runs.
    EXPECT_EQ(get_default_export_directory(), "/home/operator/Documents/Tallomar/Export");
    ::setenv("HOME", saved.c_str(), 1);
}
#endif

}  // namespace
}  // namespace tallomar

namespace tallomar {
namespace {

// The logo is an object with two members, unlike the plain texts around it, and goes through the
// same load, save and reload. Its place between admin_sdl and stream_url has to survive too.
TEST_F(ConfigTest, TheSitesAddressStreamAndLogoAreKeptWhenGivenAndNeverAdded) {
    dir.write("settings.json", R"({"site_url": "https://radio.example/guide/", "admin_sdl": "a",
        "logo": {"source": "/pictures/logo.png", "sha256": "ab"}, "stream_url": "https://stream.example/live"})");
    const Settings settings = load_settings();
    EXPECT_EQ(settings.site_url, "https://radio.example/guide/");
    EXPECT_EQ(settings.stream_url, "https://stream.example/live");
    // The two-letter sha256 loads without an error, so loading does not check the digest's length.
    EXPECT_EQ(settings.logo, (PictureChoice{"/pictures/logo.png", "ab"}));
    save_settings(settings);
    EXPECT_EQ(keys(load_settings()), "site_url;admin_sdl;logo;stream_url;theme;export_directory;");
    EXPECT_EQ(load_settings(), settings);
    dir.write("settings.json", R"({"admin_sdl": "a"})");
    const Settings none = load_settings();
    // Tests whether the values are present, not whether they are empty: with the keys absent from
    // the file, none of the three is set.
    EXPECT_FALSE(none.site_url || none.stream_url || none.logo);
    save_settings(none);
    EXPECT_EQ(keys(load_settings()), "admin_sdl;theme;export_directory;");
    // A logo given as plain text, a logo without its sha256 and an address given as a number are
    // each refused. Only the type of the error is checked here, not its wording.
    for (const char* bad : {R"({"logo": "logo.png"})", R"({"logo": {"source": "a"}})", R"({"site_url": 1})"}) {
        SCOPED_TRACE(bad);
        dir.write("settings.json", bad);
        EXPECT_THROW(load_settings(), ConfigurationError);
    }
}

}  // namespace
}  // namespace tallomar
