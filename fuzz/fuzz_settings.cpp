// The settings reader on arbitrary file content: it either refuses the file
// with one of its own errors or gives a map that saves and reads back equal.
#include <cstddef>
#include <cstdint>

#include "source/config.h"
#include "fuzz_support.h"
#include "util/errors.h"

using namespace tallomar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::scratch_file("settings.json");
    static const std::string saved = fuzz::scratch_file("saved-settings.json");
    fuzz::write_bytes(path, data, size);
    Settings settings;
    try {
        settings = load_settings(path);
    } catch (const ConfigurationError&) {
        return 0;
    }
    const nlohmann::ordered_json written = settings.to_json();
    fuzz::check(written.contains("theme") && written.contains("export_directory"),
                "the loaded settings lack a key the loader adds");
    save_settings(settings, saved);
    fuzz::check(load_settings(saved) == settings, "the saved settings read back different");
    return 0;
}
