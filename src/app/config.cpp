/*
 * Turns settings.json into an ordered JSON map and back, and works out the default export folder.
 * Loading either builds defaults or parses the file and checks its known keys, so a returned map
 * holds strings under those of them it has. Saving writes out whatever map it is given, keys
 * unknown here included.
 */
#include "app/config.h"

#include "util/errors.h"
#include "util/file_io.h"
#include "util/json_reader.h"
#include "util/text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tallomar {
namespace {

constexpr const char* kDefaultTheme = "radio_zelmora";

#ifdef _WIN32
// The user's Documents folder from the shell, or nothing.
std::optional<std::filesystem::path> shell_documents_folder() {
    using GetFolderPath = long(__stdcall*)(void*, int, void*, unsigned long, wchar_t*);
    // The shell function is looked up at run time; if the library or the function is missing, the
    // caller keeps the Documents folder below the home directory.
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell) return std::nullopt;
    auto get_folder_path = reinterpret_cast<GetFolderPath>(GetProcAddress(shell, "SHGetFolderPathW"));
    std::optional<std::filesystem::path> folder;
    if (get_folder_path) {
        constexpr int kPersonal = 5;  // the user's Documents folder
        wchar_t buffer[260] = {};
        // A result of 0 is success. The path is copied out of the buffer here, before the library
        // is released.
        if (get_folder_path(nullptr, kPersonal, nullptr, 0, buffer) == 0 && buffer[0] != L'\0') folder = buffer;
    }
    FreeLibrary(shell);
    return folder;
}
#endif

}  // namespace

Settings load_settings(const std::string& path) {
    if (!path_exists(path)) {
        Settings defaults = Settings::object();
        defaults["admin_sdl"] = "";
        defaults["theme"] = kDefaultTheme;
        defaults["export_directory"] = "";
        return defaults;
    }
    const std::string bytes = read_file(path);
    Settings settings;
    try {
        settings = parse_json<Settings>(skip_utf8_bom(bytes));
    } catch (const InvalidJsonText& error) {
        throw ConfigurationError(invalid_json_message(path, error));
    }
    if (!settings.is_object()) throw ConfigurationError(path + ": the top level is not a JSON object");
    // The contains test comes first because operator[] on a map that is not const would insert a
    // null for a missing key.
    for (const char* key : {"admin_sdl", "theme", "export_directory"}) {
        if (settings.contains(key) && !settings[key].is_string())
            throw ConfigurationError(path + ": the value of \"" + key + "\" is not a string");
    }
    // A missing admin_sdl is not added; setting_text gives "" for it, as for a value that is no
    // string.
    if (!settings.contains("theme")) settings["theme"] = kDefaultTheme;
    if (!settings.contains("export_directory")) settings["export_directory"] = "";
    return settings;
}

void save_settings(const Settings& settings, const std::string& path) {
    // 4-space indent, every character outside printable ASCII as a \u escape.
    write_file_atomic(path, platform_line_ends(settings.dump(4, ' ', true)));
}

std::string setting_text(const Settings& settings, const char* key) {
    const auto it = settings.find(key);
    return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string get_default_export_directory() {
    std::filesystem::path documents = home_directory() / "Documents";
#ifdef _WIN32
    if (auto shell_folder = shell_documents_folder()) documents = *shell_folder;
#endif
    return path_text(documents / "Tallomar" / "Export");
}

}  // namespace tallomar
