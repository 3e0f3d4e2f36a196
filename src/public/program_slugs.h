// The name a program's own files go under (programs/{slug}.ics,
// images/{slug}.png): made from its event id alone, so that renaming the
// show keeps its addresses.
#pragma once

#include <string>

namespace tallomar {

// An event id of lower-case ASCII letters, digits and "-" (at most 64, not
// starting with "-") is its own slug.  Any other id gives its letters and
// digits in lower case, runs of anything else as one "-" (at most 40
// characters), then "_" and the first 16 hex digits of the SHA-256 of the id:
// the two kinds never meet (only the second has a "_"), different ids
// give different slugs (but for a SHA-256 collision in 64 bits), and every
// slug is the same on every run and every system whatever the case rules of
// its file system.
std::string program_slug(const std::string& event_id);

}  // namespace tallomar
