// Hands a file: URL or a folder to the desktop: the default web browser for a
// page, the file manager for a folder.  Programs are started from argument
// vectors, never through a shell, and never waited for.
#pragma once

#include <filesystem>
#include <string>

namespace tallomar {

// The file: URL of an absolute path: "file://" followed by the path with "/"
// separators, every byte other than ASCII letters, digits, "-", ".", "_", "~"
// and "/" written as "%XX" (upper-case hexadecimal, UTF-8 bytes).  A Windows
// drive path becomes file:///C:/..., a UNC path file://server/share/...
std::string file_url(const std::filesystem::path& absolute_path);

// Something that can be asked to open a URL or a folder.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // Starts the desktop's handler for `target` (a URL or a folder path, UTF-8)
    // and returns without waiting for it.  Throws FileError naming the program
    // (on Windows the target) and carrying the system's text when the handler
    // cannot be started.
    virtual void open(const std::string& target) = 0;
};

// The desktop's own handler: the shell's default action on Windows, "open" on
// macOS, "xdg-open" elsewhere, with the target as the only argument.  The
// program runs in a session of its own, its standard streams on the null
// device; finished ones are reaped at the next call.
class SystemDesktopOpener : public DesktopOpener {
public:
    void open(const std::string& target) override;
};

// The one system opener of the process.
DesktopOpener& system_desktop_opener();

}  // namespace tallomar
