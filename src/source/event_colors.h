// The colours of a scheduler event (its back_color and font_color): RadioBOSS
// keeps each as the decimal text of a Windows COLORREF, 0x00BBGGRR (red in
// the lowest byte, then green, then blue; the top byte ignored).
#pragma once

#include <string>
#include <string_view>

namespace tallomar {

// A scheduler colour as "#RRGGBB" (upper-case digits), from the low 24 bits
// of the number (surrounding white space and a leading "+" allowed, "-0"
// too); `fallback` for text that is not a whole number, and for negative
// numbers.
std::string radioboss_color_to_hex(std::string_view value, std::string_view fallback = "#EEEEEE");

}  // namespace tallomar
