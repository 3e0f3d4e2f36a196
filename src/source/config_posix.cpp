#include "source/config.h"

namespace tallomar {

// Elsewhere than on Windows the Documents folder is the home folder's.
std::optional<std::filesystem::path> documents_folder() { return std::nullopt; }

// RadioBOSS runs on Windows only.
std::optional<std::filesystem::path> radioboss_data_folder() { return std::nullopt; }

}  // namespace tallomar
