// The temporary files of atomic writes in progress, removed when the program
// is stopped from outside (Ctrl+C, a termination request, a closed terminal
// or console) so that a stopped publication leaves no half-written copies in
// the export folder.
#pragma once

#include <filesystem>

namespace tallomar {

// Remembers a temporary file being written; the ticket releases it.  Returns
// -1 when every place is taken or the path is too long to keep (such a file is
// then left for remove_stale_temporaries to find).  Thread-safe.
int hold_temporary(const std::filesystem::path& file) noexcept;
// Forgets the file of a ticket from hold_temporary; -1 does nothing.
void release_temporary(int ticket) noexcept;

// Deletes every file held now.  Safe to call from a signal handler.
void remove_held_temporaries() noexcept;

// Installs the handlers that delete the held files and then let the stop take
// its course: SIGINT, SIGTERM and SIGHUP on POSIX (a signal that is ignored
// stays ignored), the console's close and break events on Windows.  Called
// once by each program at start.
void remove_temporaries_when_stopped();

// While an object of this class lives, a stop waits: the renames that switch
// a set of files run to their end, and the stop then takes its course (the
// held files removed, the program ended as the signal ends it).  On POSIX the
// stop signals are blocked in the thread that makes it, and a handler that
// runs on another thread meanwhile leaves the stop to it; on Windows the
// console's handler waits for it.  Nests, from any thread.
class StopsDeferred {
public:
    StopsDeferred() noexcept;
    ~StopsDeferred();
    StopsDeferred(const StopsDeferred&) = delete;
    StopsDeferred& operator=(const StopsDeferred&) = delete;
};

}  // namespace tallomar
