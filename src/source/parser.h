// Reads the RadioBOSS scheduler file into raw sections of key=value lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "source/models.h"

namespace tallomar {

using Section = OrderedStringMap;

// The sections of the file, in file order.  Throws FileNotFoundError (the
// message is the file name) when nothing exists at the path, FileError when
// it cannot be read.
std::vector<Section> load_events(const std::string& filename);

// The reading rules applied to the file's bytes.
std::vector<Section> parse_sections(std::string_view bytes);

}  // namespace tallomar
