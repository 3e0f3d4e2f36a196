// The application settings file, settings.json, and the default export folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "source/picture_choice.h"

namespace tallomar {

// The theme of a first start.
inline constexpr const char* DEFAULT_THEME_ID = "radio_zelmora";
// The station's texts while the settings name none.
inline constexpr const char* DEFAULT_STATION_NAME = "Radio Zelmora";
inline constexpr const char* DEFAULT_STATION_TAGLINE = "Your Station Around the Clock";
// The most characters of the station's name and of its tagline that are
// published (as of a program's public name); the rest is cut.
inline constexpr std::size_t MAX_STATION_TEXT_CHARACTERS = 200;
// The languages of the public page's fixed texts, the default first.
inline constexpr const char* PAGE_LANGUAGES[] = {"en", "bg"};
// The clocks the public page can read its times in, the default first.
inline constexpr const char* TIME_FORMATS[] = {"24h", "12h"};

// The settings the programs use, and every other key of the file kept as it
// was: a save writes the file's keys in their order with the known ones set
// from the fields, then the known keys the file did not have.
struct Settings {
    // The scheduler file's path as written ("~/Radio/Admin.sdl" is below the
    // home folder; scheduler_file() gives the path to read); "" until chosen.
    std::string admin_sdl;
    std::string theme = DEFAULT_THEME_ID;
    // The folder the page is published into; "" for the default export folder.
    std::string export_directory;
    // The code page of a scheduler file that is not UTF-8 ("windows-1251");
    // absent or "" for the system's or the default one.  Never added by a load
    // or a save.
    std::optional<std::string> admin_sdl_encoding;
    // The station as the published page, its feeds and the preview name it;
    // absent for the defaults above (a value given is used as it is, also an
    // empty tagline).  Never added by a load or a save.
    std::optional<std::string> station_name;
    std::optional<std::string> station_tagline;
    // The IANA name of the station's time zone; absent or "" for the
    // computer's own.  Never added by a load or a save.
    std::optional<std::string> time_zone;
    // Where a publication is uploaded (an address parse_upload_url takes);
    // absent or "" for nowhere.  Plain FTP only with upload_allow_plain_ftp
    // true.  The private key (SFTP; an agent's keys when none), the
    // known_hosts file (the user's own when none) and a CA file for FTPS
    // (the system's certificates when none).  Never added by a load or a save.
    std::optional<std::string> upload_url;
    std::optional<bool> upload_allow_plain_ftp;
    std::optional<std::string> upload_key_file;
    std::optional<std::string> upload_known_hosts;
    std::optional<std::string> upload_ca_file;
    // The main window's size and place as it was last closed ("1366x720+0+0");
    // absent until the window is first closed.  Used only where it fits the
    // screen.
    std::optional<std::string> window_geometry;
    // The language of the page's fixed texts: one of PAGE_LANGUAGES; absent
    // for "en".  Never added by a load or a save.
    std::optional<std::string> page_language;
    // The station's RadioDNS programme information (radiodns/ in the export
    // folder): written when both the authoritative domain (a host name) and
    // the service identifier (1-16 of a-z0-9) are set; one without the other
    // is an error.  The service's shorter names (8 and 16 characters at most;
    // station_name cut otherwise), the stream's MIME type and its bit rate in
    // kbit/s (a JSON number) and the DAB / FM bearers (a JSON list of bearer
    // addresses).  Never added by a load or a save.
    std::optional<std::string> radiodns_fqdn;
    std::optional<std::string> radiodns_service_id;
    std::optional<std::vector<std::string>> radiodns_bearers;
    std::optional<std::string> station_short_name;
    std::optional<std::string> station_medium_name;
    std::optional<std::string> stream_mime;
    std::optional<int> stream_bitrate;
    // The address the export folder is published at ("https://radio.example.org/",
    // for the page's and the feeds' absolute links; absent or "" for relative
    // ones), the station's live stream (the page's "Listen live" and the
    // RadioDNS bearer) and its logo ({"source", "sha256"}).  An address that
    // is not http(s) is refused by a load; one set in memory is not used by a
    // publication (it says so).  Absent for none; never added by a load or a
    // save.
    std::optional<std::string> site_url;
    std::optional<std::string> stream_url;
    std::optional<PictureChoice> logo;
    // The clock of the page's times: one of TIME_FORMATS; absent for "24h".
    // Never added by a load or a save.
    std::optional<std::string> time_format;
    // The page's heading in place of its language's "Weekly Music Program"
    // (a news or talk station); absent or "" for that.  Never added by a load
    // or a save.
    std::optional<std::string> page_heading;

    // The whole object as read, known keys included.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();

    // The settings of a JSON object whose known keys are strings (absent ones
    // take their defaults), whose admin_sdl_encoding, when not empty, names a
    // code page that can be read, whose time_zone, when not empty, is a
    // zone ICU knows, whose page_language is one of PAGE_LANGUAGES, whose
    // time_format is one of TIME_FORMATS and whose RadioDNS keys have their
    // forms (above); throws ConfigurationError naming the key otherwise.
    static Settings from_json(nlohmann::ordered_json document);
    // The object a save writes.
    nlohmann::ordered_json to_json() const;
    bool operator==(const Settings& other) const { return to_json() == other.to_json(); }

    // The station's name and tagline: the settings' or the defaults, cut
    // after MAX_STATION_TEXT_CHARACTERS (station_text_warning says so).
    std::string station_name_or_default() const;
    std::string station_tagline_or_default() const;
    // The station's time zone: time_zone when set, else the computer's zone
    // `host`, else FALLBACK_TIME_ZONE.
    std::string station_time_zone(const std::optional<std::string>& host) const;
    // Whether time_zone names a zone of its own rather than the computer's.
    bool sets_time_zone() const { return time_zone && !time_zone->empty(); }
    // Whether upload_url names a place to upload to.
    bool sets_upload() const { return upload_url && !upload_url->empty(); }
    std::string page_language_or_default() const { return page_language.value_or(PAGE_LANGUAGES[0]); }
    // Whether the RadioDNS files are written (both keys set, not empty).
    bool sets_radiodns() const {
        return radiodns_fqdn && !radiodns_fqdn->empty() && radiodns_service_id && !radiodns_service_id->empty();
    }
    std::string time_format_or_default() const { return time_format.value_or(TIME_FORMATS[0]); }
    // Whether page_heading names a heading of its own, and that heading ("" for
    // none), cut as the station's texts are.
    bool sets_page_heading() const { return page_heading && !page_heading->empty(); }
    std::string page_heading_or_none() const;
    // The scheduler file to read: admin_sdl with a leading "~" (alone or
    // before a separator) standing for the home folder.
    std::string scheduler_file() const;
};

// Resolved against the working directory.
inline constexpr const char* SETTINGS_FILE = "settings.json";

// The object the settings file holds, or nothing when there is no file.  Throws
// ConfigurationError naming the file for text that is not JSON, and FileError
// when the file cannot be read.  The object is not checked further.
std::optional<nlohmann::ordered_json> read_settings_document(const std::string& path = SETTINGS_FILE);

// The one warning line for a station name, tagline or page heading longer than
// MAX_STATION_TEXT_CHARACTERS, naming the settings file `path`; nothing when
// none is.
std::optional<std::string> station_text_warning(const Settings& settings, const std::string& path = SETTINGS_FILE);

// Loads the settings.  Without a file: admin_sdl "", theme "radio_zelmora",
// export_directory "" (nothing is written).  Otherwise the file's object, with
// theme and export_directory appended when absent.  Throws ConfigurationError
// naming the file for text that is not a JSON object, known keys that are
// not strings or a code page that cannot be read, and FileError when the file
// cannot be read.
Settings load_settings(const std::string& path = SETTINGS_FILE);

// The text of a settings file holding `document`: UTF-8, 4-space indent, the
// keys in their order, letters as they are and control characters (C0, DEL,
// C1, U+2028, U+2029) as \u escapes, no line break after the last brace,
// platform line ends.  A file written with \u escapes for letters reads the same.
std::string settings_file_text(const nlohmann::ordered_json& document);

// Writes the whole object as settings_file_text lays it out; the file is
// replaced atomically.  Throws FileError when the file cannot be written.
// The programs save their changes through SettingsStore, which writes only
// the keys a change touched; this writes a whole file (a first file, tests).
void save_settings(const Settings& settings, const std::string& path = SETTINGS_FILE);

// Documents/Tallomar/Export below the user's Documents folder.  Only a path:
// nothing is created or tested.
std::string get_default_export_directory();

// The folder a publication goes into: `chosen` when given and not empty, else
// the setting export_directory, else the default export folder; a leading "~"
// expanded, separators as written.
std::string export_folder(const Settings& settings, const std::optional<std::string>& chosen = {});

// The user's Documents folder as the system reports it, or nothing (then the
// default export folder is below the home folder's "Documents").
std::optional<std::filesystem::path> documents_folder();

// Where RadioBOSS keeps its data (and its Scheduler folder with Admin.sdl):
// "djsoft.net" in the user's roaming application data on Windows; nothing
// elsewhere.  Only a path: nothing is tested.
std::optional<std::filesystem::path> radioboss_data_folder();

// The folder the scheduler file's chooser starts in: the folder of the
// configured file when it exists, else RadioBOSS's data folder when it
// exists, else the home folder.
std::string scheduler_file_folder(const std::string& configured);

}  // namespace tallomar
