#include "util/errors.h"

namespace tallomar {

std::string describe_error(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) return std::string(own->kind()) + ": " + own->what();
    return std::string("Error: ") + error.what();
}

}  // namespace tallomar
