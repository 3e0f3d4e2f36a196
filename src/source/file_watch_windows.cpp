// The file's signature on Windows: through a handle that asks for the
// attributes alone, or else the C library's look.
#include "source/file_watch.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <windows.h>

#include "util/file_io.h"

namespace tallomar {
namespace {

// Windows' file times count 100 ns from 1601; these count from 1970.
constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000;

// Volume, file index, size and a write time to 100 ns, through a handle that
// asks for the attributes only, so no program's sharing mode stands in the
// way and nobody else's use of the file is disturbed.
bool look_through_handle(const std::string& path, FileSignature& signature) {
    const HANDLE file = CreateFileW(to_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool looked = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!looked) return false;
    const auto join = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
    signature.exists = true;
    signature.device = info.dwVolumeSerialNumber;
    signature.inode = join(info.nFileIndexHigh, info.nFileIndexLow);
    signature.size = join(info.nFileSizeHigh, info.nFileSizeLow);
    const auto written = static_cast<std::int64_t>(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
    signature.modified_ns = (written - kUnixEpochIn100ns) * 100;
    return true;
}

}  // namespace

FileSignature file_signature(const std::string& path) {
    FileSignature signature;
    if (look_through_handle(path, signature)) return signature;
    // Where no handle can be had, the C library's look: times in seconds.
    struct _stat64 status {};
    if (_wstat64(to_path(path).c_str(), &status) != 0) {
        signature.error = std::strerror(errno);
        return signature;
    }
    signature.exists = true;
    signature.device = static_cast<std::uint64_t>(status.st_dev);
    signature.size = static_cast<std::uint64_t>(status.st_size);
    signature.modified_ns = static_cast<std::int64_t>(status.st_mtime) * 1000000000;
    return signature;
}

}  // namespace tallomar
