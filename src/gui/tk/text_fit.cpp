/*
 * Shortens text either by pixel width, with a binary search that has Tk measure each candidate, or
 * by line and character counts without asking Tk anything.
 */
#include "gui/tk/text_fit.h"

#include <algorithm>
#include <vector>

#include "util/text.h"

namespace tallomar::tk {

std::string fit_text(Interpreter& interp, const Obj& font, std::string_view text, int max_pixels) {
    const auto fits = [&](std::string_view shown) {
        return interp.call({"font", "measure", font, shown}).to_int() <= max_pixels;
    };
    // A negative width cast to size_t would become huge, so it counts as 0; the result for a
    // non-empty text is then the ellipsis alone.
    const std::string_view head = first_characters(text, max_pixels > 0 ? static_cast<std::size_t>(max_pixels) : 0);
    if (head.size() == text.size() && fits(text)) return std::string(text);
    // Where each character of the head begins; keep the most characters
    // that fit with the ellipsis after them (none at the least).
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < head.size(); ++i)
        if ((static_cast<unsigned char>(head[i]) & 0xC0) != 0x80) starts.push_back(i);
    // With the end added, starts[n] is the byte length of the first n characters, up to the whole
    // head.
    starts.push_back(head.size());
    std::size_t low = 0;
    std::size_t high = starts.size() - 1;
    while (low < high) {
        // Rounding up guarantees progress: with low 3 and high 4, rounding down would pick 3 again
        // and never end.
        const std::size_t middle = (low + high + 1) / 2;
        if (fits(std::string(head.substr(0, starts[middle])) + ELLIPSIS)) low = middle;
        else high = middle - 1;
    }
    return std::string(head.substr(0, starts[low])) + ELLIPSIS;
}

std::string first_lines(std::string_view text, std::size_t max_lines, std::size_t max_line_characters) {
    std::string shown;
    for (std::size_t line = 1;; ++line) {
        // find gives npos, the largest size_t, when no newline is left; min turns that into the
        // text's end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view whole = text.substr(0, end);
        const std::string_view kept = first_characters(whole, max_line_characters);
        shown += kept;
        const bool cut = kept.size() < whole.size();
        if (cut) shown += ELLIPSIS;
        if (end == text.size()) break;
        // Tested after a line was added, so a limit of 0 still keeps one line.
        if (line >= max_lines) {  // the lines after this one are left out
            if (!cut) shown += ELLIPSIS;
            break;
        }
        shown += '\n';
        text.remove_prefix(end + 1);
    }
    return shown;
}

}  // namespace tallomar::tk
