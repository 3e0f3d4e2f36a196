// The application settings file, settings.json, and the default export folder.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tallomar {

// The settings map: string keys in file order, then the keys the loader adds.
using Settings = nlohmann::ordered_json;

// Resolved against the working directory.
inline constexpr const char* SETTINGS_FILE = "settings.json";

// Loads the settings map.  Without a file: admin_sdl "", theme "radio_zelmora",
// export_directory "" (nothing is written).  Otherwise the file's object, with
// theme and export_directory appended when absent.  Throws ConfigurationError
// naming the file for text that is not a JSON object or known keys that are
// not strings, and FileError when the file cannot be read.
Settings load_settings(const std::string& path = SETTINGS_FILE);

// Writes the whole map: 4-space indent, ASCII only, no line break after the
// last brace, platform line ends; the file is replaced atomically.  Throws
// FileError when the file cannot be written.
void save_settings(const Settings& settings, const std::string& path = SETTINGS_FILE);

// The string value of a key; "" when absent.
std::string setting_text(const Settings& settings, const char* key);

// Documents/Tallomar/Export below the user's Documents folder.  Only a path:
// nothing is created or tested.
std::string get_default_export_directory();

}  // namespace tallomar
