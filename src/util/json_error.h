// One-line messages for JSON files that cannot be parsed.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tallomar {

// "{path}: invalid JSON at line 3, column 5: syntax error ..." out of the JSON
// library's parse error.
std::string invalid_json_message(const std::string& path, const nlohmann::json::parse_error& error);

}  // namespace tallomar
