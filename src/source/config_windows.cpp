#include "source/config.h"

#include <windows.h>

namespace tallomar {

// The user's Documents folder from the shell (SHGetFolderPathW), loaded at
// run time so that the programs need no import of it.
std::optional<std::filesystem::path> documents_folder() {
    using GetFolderPath = long(__stdcall*)(void*, int, void*, unsigned long, wchar_t*);
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (!shell) return std::nullopt;
    auto get_folder_path = reinterpret_cast<GetFolderPath>(GetProcAddress(shell, "SHGetFolderPathW"));
    std::optional<std::filesystem::path> folder;
    if (get_folder_path) {
        constexpr int kPersonal = 5;  // the user's Documents folder
        wchar_t buffer[260] = {};
        if (get_folder_path(nullptr, kPersonal, nullptr, 0, buffer) == 0 && buffer[0] != L'\0') folder = buffer;
    }
    FreeLibrary(shell);
    return folder;
}

}  // namespace tallomar
