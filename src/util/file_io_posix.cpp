// The POSIX side of file_io: non-blocking opens, permissions kept, fsync
// before the rename, the writer's system calls replaceable by tests.
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/errors.h"
#include "util/file_io.h"
#include "util/file_io_platform.h"
#include "util/file_io_posix.h"
#include "util/temporary_files.h"

namespace tallomar {

using namespace file_io_detail;

std::string read_file(std::string_view path) {
    const int fd = ::open(to_path(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw_system_error(path, errno);
    const auto fail = [&](int error_number) {
        ::close(fd);
        throw_system_error(path, error_number);
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail(errno);
    if (S_ISDIR(info.st_mode)) fail(EISDIR);
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw FileError(std::string(path) + ": not a regular file");
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

WriterSystemCalls& writer_system_calls() {
    static WriterSystemCalls calls{
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
        [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
        [](int fd) { return ::fsync(fd); },
        [](int fd) { return ::close(fd); },
        [](const char* from, const char* to) { return ::rename(from, to); },
    };
    return calls;
}

namespace {

// The file that a write to `path` replaces: the link's target when links are
// followed, otherwise the path itself.
std::filesystem::path write_target(std::string_view path, AtLink at_link) {
    std::filesystem::path target = to_path(path);
    std::error_code ignored;
    if (at_link == AtLink::follow && std::filesystem::is_symlink(target, ignored)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ignored);
        if (!ignored) target = resolved;
    }
    return target;
}

// The permission bits the new file takes over: those of the regular file it
// replaces (a link replaced as itself has none to give), without the
// set-user-ID, set-group-ID and sticky bits.
std::optional<mode_t> kept_permissions(const std::filesystem::path& target) {
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return std::nullopt;
    return existing.st_mode & 0777;
}

// A new temporary file next to `target`, opened for writing.
std::pair<int, std::filesystem::path> create_temporary(std::string_view path, const std::filesystem::path& target) {
    const WriterSystemCalls& calls = writer_system_calls();
    for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
        std::filesystem::path temporary = temporary_sibling(target);
        const int fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return {fd, std::move(temporary)};
        if (errno != EEXIST) throw_system_error(path, errno);
    }
    throw_system_error(path, EEXIST);
}

}  // namespace

namespace file_io_detail {

StagedFile stage_file(std::string_view path, std::string_view content, AtLink at_link) {
    const WriterSystemCalls& calls = writer_system_calls();
    StagedFile staged{std::string(path), write_target(path, at_link), {}};
    // The rename would fail on it: found now, before any file of a write of
    // several is replaced.
    struct stat existing {};
    if (::lstat(staged.target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) throw_system_error(path, EISDIR);
    const std::optional<mode_t> permissions = kept_permissions(staged.target);
    int fd = -1;
    {
        // A stop between the creation and the hold would leave the file behind.
        const StopsDeferred until_held;
        auto created = create_temporary(path, staged.target);
        fd = created.first;
        staged.temporary = std::move(created.second);
        staged.ticket = hold_temporary(staged.temporary);
    }
    const auto fail = [&](int error_number, bool open) {
        if (open) calls.close(fd);
        discard_file(staged);
        throw_system_error(path, error_number);
    };
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = calls.write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno, true);
        }
        done += static_cast<std::size_t>(n);
    }
    if (permissions && calls.fchmod(fd, *permissions) != 0) fail(errno, true);
    if (calls.fsync(fd) != 0 && errno != EINVAL) fail(errno, true);
    if (calls.close(fd) != 0) fail(errno, false);
    return staged;
}

void commit_file(const StagedFile& staged) {
    if (writer_system_calls().rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
        const int error_number = errno;
        discard_file(staged);
        throw_system_error(staged.path, error_number);
    }
    release_temporary(staged.ticket);
}

void discard_file(const StagedFile& staged) noexcept {
    ::unlink(staged.temporary.c_str());
    release_temporary(staged.ticket);
}

}  // namespace file_io_detail

std::filesystem::path home_directory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

std::string platform_line_ends(std::string_view text) { return std::string(text); }

}  // namespace tallomar
