// Turns the scheduler file's sections into Event records.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "source/config.h"
#include "source/file_encoding.h"
#include "source/models.h"

namespace tallomar {

// True exactly when the trimmed value is "1".
bool to_bool(std::string_view value);

// The trimmed value as a whole decimal number (optional sign, ASCII digits);
// `default_value` for anything else.
std::int64_t to_int(std::string_view value, std::int64_t default_value = 0);

class Database {
public:
    // Reads the scheduler file at `path` (the setting admin_sdl), a file that
    // is not UTF-8 as `reading` says.
    explicit Database(std::string path, SchedulerFileReading reading = {});
    // Reads the file the settings name (admin_sdl) in the code page they name
    // (admin_sdl_encoding); the line about a file that is not UTF-8 goes to
    // `warnings`, and `code_page_used`, when given, is set at each read as
    // SchedulerFileReading says.
    Database(const Settings& settings, std::ostream& warnings, std::string* code_page_used = nullptr);

    // One event per section, in file order; reads the file anew at every call.
    // Throws ConfigurationError "No Admin.sdl path configured." for an empty
    // path, FileNotFoundError with the path, FileError, SchedulerFileError for
    // a file that is not text, and NoEventsError "{path}: the file holds no
    // events" for a file without a single event section (an empty file, or
    // one caught half-written).  A file whose events are all disabled is read
    // as usual.
    EventList load_events() const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    SchedulerFileReading reading_;
};

}  // namespace tallomar
