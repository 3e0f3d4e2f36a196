/*
 * Copies a null-terminated environment array into owned strings, leaving out the entries whose
 * name is on one fixed list.
 */
#include "util/child_environment.h"

#include <algorithm>

namespace tallomar {

const std::vector<std::string>& secret_variables() {
    static const std::vector<std::string> names = {"TALLOMAR_UPLOAD_PASSWORD"};
    return names;
}

std::vector<std::string> child_environment(const char* const* environment) {
    std::vector<std::string> kept;
    for (; environment && *environment; ++environment) {
        const std::string_view entry = *environment;
        // Without a "=", find gives npos and the whole entry counts as the name.
        const std::string_view name = entry.substr(0, entry.find('='));
        const auto& secrets = secret_variables();
        if (std::find(secrets.begin(), secrets.end(), name) == secrets.end()) kept.emplace_back(entry);
    }
    return kept;
}

}  // namespace tallomar
