/*
 * Turns the JSON object of the settings file into a checked Settings value and back into text, and
 * works out the folders and defaults that depend on it. A load passes through
 * read_settings_document and load_settings to Settings::from_json, which checks the types, fills
 * the fields and runs the checks of the first unnamed namespace. A save goes the other way:
 * to_json lays the fields over the kept document, and settings_file_text turns the result into the
 * bytes to write. The document member carries unknown keys and the key order between the two, so
 * both directions must agree on every known key.
 */
#include "source/config.h"

#include <utility>
#include <vector>

#include "source/file_encoding.h"
#include "source/radiodns_forms.h"
#include "source/upload_target.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/json_reader.h"
#include "util/text.h"
#include "util/time_zones.h"

namespace tallomar {
namespace {

// Keys whose value must be a string. from_json tests them all before text_of and optional_text
// call get<std::string>(), which would otherwise throw the JSON library's own type error instead
// of a ConfigurationError. A new text setting belongs here as well as in from_json and to_json.
// upload_allow_plain_ftp, radiodns_bearers, stream_bitrate and logo are missing because they hold
// other types and are checked where they are read.
constexpr const char* kKnownKeys[] = {"admin_sdl",          "theme",           "export_directory", "admin_sdl_encoding",
                                      "station_name",       "station_tagline", "time_zone",        "page_language",
                                      "window_geometry",    "upload_url",      "upload_key_file",  "upload_known_hosts",
                                      "upload_ca_file",     "radiodns_fqdn",   "radiodns_service_id",
                                      "station_short_name", "station_medium_name", "stream_url",
                                      "stream_mime",        "site_url",        "time_format",      "page_heading"};

// A code page named in the settings must be one this build can read: a typing
// error shows at once, not first when a file needs the code page.
void check_code_page(const std::string& name) {
    if (name.empty()) return;
    // Each state that does not return must set this, since it is appended to the message below.
    const char* problem = nullptr;
    switch (code_page_state(name)) {
        case CodePageState::available: return;
        case CodePageState::not_available:
            problem = "is a code page that this build cannot read (save the scheduler file as UTF-8 instead)";
            break;
        case CodePageState::unknown: problem = "is not the name of a code page"; break;
    }
    // Dumped as JSON, the name comes out quoted, on one line and in ASCII only. The replace
    // handler matters: with the default one, dump throws on bytes that are not UTF-8, and the
    // error about the setting would be lost.
    const std::string quoted = nlohmann::json(name).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    throw ConfigurationError("the value of \"admin_sdl_encoding\", " + quoted + ", " + problem);
}

// A time zone that the page's clock and the calendar feed could not use would
// show every program hours off: refused at once.
void check_time_zone(const std::string& name) {
    // An empty name passes, as it stands for the computer's own zone.
    if (!name.empty() && !is_known_time_zone(name))
        throw ConfigurationError("time_zone: unknown time zone: " + one_line(name));
}

// The page's fixed texts exist in these languages only.
void check_page_language(const std::string& name) {
    // An empty name matches no entry and is refused; only an absent key selects the default. The
    // message below spells out the languages, so it has to change along with PAGE_LANGUAGES.
    for (const char* known : PAGE_LANGUAGES)
        if (name == known) return;
    throw ConfigurationError("page_language: unknown language: " + one_line(name) + " (en or bg)");
}

// Builds every message as key, quoted value, problem, for example: station_short_name: "Zelmora
// FM" is longer than 8 characters. Being noreturn, it can end a check without a return after it.
[[noreturn]] void refuse(const char* key, const std::string& value, const std::string& problem) {
    const std::string quoted = nlohmann::json(value).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    throw ConfigurationError(std::string(key) + ": " + quoted + " " + problem);
}

// A name the service's texts cut to `limit` characters would be cut
// silently: refused instead, as it was given for that limit.
void check_name_length(const char* key, const std::optional<std::string>& name, std::size_t limit) {
    // Sizes in bytes are enough here: a prefix of whole characters has the same size as the text
    // only if nothing was cut. "Zelmora FM" with limit 8 keeps 8 of its 10 bytes and is refused.
    if (name && first_characters(*name, limit).size() != name->size())
        refuse(key, *name, "is longer than " + std::to_string(limit) + " characters");
}

// Absent and empty differ: no key gives nothing, so a save writes no key, while an empty list
// gives an empty vector and is written back as an empty list.
std::optional<std::vector<std::string>> bearer_list(const nlohmann::ordered_json& document) {
    const auto it = document.find("radiodns_bearers");
    if (it == document.end()) return std::nullopt;
    // Returns the error instead of throwing it, so that both places below share one message and
    // keep a visible throw.
    const auto not_a_list = [] {
        return ConfigurationError("radiodns_bearers: the value is not a list of bearer addresses (texts)");
    };
    if (!it->is_array()) throw not_a_list();
    std::vector<std::string> bearers;
    for (const auto& item : *it) {
        if (!item.is_string()) throw not_a_list();
        bearers.push_back(item.get<std::string>());
        // Tested after the push, so back() is the text just read; the first bad address ends the
        // load.
        if (!is_bearer_uri(bearers.back()))
            refuse("radiodns_bearers", bearers.back(),
                   "is not a bearer address (dab:gcc.eid.sid.scids, fm:gcc.pi.frequency or http(s)://…)");
    }
    return bearers;
}

// The value must be a JSON integer: 128 is taken, while 128.0 and "128" are refused.
std::optional<int> bitrate_of(const nlohmann::ordered_json& document) {
    const auto it = document.find("stream_bitrate");
    if (it == document.end()) return std::nullopt;
    // The range is tested on 64 bits, before the value is narrowed to int. An unsigned number too
    // large for int64_t turns negative in get and so fails the lower bound.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 1 || it->get<std::int64_t>() > 100000)
        throw ConfigurationError("stream_bitrate: the value is not a whole number of kbit/s (1 to 100000)");
    return static_cast<int>(it->get<std::int64_t>());
}

// The keys that say where the programme information lives: both or none,
// each of its form; the stream's address and type of theirs.
void check_radiodns(const Settings& settings) {
    // A key that is present but empty counts as not set, so two empty keys pass. With a domain and
    // an empty identifier, the error names radiodns_service_id, the key that has to be filled in.
    const bool fqdn = settings.radiodns_fqdn && !settings.radiodns_fqdn->empty();
    const bool id = settings.radiodns_service_id && !settings.radiodns_service_id->empty();
    if (fqdn && !id) throw ConfigurationError("radiodns_service_id: not set, and radiodns_fqdn needs it");
    if (id && !fqdn) throw ConfigurationError("radiodns_fqdn: not set, and radiodns_service_id needs it");
    if (fqdn && !is_host_name(*settings.radiodns_fqdn))
        refuse("radiodns_fqdn", *settings.radiodns_fqdn, "is not a host name (such as radio.example.org)");
    if (id && !is_service_identifier(*settings.radiodns_service_id))
        refuse("radiodns_service_id", *settings.radiodns_service_id, "is not 1 to 16 characters a-z or 0-9");
    // From here on the values are checked whether or not the two RadioDNS keys are set.
    check_name_length("station_short_name", settings.station_short_name, 8);
    check_name_length("station_medium_name", settings.station_medium_name, 16);
    if (settings.stream_url && !settings.stream_url->empty() && !is_web_address(*settings.stream_url))
        refuse("stream_url", *settings.stream_url, "is not an http:// or https:// address");
    // Unlike the two addresses, an empty type is refused, since it holds no slash.
    if (settings.stream_mime && settings.stream_mime->find('/') == std::string::npos)
        refuse("stream_mime", *settings.stream_mime, "is not a MIME type (such as audio/mpeg)");
    if (settings.site_url && !settings.site_url->empty() && !is_web_address(*settings.site_url))
        refuse("site_url", *settings.site_url, "is not an http:// or https:// address");
}

// The page's times read in these clocks only.
void check_time_format(const std::string& name) {
    // As with the page language, an empty name is refused, and the message repeats the entries of
    // TIME_FORMATS.
    for (const char* known : TIME_FORMATS)
        if (name == known) return;
    throw ConfigurationError("time_format: unknown time format: " + one_line(name) + " (24h or 12h)");
}

// Relies on from_json having checked that the key, when present, holds a string. An empty text
// stays a value, distinct from an absent key.
std::optional<std::string> optional_text(const nlohmann::ordered_json& document, const char* key) {
    const auto it = document.find(key);
    return it != document.end() ? std::optional<std::string>(it->get<std::string>()) : std::nullopt;
}

// {"source": text, "sha256": text}, or nothing when absent.
std::optional<PictureChoice> picture_choice(const nlohmann::ordered_json& document, const char* key) {
    const auto it = document.find(key);
    if (it == document.end()) return std::nullopt;
    const auto text = [&](const char* name) {
        // A value that is not an object has no members to look up, so end() stands in. The test
        // below asks is_object() first, which keeps value from being dereferenced in that case.
        const auto value = it->is_object() ? it->find(name) : it->end();
        if (!it->is_object() || value == it->end() || !value->is_string())
            throw ConfigurationError(std::string("the value of \"") + key +
                                     "\" is not an object with the texts \"source\" and \"sha256\"");
        return value->get<std::string>();
    };
    // Only these two texts are kept; since to_json rebuilds the object from them, other members of
    // it are dropped. Their contents are not checked here.
    return PictureChoice{text("source"), text("sha256")};
}

// Like optional_text, for the keys that have a plain default: `fallback` is used only when the key
// is absent, not when its text is empty.
std::string text_of(const nlohmann::ordered_json& document, const char* key, const char* fallback) {
    const auto it = document.find(key);
    return it != document.end() ? it->get<std::string>() : std::string(fallback);
}

}  // namespace

nlohmann::ordered_json Settings::to_json() const {
    // Starting from a copy of the document keeps unknown keys and the order. Assigning to a key
    // that exists leaves it in its place, and a new one goes to the end: {"x": 1, "theme": "a"}
    // with theme "b" becomes {"x": 1, "theme": "b", "export_directory": ""}.
    nlohmann::ordered_json out = document.is_object() ? document : nlohmann::ordered_json::object();
    // A file without admin_sdl keeps going without it until one is chosen.
    if (out.contains("admin_sdl") || !admin_sdl.empty()) out["admin_sdl"] = admin_sdl;
    out["theme"] = theme;
    out["export_directory"] = export_directory;
    // An absent field must erase its key, or the value in the copied document would come back
    // after the field was cleared. A field holding "" is written as "".
    const auto optional_key = [&out](const char* key, const std::optional<std::string>& value) {
        if (value) out[key] = *value;
        else out.erase(key);
    };
    optional_key("admin_sdl_encoding", admin_sdl_encoding);
    optional_key("station_name", station_name);
    optional_key("station_tagline", station_tagline);
    optional_key("time_zone", time_zone);
    optional_key("upload_url", upload_url);
    optional_key("upload_key_file", upload_key_file);
    optional_key("upload_known_hosts", upload_known_hosts);
    optional_key("upload_ca_file", upload_ca_file);
    if (upload_allow_plain_ftp) out["upload_allow_plain_ftp"] = *upload_allow_plain_ftp;
    else out.erase("upload_allow_plain_ftp");
    optional_key("window_geometry", window_geometry);
    optional_key("page_language", page_language);
    optional_key("radiodns_fqdn", radiodns_fqdn);
    optional_key("radiodns_service_id", radiodns_service_id);
    if (radiodns_bearers) out["radiodns_bearers"] = *radiodns_bearers;
    else out.erase("radiodns_bearers");
    optional_key("station_short_name", station_short_name);
    optional_key("station_medium_name", station_medium_name);
    optional_key("stream_url", stream_url);
    optional_key("stream_mime", stream_mime);
    if (stream_bitrate) out["stream_bitrate"] = *stream_bitrate;
    else out.erase("stream_bitrate");
    optional_key("site_url", site_url);
    // Two pairs that each begin with a string make the JSON library build an object here, not an
    // array.
    if (logo) out["logo"] = nlohmann::ordered_json{{"source", logo->source}, {"sha256", logo->sha256}};
    else out.erase("logo");
    optional_key("time_format", time_format);
    optional_key("page_heading", page_heading);
    return out;
}

std::optional<nlohmann::ordered_json> read_settings_document(const std::string& path) {
    // Only a missing file gives nothing. A file that exists but does not parse is an error, so it
    // is never mistaken for a first start.
    if (!path_exists(path)) return std::nullopt;
    const std::string bytes = read_file(path);
    try {
        return parse_json<nlohmann::ordered_json>(skip_utf8_bom(bytes));
    } catch (const InvalidJsonText& error) {
        throw ConfigurationError(invalid_json_message(path, error));
    }
}

namespace {

// `text` cut after MAX_STATION_TEXT_CHARACTERS characters, without the white
// space the cut leaves at its end; shorter text as it is.
std::string station_text(const std::string& text) {
    const std::string_view kept = first_characters(text, MAX_STATION_TEXT_CHARACTERS);
    // Only a text that was really cut is trimmed; a shorter one keeps the spaces it was given.
    return std::string(kept.size() < text.size() ? trim_view(kept) : kept);
}

}  // namespace

std::string Settings::station_name_or_default() const {
    return station_text(station_name.value_or(DEFAULT_STATION_NAME));
}

std::string Settings::station_tagline_or_default() const {
    return station_text(station_tagline.value_or(DEFAULT_STATION_TAGLINE));
}

std::string Settings::page_heading_or_none() const { return station_text(page_heading.value_or("")); }

std::optional<std::string> station_text_warning(const Settings& settings, const std::string& path) {
    std::vector<std::string> cut;
    // Uses the same limit and the same cutting function as station_text, so the warning names
    // exactly the texts that get shortened.
    for (const auto& [key, value] : {std::pair{"station_name", &settings.station_name},
                                     std::pair{"station_tagline", &settings.station_tagline},
                                     std::pair{"page_heading", &settings.page_heading}})
        if (*value && first_characters(**value, MAX_STATION_TEXT_CHARACTERS).size() < (*value)->size())
            cut.push_back(key);
    if (cut.empty()) return std::nullopt;
    std::string keys = cut.front();
    // The last key is joined with "and", the ones before it with commas: three keys give
    // "station_name, station_tagline and page_heading", two give "station_name and
    // station_tagline".
    for (std::size_t i = 1; i < cut.size(); ++i) keys += (i + 1 == cut.size() ? " and " : ", ") + cut[i];
    return "Warning: " + path + ": " + keys + " cut to " + std::to_string(MAX_STATION_TEXT_CHARACTERS) + " characters";
}

Settings load_settings(const std::string& path) {
    // Stays outside the try below because its errors already name the file; caught there, they
    // would carry the path twice.
    std::optional<nlohmann::ordered_json> document = read_settings_document(path);
    if (!document) {
        Settings settings;
        // Seeds the keys of a first file in this order. The empty admin_sdl has to be put in here,
        // because to_json writes an empty one only when the document already has the key.
        settings.document["admin_sdl"] = "";
        settings.document["theme"] = DEFAULT_THEME_ID;
        settings.document["export_directory"] = "";
        return settings;
    }
    try {
        return Settings::from_json(std::move(*document));
    } catch (const ConfigurationError& error) {
        throw ConfigurationError(path + ": " + error.what());
    }
}

Settings Settings::from_json(nlohmann::ordered_json document) {
    if (!document.is_object()) throw ConfigurationError("the top level is not a JSON object");
    // contains() comes first because operator[] on this object would insert a missing key.
    for (const char* key : kKnownKeys) {
        if (document.contains(key) && !document[key].is_string())
            throw ConfigurationError(std::string("the value of \"") + key + "\" is not a string");
    }
    Settings settings;
    settings.admin_sdl = text_of(document, "admin_sdl", "");
    settings.theme = text_of(document, "theme", DEFAULT_THEME_ID);
    settings.export_directory = text_of(document, "export_directory", "");
    settings.admin_sdl_encoding = optional_text(document, "admin_sdl_encoding");
    if (settings.admin_sdl_encoding) check_code_page(*settings.admin_sdl_encoding);
    settings.station_name = optional_text(document, "station_name");
    settings.station_tagline = optional_text(document, "station_tagline");
    settings.time_zone = optional_text(document, "time_zone");
    if (settings.time_zone) check_time_zone(*settings.time_zone);
    settings.upload_url = optional_text(document, "upload_url");
    // Called only for its check; the parsed address is discarded. It needs upload_url to be set
    // already, as sets_upload() looks at the field.
    if (settings.sets_upload()) parse_upload_url(*settings.upload_url);
    settings.upload_key_file = optional_text(document, "upload_key_file");
    settings.upload_known_hosts = optional_text(document, "upload_known_hosts");
    settings.upload_ca_file = optional_text(document, "upload_ca_file");
    if (const auto plain = document.find("upload_allow_plain_ftp"); plain != document.end()) {
        if (!plain->is_boolean())
            throw ConfigurationError("the value of \"upload_allow_plain_ftp\" is not true or false");
        settings.upload_allow_plain_ftp = plain->get<bool>();
    }
    settings.window_geometry = optional_text(document, "window_geometry");
    settings.page_language = optional_text(document, "page_language");
    if (settings.page_language) check_page_language(*settings.page_language);
    settings.radiodns_fqdn = optional_text(document, "radiodns_fqdn");
    settings.radiodns_service_id = optional_text(document, "radiodns_service_id");
    settings.radiodns_bearers = bearer_list(document);
    settings.station_short_name = optional_text(document, "station_short_name");
    settings.station_medium_name = optional_text(document, "station_medium_name");
    settings.stream_url = optional_text(document, "stream_url");
    settings.stream_mime = optional_text(document, "stream_mime");
    settings.stream_bitrate = bitrate_of(document);
    settings.site_url = optional_text(document, "site_url");
    settings.logo = picture_choice(document, "logo");
    // Has to follow the reading of all the RadioDNS, stream and site fields, since it looks at the
    // fields and not at the document.
    check_radiodns(settings);
    settings.time_format = optional_text(document, "time_format");
    if (settings.time_format) check_time_format(*settings.time_format);
    settings.page_heading = optional_text(document, "page_heading");
    // The document is moved only after the last key has been read from it. to_json then builds on
    // it, so the stored object already has theme and export_directory, even when the file lacked
    // them.
    settings.document = std::move(document);
    settings.document = settings.to_json();
    return settings;
}

std::string Settings::station_time_zone(const std::optional<std::string>& host) const {
    if (sets_time_zone()) return *time_zone;
    return host && !host->empty() ? *host : FALLBACK_TIME_ZONE;
}

std::string Settings::scheduler_file() const { return expand_user(admin_sdl); }

std::string settings_file_text(const nlohmann::ordered_json& document) {
    // 4-space indent; letters as UTF-8, control characters as \u escapes.
    // The library escapes those below U+0020; DEL, the C1 controls and the
    // line and paragraph separators (U+2028, U+2029) are escaped here.  Such
    // bytes stand only inside strings, where the escape reads back the same.
    const std::string text = document.dump(4, ' ', false);
    std::string out;
    out.reserve(text.size());
    // Writes four hex digits, highest first: the shifts 12, 8, 4 and 0 turn 0x2028 into 2, 0, 2,
    // 8.
    const auto escape = [&out](unsigned code_point) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code_point >> shift) & 0xF];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // 0 at the end of the text matches none of the second bytes tested below, so a last byte
        // needs no case of its own.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (byte == 0x7F) {
            escape(0x7F);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            escape(next);
            ++i;
        } else if (byte == 0xE2 && next == 0x80 && i + 2 < text.size() &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            // U+2028 and U+2029 are the bytes E2 80 A8 and E2 80 A9; the loop's own step covers
            // the third byte.
            escape(text[i + 2] == '\xA8' ? 0x2028 : 0x2029);
            i += 2;
        } else {
            out += text[i];
        }
    }
    // Line breaks inside strings are already escapes at this point, so changing the line ends
    // touches only the layout and never a value.
    return platform_line_ends(out);
}

void save_settings(const Settings& settings, const std::string& path) {
    // Uses to_json() and not the document member, which does not hold changes made to the fields
    // since the load.
    write_file_atomic(path, settings_file_text(settings.to_json()));
}

std::string get_default_export_directory() {
    // value_or evaluates its argument first, so home_directory() is called even when the system
    // reports a Documents folder.
    const std::filesystem::path documents = documents_folder().value_or(home_directory() / "Documents");
    return path_text(documents / "Tallomar" / "Export");
}

std::string scheduler_file_folder(const std::string& configured) {
    std::error_code error;
    // A JSON string may hold a NUL, which no file path can contain; such a value is passed over
    // like an empty one.
    if (!configured.empty() && configured.find('\0') == std::string::npos) {
        // A relative path is resolved against the working directory, so a bare "Admin.sdl" gives
        // that directory. The error_code forms keep a bad path from throwing, and any failure
        // falls through to the next choice.
        const std::filesystem::path folder = std::filesystem::absolute(to_path(configured), error).parent_path();
        if (!error && std::filesystem::is_directory(folder, error)) return path_text(folder);
    }
    const std::optional<std::filesystem::path> radioboss = radioboss_data_folder();
    if (radioboss && std::filesystem::is_directory(*radioboss, error)) return path_text(*radioboss);
    return path_text(home_directory());
}

std::string export_folder(const Settings& settings, const std::optional<std::string>& chosen) {
    // An empty choice counts as none. "~" is expanded last, so it works in the chosen folder as
    // well as in the setting.
    std::string folder = chosen && !chosen->empty() ? *chosen : settings.export_directory;
    if (folder.empty()) folder = get_default_export_directory();
    return expand_user(folder);
}

}  // namespace tallomar
