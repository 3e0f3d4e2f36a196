#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

#include "support/time_limit.h"

extern char** environ;

namespace tallomar::testing {
namespace {

// The map keeps one value per name. Removal comes last, so a name in both lists ends up unset.
std::vector<std::string> merged_environment(const std::vector<std::pair<std::string, std::string>>& extra,
                                            const std::vector<std::string>& unset) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const auto eq = text.find('=');
        // Split at the first '=' only: "A=b=c" gives the name A and the value "b=c".
        if (eq != std::string::npos) variables[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const auto& [key, value] : extra) variables[key] = value;
    for (const std::string& key : unset) variables.erase(key);
    std::vector<std::string> out;
    for (const auto& [key, value] : variables) out.push_back(key + "=" + value);
    return out;
}

// The pointers borrow the strings' own buffers, so `texts` must outlive the result and stay
// unchanged. The null at the end is how posix_spawn finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

// argv[0] searched on the PATH that the child will see.
std::string find_program(const std::string& name, const std::vector<std::string>& env) {
    if (name.find('/') != std::string::npos) return name;
    std::string path_value;
    for (const auto& entry : env)
        if (entry.rfind("PATH=", 0) == 0) path_value = entry.substr(5);
    std::size_t start = 0;
    // With `<=`, an empty entry after a final colon is still tried. An empty entry means the
    // current folder: "/a::/b" tries /a/name, ./name and /b/name.
    while (start <= path_value.size()) {
        const std::size_t end = path_value.find(':', start);
        const std::string dir = path_value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return name;
}

// The process groups of the programs started and not yet waited for: a
// test past its time limit ends them with its program (support/time_limit).
// Never freed, as the time limit's thread may use them while the program ends.
struct LiveGroups {
    std::mutex mutex;
    std::set<pid_t> groups;
};
LiveGroups* const live = new LiveGroups;

void kill_live_groups() {
    std::lock_guard lock(live->mutex);
    for (const pid_t group : live->groups) ::kill(-group, SIGKILL);
}

void started(pid_t group) {
    static const bool registered = (at_time_limit(kill_live_groups), true);
    (void)registered;
    std::lock_guard lock(live->mutex);
    live->groups.insert(group);
}

void ended(pid_t group) {
    std::lock_guard lock(live->mutex);
    live->groups.erase(group);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        throw std::runtime_error("pipe failed");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (options.stdout_file.empty()) posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    else posix_spawn_file_actions_addopen(&actions, 1, options.stdout_file.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    if (!options.working_directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
    // Its own process group, so that a program it starts in turn can be ended with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<std::string> args = argv;
    std::vector<std::string> env = merged_environment(options.environment, options.unset_environment);
    auto arg_pointers = pointers(args);
    auto env_pointers = pointers(env);
    const std::string program = find_program(argv.at(0), env);

    const int spawned =
        ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, arg_pointers.data(), env_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (spawned != 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        throw std::runtime_error("cannot start " + argv.at(0) + ": " + std::strerror(spawned));
    }
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    started(pid_);
}

ChildProcess::~ChildProcess() {
    if (!reaped_) {
        kill_group();
        ::waitpid(pid_, nullptr, 0);
        ended(pid_);
    }
    if (out_fd_ >= 0) ::close(out_fd_);
    if (err_fd_ >= 0) ::close(err_fd_);
}

// A negative pid addresses the whole process group.
void ChildProcess::kill_group() { ::kill(-pid_, SIGKILL); }

ProcessResult ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    ProcessResult result;
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    std::string* targets[2] = {&result.out, &result.err};
    int open_count = 2;
    while (open_count > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 && !result.timed_out) {
            // Killed, the group closes its ends of the pipes and the loop ends.
            result.timed_out = true;
            kill_group();
        }
        if (::poll(fds, 2, result.timed_out ? -1 : static_cast<int>(left.count())) < 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    out_fd_ = err_fd_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    ended(pid_);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
    return ChildProcess(argv, options).wait();
}

bool output_matches(const std::string& output, const std::string& expected) {
    // The mark takes several bytes in UTF-8, hence size() and not 1 below. "ab…" accepts "ab" and
    // "abc", but not "a".
    const std::string ellipsis = "…";
    if (!expected.ends_with(ellipsis)) return output == expected;
    return output.starts_with(expected.substr(0, expected.size() - ellipsis.size()));
}

}  // namespace tallomar::testing
