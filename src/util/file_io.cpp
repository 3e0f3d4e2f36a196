#include "util/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "util/errors.h"

#ifdef _WIN32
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

// A name for the temporary file next to `target`, unique within this process
// and, through the process id, among processes.
std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
#ifdef _WIN32
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    std::filesystem::path name = target.filename();
    name += ".tmp-" + std::to_string(pid) + "-" + std::to_string(counter++);
    return target.parent_path() / name;
}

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
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::status(to_path(path), ignored));
}

#ifdef _WIN32

std::string read_file(std::string_view path) {
    FILE* file = _wfopen(to_path(path).c_str(), L"rb");
    if (!file) throw_system_error(path, errno);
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

void write_file_atomic(std::string_view path, std::string_view content) {
    const std::filesystem::path target = to_path(path);
    const std::filesystem::path temporary = temporary_sibling(target);
    FILE* file = _wfopen(temporary.c_str(), L"wbx");
    if (!file) throw_system_error(path, errno);
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    const int write_error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        _wremove(temporary.c_str());
        throw_system_error(path, written ? EIO : write_error);
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string message = std::system_category().message(static_cast<int>(GetLastError()));
        _wremove(temporary.c_str());
        throw FileError(std::string(path) + ": " + message);
    }
}

std::filesystem::path home_directory() {
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile) return profile;
    return std::filesystem::path(L"C:\\");
}

#else

std::string read_file(std::string_view path) {
    const int fd = ::open(to_path(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw_system_error(path, errno);
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error_number = errno;
            ::close(fd);
            throw_system_error(path, error_number);
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

void write_file_atomic(std::string_view path, std::string_view content) {
    // A symbolic link stays a link: its target file is replaced.  The new file
    // keeps the permissions of the one it replaces.
    std::error_code ignored;
    std::filesystem::path target = to_path(path);
    if (std::filesystem::is_symlink(target, ignored)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ignored);
        if (!ignored) target = resolved;
    }
    struct stat existing {};
    const bool replaces = ::stat(target.c_str(), &existing) == 0;

    const std::string temporary = temporary_sibling(target).string();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw_system_error(path, errno);
    const auto fail = [&](int error_number) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw_system_error(path, error_number);
    };
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (replaces && ::fchmod(fd, existing.st_mode & 07777) != 0) fail(errno);
    if (::fsync(fd) != 0 && errno != EINVAL) fail(errno);
    if (::close(fd) != 0) {
        const int error_number = errno;
        ::unlink(temporary.c_str());
        throw_system_error(path, error_number);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error_number = errno;
        ::unlink(temporary.c_str());
        throw_system_error(path, error_number);
    }
}

std::filesystem::path home_directory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

#endif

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
