// The version of both programs.
#pragma once

#include <string_view>

namespace tallomar {

inline constexpr std::string_view VERSION = "4.5.0";

}  // namespace tallomar
