/*
 * Opens the folder's lock file and polls for its lock every 50 ms until it is taken, locking
 * proves unsupported or the patience runs out. The platform functions do the opening, the single
 * attempts and the closing. The open handle carries the lock, so it is kept for the object's
 * lifetime.
 */
#include "util/folder_lock.h"

#include <ostream>
#include <thread>

#include "util/errors.h"
#include "util/file_io.h"
#include "util/folder_lock_platform.h"
#include "util/text.h"

namespace tallomar {

FolderLock::FolderLock(std::string_view folder, std::chrono::milliseconds patience, std::ostream* warnings,
                       LockCall lock) {
    const std::string lock_file = path_text(to_path(folder) / FOLDER_LOCK_FILE);
    if (!lock) lock = try_lock;
    handle_ = open_lock_file(lock_file);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    try {
        for (LockAttempt attempt = lock(handle_, lock_file); attempt != LockAttempt::taken;
             attempt = lock(handle_, lock_file)) {
            if (attempt == LockAttempt::unsupported) {
                *(warnings ? warnings : standard_error())
                    << one_line("Warning: " + std::string(folder) +
                                ": the file system keeps no locks; published without waiting for other publications")
                    << std::endl;
                return;
            }
            // Checked after an attempt, so even a patience of zero tries once.
            if (std::chrono::steady_clock::now() >= deadline)
                throw FileError(std::string(folder) + ": another publication is in progress");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the handle is closed here.
        close_lock_file(handle_);
        throw;
    }
}

FolderLock::~FolderLock() { close_lock_file(handle_); }

}  // namespace tallomar
