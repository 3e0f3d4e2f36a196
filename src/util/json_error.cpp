#include "util/json_error.h"

namespace tallomar {
namespace {

// "line 3, column 5: syntax error ..." out of the library's
// "[json.exception.parse_error.101] parse error at line 3, column 5: ...".
std::string parse_error_detail(const nlohmann::json::parse_error& error) {
    const std::string text = error.what();
    const auto at = text.find("at line ");
    if (at != std::string::npos) return text.substr(at + 3);
    const auto bracket = text.find("] ");
    return bracket != std::string::npos ? text.substr(bracket + 2) : text;
}

}  // namespace

std::string invalid_json_message(const std::string& path, const nlohmann::json::parse_error& error) {
    return path + ": invalid JSON at " + parse_error_detail(error);
}

}  // namespace tallomar
