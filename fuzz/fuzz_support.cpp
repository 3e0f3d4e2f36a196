#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace tallomar::fuzz {
namespace {

namespace fs = std::filesystem;

// A new folder of this process's own: a name not taken before, created (and
// so claimed) at once; in memory where the system offers a place there.
fs::path new_scratch_folder() {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = base / ("tallomar-fuzz-" + std::to_string(random() % 1000000000000ULL));
        if (fs::create_directory(folder, error)) return folder;
    }
    broken("cannot create a scratch folder in " + base.string());
}

fs::path& scratch_folder() {
    static fs::path folder;
    return folder;
}

void remove_scratch_folder() {
    std::error_code error;
    fs::remove_all(scratch_folder(), error);
}

}  // namespace

std::string scratch_file(const std::string& name) {
    fs::path& folder = scratch_folder();
    if (folder.empty()) {
        folder = new_scratch_folder();
        // At a normal exit: the end of the replay, or libFuzzer's at its
        // time limit.  A broken invariant aborts and leaves the files.
        std::atexit(remove_scratch_folder);
    }
    return (folder / name).string();
}

void write_bytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Also catches a failed open, which leaves the stream in a failed state.
    if (!out) broken("cannot write " + path);
}

void broken(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

}  // namespace tallomar::fuzz
