// Linux: the process's "dumpable" flag.  Other POSIX systems: nothing.
#include "util/secret_memory_platform.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace tallomar::secret_memory_detail {

#ifdef __linux__
int forbid_dumps() noexcept {
    const int earlier = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    return earlier;
}

void allow_dumps(int earlier) noexcept {
    if (earlier > 0) prctl(PR_SET_DUMPABLE, earlier, 0, 0, 0);
}
#else
int forbid_dumps() noexcept { return 0; }
void allow_dumps(int) noexcept {}
#endif

}  // namespace tallomar::secret_memory_detail
