// What the two platforms' files (secret_memory_posix.cpp,
// secret_memory_windows.cpp) supply to secret_memory.cpp.  Inside util/ only.
#pragma once

namespace tallomar::secret_memory_detail {

// Keeps the process from being dumped; returns the state to give back to
// allow_dumps().
int forbid_dumps() noexcept;
void allow_dumps(int earlier) noexcept;

}  // namespace tallomar::secret_memory_detail
