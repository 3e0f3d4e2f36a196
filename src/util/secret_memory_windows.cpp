// Windows has no per-process switch of the kind: reading another process's
// memory already takes the rights of its user, and crash dumps are written by
// Windows Error Reporting under the system's own settings.  Nothing to do.
#include "util/secret_memory_platform.h"

namespace tallomar::secret_memory_detail {

int forbid_dumps() noexcept { return 0; }
void allow_dumps(int) noexcept {}

}  // namespace tallomar::secret_memory_detail
