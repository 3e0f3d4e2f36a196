#include "gui/tk/bundled_scripts.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <windows.h>

namespace tallomar::tk {

namespace {

std::filesystem::path program_folder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

}  // namespace

void use_bundled_scripts() {
    const std::filesystem::path lib = program_folder() / L"lib";
    std::error_code error;
    if (!std::filesystem::is_regular_file(lib / L"tcl8.6" / L"init.tcl", error)) return;
    // _wputenv_s sets the C library's copy, which Tcl's env array reads, and
    // the process environment, which Tcl's own search reads.
    _wputenv_s(L"TCL_LIBRARY", (lib / L"tcl8.6").c_str());
    _wputenv_s(L"TK_LIBRARY", (lib / L"tk8.6").c_str());
}

}  // namespace tallomar::tk
