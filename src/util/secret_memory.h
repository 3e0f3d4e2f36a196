// A password in memory: its bytes cleared when done with, and the process
// kept from being dumped or read by other processes while it holds one.
#pragma once

#include <string>

namespace tallomar {

// Overwrites every byte the string holds, spare capacity included, with
// zeros (writes the compiler may not drop), then empties it.
void clear_secret(std::string& text) noexcept;

// While one exists, the process is kept from being dumped: on Linux it is
// marked not dumpable, so that it leaves no core file and other processes of
// the same user cannot read its memory (through /proc or a debugger).  The
// state from before comes back when the last one ends.  On other systems it
// does nothing.  Thread-safe.
class SecretHold {
public:
    SecretHold();
    ~SecretHold();
    SecretHold(const SecretHold&) = delete;
    SecretHold& operator=(const SecretHold&) = delete;
};

}  // namespace tallomar
