// Reads the RadioBOSS scheduler file into its sections of key=value lines.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "source/file_encoding.h"
#include "source/models.h"

namespace tallomar {

// Called for each key line of a section while the file is read: the section's
// place in the file, the key and the value (a key that comes again in a
// section comes again here, with its later value).
using KeyLineVisitor = std::function<void(std::size_t section, std::string_view key, std::string_view value)>;

// The sections of the file, in file order, read in one pass; its text decoded
// as scheduler_file_text says, with `reading`.  Throws FileNotFoundError (the
// message is the file name) when nothing exists at the path, FileError when
// it cannot be read, SchedulerFileError when it is not text.
std::vector<Section> load_events(const std::string& filename, const KeyLineVisitor& visit = {},
                                 const SchedulerFileReading& reading = {});

// The reading rules applied to the file's bytes.  A line is read without the
// invisible characters that may stand before its text: NUL bytes, byte-order
// marks (U+FEFF) and the zero-width characters U+200B, U+200C, U+200D, U+2060,
// so that none of them hides an event header.
std::vector<Section> parse_sections(std::string bytes, const KeyLineVisitor& visit = {});

// Calls visit(key, value) for each key line of well-formed UTF-8 text that
// holds no event header, such as the lines of one section.
void read_key_lines(std::string_view lines, const std::function<void(std::string_view, std::string_view)>& visit);

}  // namespace tallomar
