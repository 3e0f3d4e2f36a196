// The Windows desktop opener: the shell's default action for the target.
#include "util/desktop_open.h"

#include <algorithm>
#include <system_error>

// windows.h first: the other two build on it.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "util/child_environment.h"
#include "util/desktop_open_platform.h"
#include "util/wide_text.h"
#include "util/errors.h"
#include "util/file_io.h"

namespace tallomar {

std::string desktop_open_detail::slash_separated(const std::filesystem::path& path) {
    // Separators turned one by one: generic_u8string() would merge the two
    // leading ones of a UNC share (\\server\share).
    std::string text = path_text(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

namespace {

// The shell's programs inherit the process's Windows environment block:
// the secrets go from that block, for good.  The C runtime's own copy of the
// environment, made at start-up for main() and read by getenv, keeps them
// for this process.
void remove_secrets_from_inherited_environment() {
    for (const std::string& name : secret_variables()) SetEnvironmentVariableW(wide(name).c_str(), nullptr);
}

}  // namespace

void SystemDesktopOpener::open(const std::string& target) {
    remove_secrets_from_inherited_environment();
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

}  // namespace tallomar
