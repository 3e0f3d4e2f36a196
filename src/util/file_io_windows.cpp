// The Windows side of file_io: wide-character paths, MoveFileExW for the
// rename, the user's profile folder.
#include <cerrno>
#include <cstdio>
#include <system_error>

#include <sys/stat.h>
#include <windows.h>

#include "util/errors.h"
#include "util/file_io.h"
#include "util/file_io_platform.h"
#include "util/temporary_files.h"

namespace tallomar {

using namespace file_io_detail;

// The type check runs on the file already opened, so the file that is judged is the one that is
// read, even if the path changes meanwhile.
std::string read_file(std::string_view path) {
    // Binary mode keeps "\r\n" pairs and a 0x1A byte as they are; text mode would turn the pairs
    // into "\n" and take 0x1A for the end.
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
    // fread returns 0 at the end and on an error alike, so ferror decides; errno is saved before
    // fclose can change it.
    const bool failed = std::ferror(file) != 0;
    const int error_number = errno;
    std::fclose(file);
    if (failed) throw_system_error(path, error_number);
    return content;
}

namespace file_io_detail {

StagedFile stage_file(std::string_view path, std::string_view content, AtLink) {
    StagedFile staged{std::string(path), to_path(path), {}};
    // MoveFileExW would refuse it: found now, before any file of a write of
    // several is replaced, with the system's own text for that refusal.
    std::error_code ignored;
    if (std::filesystem::is_directory(staged.target, ignored))
        throw FileError(std::string(path) + ": " + std::system_category().message(ERROR_ACCESS_DENIED));
    FILE* file = nullptr;
    {
        // A stop between the creation and the hold would leave the file behind.
        const StopsDeferred until_held;
        // Only a name already in use earns another try. Any other error ends the loop with errno
        // intact for the throw below.
        for (int tries = 0; !file && tries < kTemporaryNameTries; ++tries) {
            staged.temporary = temporary_sibling(staged.target);
            // The "x" makes the creation exclusive: an existing file gives EEXIST and is never
            // opened or truncated.
            file = _wfopen(staged.temporary.c_str(), L"wbx");
            if (!file && errno != EEXIST) break;
        }
        if (!file) throw_system_error(path, errno);
        staged.ticket = hold_temporary(staged.temporary);
    }
    // Empty content passes, since 0 bytes written equals 0 asked for.
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    const int write_error = errno;
    // fwrite may leave bytes in the stream's buffer, so a full disk can show only at the close.
    // Such a failure is reported as EIO, because write_error was taken earlier.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        discard_file(staged);
        throw_system_error(path, written ? EIO : write_error);
    }
    return staged;
}

void commit_file(const StagedFile& staged) {
    // Both names lie in one folder, so this is a rename within a volume, not a copy.
    if (!MoveFileExW(staged.temporary.c_str(), staged.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The error is read before discard_file, whose own calls could overwrite it.
        const std::string message = std::system_category().message(static_cast<int>(GetLastError()));
        discard_file(staged);
        throw FileError(staged.path + ": " + message);
    }
    release_temporary(staged.ticket);
}

void discard_file(const StagedFile& staged) noexcept {
    // The file goes before its ticket, so it stays held for as long as it exists.
    _wremove(staged.temporary.c_str());
    release_temporary(staged.ticket);
}

}  // namespace file_io_detail

std::filesystem::path home_directory() {
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile) return profile;
    return std::filesystem::path(L"C:\\");
}

std::string platform_line_ends(std::string_view text) {
    std::string out;
    // Room for one line break in 16 characters: 1600 characters reserve 1700. More breaks only
    // cost a reallocation.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // "a\nb" becomes "a\r\nb"; a "\r\n" already in the text would become "\r\r\n".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace tallomar
