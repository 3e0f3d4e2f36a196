// The stand-alone website command, shared by its Linux and Windows entry points.
#pragma once

#include <string>
#include <vector>

namespace tallomar {

// Generates the page with the options of `arguments` (without the program's
// name: --no-open, --output DIR, --week current|next, --help, --version) and
// prints "Generated: {path}"; on failure "Kind: message" on the error stream.
// Returns the exit status.
int website_main(const std::vector<std::string>& arguments = {});

}  // namespace tallomar
