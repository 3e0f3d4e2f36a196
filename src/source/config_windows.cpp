#include "source/config.h"

#include <windows.h>

namespace tallomar {

namespace {

// A folder of the user's from the shell (SHGetFolderPathW), loaded at run
// time so that the programs need no import of it.
std::optional<std::filesystem::path> _shell_folder(int csidl) {
    using GetFolderPath = long(__stdcall*)(void*, int, void*, unsigned long, wchar_t*);
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell) return std::nullopt;
    auto get_folder_path = reinterpret_cast<GetFolderPath>(GetProcAddress(shell, "SHGetFolderPathW"));
    std::optional<std::filesystem::path> folder;
    if (get_folder_path) {
        wchar_t buffer[260] = {};
        if (get_folder_path(nullptr, csidl, nullptr, 0, buffer) == 0 && buffer[0] != L'\0') folder = buffer;
    }
    FreeLibrary(shell);
    return folder;
}

constexpr int kPersonal = 5;  // the user's Documents folder
constexpr int kAppData = 26;  // the user's roaming application data (%APPDATA%)

}  // namespace

std::optional<std::filesystem::path> documents_folder() { return _shell_folder(kPersonal); }

std::optional<std::filesystem::path> radioboss_data_folder() {
    std::optional<std::filesystem::path> app_data = _shell_folder(kAppData);
    if (!app_data) return std::nullopt;
    return *app_data / L"djsoft.net";
}

}  // namespace tallomar
