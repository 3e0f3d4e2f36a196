#include <csignal>

#include <unistd.h>

#include "util/temporary_files.h"
#include "util/temporary_files_platform.h"

namespace tallomar {
namespace {

extern "C" void on_stop(int signal_number) {
    remove_held_temporaries();
    // The handler was reset on entry (SA_RESETHAND) and the signal is blocked
    // until it returns: raised again, it then stops the program as it would
    // have without us.
    ::raise(signal_number);
}

}  // namespace

void delete_held_file(const char* name) noexcept { ::unlink(name); }

void remove_temporaries_when_stopped() {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = on_stop;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace tallomar
