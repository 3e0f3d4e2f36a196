// Shared pieces of the fuzz targets: a scratch folder for the files the
// readers take, and a loud end when an invariant does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "util/date_time.h"

namespace tallomar::fuzz {

// Path of a file in this process's own scratch folder: created at the first
// call, removed with its files when the process exits normally.
std::string scratch_file(const std::string& name);

// Replaces the file's content with the fuzzer's bytes.
void write_bytes(const std::string& path, const std::uint8_t* data, std::size_t size);

// Prints what broke and aborts, so libFuzzer keeps the input.
[[noreturn]] void broken(const std::string& what);

inline void check(bool holds, const std::string& what) {
    if (!holds) broken(what);
}

// "Now" for every run: Wednesday 8 January 2025, noon.
inline DateTime fixed_now() { return DateTime::of(2025, 1, 8, 12, 0, 0); }

}  // namespace tallomar::fuzz
