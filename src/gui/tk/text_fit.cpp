#include "gui/tk/text_fit.h"

#include <vector>

#include "util/text.h"

namespace tallomar::tk {

std::string fit_text(Interpreter& interp, const Obj& font, std::string_view text, int max_pixels) {
    const auto fits = [&](std::string_view shown) {
        return interp.call({"font", "measure", font, shown}).to_int() <= max_pixels;
    };
    const std::string_view head = first_characters(text, max_pixels > 0 ? static_cast<std::size_t>(max_pixels) : 0);
    if (head.size() == text.size() && fits(text)) return std::string(text);
    // Where each character of the head begins; keep the most characters
    // that fit with the ellipsis after them (none at the least).
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < head.size(); ++i)
        if ((static_cast<unsigned char>(head[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(head.size());
    std::size_t low = 0;
    std::size_t high = starts.size() - 1;
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (fits(std::string(head.substr(0, starts[middle])) + ELLIPSIS)) low = middle;
        else high = middle - 1;
    }
    return std::string(head.substr(0, starts[low])) + ELLIPSIS;
}

std::string first_lines(std::string_view text, std::size_t max_lines, std::size_t max_characters) {
    std::string_view shown = first_characters(text, max_characters);
    std::size_t line_start = 0;
    for (std::size_t line = 1; line < max_lines; ++line) {
        const std::size_t end = shown.find('\n', line_start);
        if (end == std::string_view::npos) break;
        line_start = end + 1;
    }
    const std::size_t end = shown.find('\n', line_start);
    if (end != std::string_view::npos) shown = shown.substr(0, end);
    if (shown.size() == text.size()) return std::string(text);
    return std::string(shown) + ELLIPSIS;
}

}  // namespace tallomar::tk
