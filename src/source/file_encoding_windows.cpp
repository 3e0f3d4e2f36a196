#include "source/file_encoding.h"

#include <windows.h>

namespace tallomar {

// The code page Windows programs without Unicode save their text in
// (Windows-1251 on a Bulgarian system).
std::optional<unsigned> system_ansi_code_page() { return static_cast<unsigned>(GetACP()); }

}  // namespace tallomar
