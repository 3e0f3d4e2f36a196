// The environment of the programs this one starts (the browser, the file
// manager): this process's own, without the variables that hold secrets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallomar {

// The variables no started program may inherit: TALLOMAR_UPLOAD_PASSWORD.
const std::vector<std::string>& secret_variables();

// "NAME=value" entries (a null-terminated array, as environ is) less those
// of secret_variables().
std::vector<std::string> child_environment(const char* const* environment);

}  // namespace tallomar
