#include "util/errors.h"

#include <iostream>

#include "util/text.h"

namespace tallomar {
namespace {

// Control characters (a line break in a configured path, say) written as
// escapes, so the report stays on one line.
std::string one_line(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (byte < 0x20 || byte == 0x7F) out += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        else out += c;
    }
    return out;
}

}  // namespace

Error::Error(const std::string& message) : std::runtime_error(replace_char(message, '\0', "\\x00")) {}

std::string describe_error(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) return one_line(std::string(own->kind()) + ": " + own->what());
    return one_line(std::string("Error: ") + error.what());
}

int report_failure(const std::exception& error) {
    std::cout.flush();
    std::cerr << describe_error(error) << std::endl;
    return 1;
}

}  // namespace tallomar
