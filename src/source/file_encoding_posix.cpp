#include "source/file_encoding.h"

namespace tallomar {

// Elsewhere than on Windows there is no ANSI code page: text is UTF-8.
std::optional<unsigned> system_ansi_code_page() { return std::nullopt; }

}  // namespace tallomar
