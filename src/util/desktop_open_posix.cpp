// The POSIX desktop opener: "xdg-open" (macOS: "open") started with
// posix_spawnp, never waited for, without the secrets of the environment.
#include "util/desktop_open.h"

#include <system_error>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include "util/child_environment.h"
#include "util/desktop_open_platform.h"
#include "util/errors.h"

extern char** environ;

namespace tallomar {

std::string desktop_open_detail::slash_separated(const std::filesystem::path& path) {
    // The generic form already separates with "/"; the copy only turns char8_t units into char,
    // byte for byte.
    const std::u8string generic = path.generic_u8string();
    return std::string(generic.begin(), generic.end());
}

namespace {

#ifdef __APPLE__
constexpr const char* kOpenProgram = "open";
#else
constexpr const char* kOpenProgram = "xdg-open";
#endif

// Programs started earlier and not yet reaped.
std::vector<pid_t>& started_children() {
    static std::vector<pid_t> children;
    return children;
}

void reap_finished_children() {
    auto& children = started_children();
    // With WNOHANG, waitpid gives 0 while the child still runs, so only that pid stays listed. A
    // reaped child (its pid) and a failed call (-1) both leave the list, so neither is waited for
    // again.
    std::erase_if(children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

void SystemDesktopOpener::open(const std::string& target) {
    reap_finished_children();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
#ifdef POSIX_SPAWN_SETSID
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
#endif

    std::string program = kOpenProgram;
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The browser, and everything it starts, never sees the upload's password.
    std::vector<std::string> environment = child_environment(environ);
    std::vector<char*> envp;
    // The loop goes by reference because envp points into the strings of environment, which must
    // stay unchanged until the spawn.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno, so the clean-up calls
    // below cannot overwrite it.
    const int error = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw FileError(program + ": " + std::generic_category().message(error));
    // Reached only when a child was started; the next open() reaps it if it has ended by then.
    started_children().push_back(pid);
}

}  // namespace tallomar
