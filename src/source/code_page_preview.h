// What a scheduler file that is not UTF-8 reads like in each code page the
// operator may choose: the first names of its events, so that the right code
// page is the one whose names read as words.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tallomar {

// The names (TaskName) of the first `count` events of the file's `bytes`
// read in `code_page`, in file order; only the file's first 64 KiB are read.
// Throws SchedulerFileError naming `path` when the code page cannot be read here.
std::vector<std::string> first_event_names(const std::string& path, const std::string& bytes,
                                           const std::string& code_page, std::size_t count = 3);

}  // namespace tallomar
