#include "util/desktop_open.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "util/errors.h"
#include "util/file_io.h"

#ifdef _WIN32
// windows.h first: the other two build on it.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace tallomar {
namespace {

// ASCII letters and digits, "-", ".", "_", "~" and "/", whatever the locale.
bool is_kept_in_url(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

std::string percent_encoded(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (is_kept_in_url(c)) {
            out += byte;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool starts_with_drive(std::string_view path) {
    const char letter = path.empty() ? '\0' : path[0];
    return path.size() >= 2 && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && path[1] == ':';
}

}  // namespace

std::string file_url(const std::filesystem::path& absolute_path) {
#ifdef _WIN32
    // Separators turned one by one: generic_u8string() would merge the two
    // leading ones of a UNC share (\\server\share).
    std::u8string generic = absolute_path.u8string();
    std::replace(generic.begin(), generic.end(), u8'\\', u8'/');
#else
    const std::u8string generic = absolute_path.generic_u8string();
#endif
    const std::string path(generic.begin(), generic.end());
    if (path.rfind("//", 0) == 0) return "file:" + percent_encoded(path);  // a UNC share
    if (starts_with_drive(path)) return "file:///" + path.substr(0, 2) + percent_encoded(path.substr(2));
    return "file://" + percent_encoded(path);
}

DesktopOpener& system_desktop_opener() {
    static SystemDesktopOpener opener;
    return opener;
}

#ifdef _WIN32

void SystemDesktopOpener::open(const std::string& target) {
    const std::wstring wide = to_path(target).wstring();
    // The default verb (no verb given); shell extensions that carry it out may rely on COM.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SetLastError(ERROR_SUCCESS);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, nullptr, wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    const DWORD error = GetLastError();
    if (SUCCEEDED(com)) CoUninitialize();
    if (result <= 32) {
        const int code = error != ERROR_SUCCESS ? static_cast<int>(error) : static_cast<int>(result);
        throw FileError(target + ": " + std::system_category().message(code));
    }
}

#else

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
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw FileError(program + ": " + std::generic_category().message(error));
    started_children().push_back(pid);
}

#endif

}  // namespace tallomar
