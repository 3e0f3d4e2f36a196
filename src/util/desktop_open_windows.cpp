// The Windows desktop opener: the shell's default action for the target.
#include "util/desktop_open.h"

#include <algorithm>
#include <system_error>

// windows.h first: the other two build on it.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "util/desktop_open_platform.h"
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

}  // namespace tallomar
