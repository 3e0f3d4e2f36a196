// What each platform's file (temporary_files_posix.cpp,
// temporary_files_windows.cpp) supplies to temporary_files.cpp.  Inside
// util/ only.
#pragma once

#include <cstddef>
#include <filesystem>

namespace tallomar {

// Files held at once (a publication writes three) and the longest name kept,
// in the platform's path characters, its terminating NUL included.
inline constexpr std::size_t kHeldFiles = 16;
inline constexpr std::size_t kHeldNameSize = 4096;

// Deletes one file by its NUL-terminated name; safe in a signal handler.
void delete_held_file(const std::filesystem::path::value_type* name) noexcept;

// The stop signals blocked in the calling thread, and unblocked again (the
// outermost call restores the thread's earlier mask); nothing on Windows.
void block_stops() noexcept;
void unblock_stops() noexcept;
// Ends the program as the stop `signal_number` would have, once its held
// files are removed (StopsDeferred's end, after a stop came meanwhile).
void end_stopped_program(int signal_number) noexcept;

// What a stop arriving now does (temporary_files.cpp keeps the count of
// switches in progress and a stop that came during them).
enum class StopClaim {
    now,       // no switch in progress: remove the held files and stop
    deferred,  // recorded: the last switch to end stops the program
    busy,      // a switch is in progress and nothing was recorded
    taken,     // another thread stops the program already
};
StopClaim claim_stop(int signal_number, bool record) noexcept;

}  // namespace tallomar
