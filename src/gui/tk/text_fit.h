// Texts shortened to a width, so that no text, however long, makes a widget
// or a canvas larger than the window system allows (X11: 32,767 pixels):
// what is shown ends in "…", the whole text stays where it came from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "gui/tk/interpreter.h"
#include "gui/tk/obj.h"

namespace tallomar::tk {

inline constexpr const char* ELLIPSIS = "\u2026";

// `text` when it is at most `max_pixels` wide in `font`; else its longest
// beginning (whole characters) that is, with "…" after it, that wide.
// Linear in the text's length: at most `max_pixels` characters are ever
// measured (no visible character is narrower than a pixel), in
// O(log max_pixels) measurements.
std::string fit_text(Interpreter& interp, const Obj& font, std::string_view text, int max_pixels);

// `text` with at most `max_lines` lines, each cut to `max_line_characters`
// characters: a cut line ends in "…", and so does the last line kept when
// lines were left out.  No measuring; linear in the text's length.
std::string first_lines(std::string_view text, std::size_t max_lines, std::size_t max_line_characters);

}  // namespace tallomar::tk
