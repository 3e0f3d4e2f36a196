/*
 * Gives the fuzz targets their files on disk and ends the process when a check or a file operation
 * fails.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tallomar::fuzz {

std::string scratch_file(const std::string& name) {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = (base / "tallomar-fuzz-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so the pattern must be a writable string
        // and holds the real folder name afterwards.
        if (!::mkdtemp(pattern.data())) broken("cannot create a scratch folder in " + base.string());
        return std::filesystem::path(pattern);
    }();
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
