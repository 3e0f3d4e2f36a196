#include "util/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "util/errors.h"

#ifdef _WIN32
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tallomar {
namespace {

[[noreturn]] void throw_system_error(std::string_view path, int error_number) {
    throw FileError(std::string(path) + ": " + std::generic_category().message(error_number));
}

// A name for a temporary file next to `target` that nobody can guess in
// advance: twelve random letters and digits.
std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device device;
    std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
    std::string suffix = ".tmp-";
    for (int i = 0; i < 12; ++i) suffix += kAlphabet[pick(device)];
    std::filesystem::path name = target.filename();
    name += suffix;
    return target.parent_path() / name;
}

// Tries this many names before giving up on a folder full of planted files.
constexpr int kTemporaryNameTries = 100;

// A content written in full to its temporary file, waiting to be renamed over
// its target.
struct StagedFile {
    std::string path;  // as the caller named it, for messages
    std::filesystem::path target;
    std::filesystem::path temporary;
};

// Writes the content to a new temporary file next to the target; throws, with
// nothing left behind, when that fails or a folder stands at the target.
StagedFile stage_file(std::string_view path, std::string_view content, AtLink at_link);
// Renames the temporary file over the target; on failure removes it and throws.
void commit_file(const StagedFile& staged);
// Removes the temporary file of a write given up.
void discard_file(const StagedFile& staged) noexcept;

}  // namespace

std::filesystem::path to_path(std::string_view utf8) {
    // The system would read such a path only up to the NUL: a different file.
    if (utf8.find('\0') != std::string_view::npos) throw FileError(std::string(utf8) + ": the path holds a NUL character");
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool path_exists(std::string_view path) {
    std::error_code error;
    return std::filesystem::status(to_path(path), error).type() != std::filesystem::file_type::not_found;
}

#ifdef _WIN32

std::string read_file(std::string_view path) {
    FILE* file = _wfopen(to_path(path).c_str(), L"rb");
    if (!file) throw_system_error(path, errno);
    struct _stat64 info {};
    if (_fstat64(_fileno(file), &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        throw FileError(std::string(path) + ": not a regular file");
    }
    std::string content;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    const int error_number = errno;
    std::fclose(file);
    if (failed) throw_system_error(path, error_number);
    return content;
}

namespace {

StagedFile stage_file(std::string_view path, std::string_view content, AtLink) {
    StagedFile staged{std::string(path), to_path(path), {}};
    // MoveFileExW would refuse it: found now, before any file of a write of
    // several is replaced, with the system's own text for that refusal.
    std::error_code ignored;
    if (std::filesystem::is_directory(staged.target, ignored))
        throw FileError(std::string(path) + ": " + std::system_category().message(ERROR_ACCESS_DENIED));
    FILE* file = nullptr;
    for (int tries = 0; !file && tries < kTemporaryNameTries; ++tries) {
        staged.temporary = temporary_sibling(staged.target);
        file = _wfopen(staged.temporary.c_str(), L"wbx");
        if (!file && errno != EEXIST) break;
    }
    if (!file) throw_system_error(path, errno);
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    const int write_error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        discard_file(staged);
        throw_system_error(path, written ? EIO : write_error);
    }
    return staged;
}

void commit_file(const StagedFile& staged) {
    if (!MoveFileExW(staged.temporary.c_str(), staged.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string message = std::system_category().message(static_cast<int>(GetLastError()));
        discard_file(staged);
        throw FileError(staged.path + ": " + message);
    }
}

void discard_file(const StagedFile& staged) noexcept { _wremove(staged.temporary.c_str()); }

}  // namespace

std::filesystem::path home_directory() {
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile) return profile;
    return std::filesystem::path(L"C:\\");
}

#else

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

StagedFile stage_file(std::string_view path, std::string_view content, AtLink at_link) {
    const WriterSystemCalls& calls = writer_system_calls();
    StagedFile staged{std::string(path), write_target(path, at_link), {}};
    // The rename would fail on it: found now, before any file of a write of
    // several is replaced.
    struct stat existing {};
    if (::lstat(staged.target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) throw_system_error(path, EISDIR);
    const std::optional<mode_t> permissions = kept_permissions(staged.target);
    auto [fd, temporary] = create_temporary(path, staged.target);
    staged.temporary = std::move(temporary);
    const auto fail = [&, fd = fd](int error_number, bool open) {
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
}

void discard_file(const StagedFile& staged) noexcept { ::unlink(staged.temporary.c_str()); }

}  // namespace

std::filesystem::path home_directory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

#endif

void write_file_atomic(std::string_view path, std::string_view content, AtLink at_link) {
    commit_file(stage_file(path, content, at_link));
}

void write_files_atomic(const std::vector<FileContent>& files, AtLink at_link) {
    std::vector<StagedFile> staged;
    staged.reserve(files.size());
    try {
        for (const FileContent& file : files) staged.push_back(stage_file(file.path, file.content, at_link));
    } catch (...) {
        for (const StagedFile& file : staged) discard_file(file);
        throw;
    }
    for (std::size_t i = 0; i < staged.size(); ++i) {
        try {
            commit_file(staged[i]);
        } catch (...) {
            for (std::size_t later = i + 1; later < staged.size(); ++later) discard_file(staged[later]);
            throw;
        }
    }
}

std::string platform_line_ends(std::string_view text) {
#ifdef _WIN32
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
#else
    return std::string(text);
#endif
}

void create_folder(std::string_view folder) {
    const std::filesystem::path path = to_path(folder);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) throw FileError(std::string(folder) + ": " + error.message());
    if (!std::filesystem::is_directory(path, error))
        throw FileError(std::string(folder) + ": " + std::make_error_code(std::errc::not_a_directory).message());
}

std::string expand_user(std::string_view path) {
    if (path.empty() || path[0] != '~') return std::string(path);
    if (path.size() > 1 && path[1] != '/' && path[1] != std::filesystem::path::preferred_separator)
        return std::string(path);
    std::string home = path_text(home_directory());
    return home + std::string(path.substr(1));
}

}  // namespace tallomar
