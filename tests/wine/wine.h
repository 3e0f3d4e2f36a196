// Windows programs of the cross-build run under Wine, in the Wine prefix that
// scripts/test-windows prepared ($WINEPREFIX), beside the Linux build's own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace tallomar::testing {

// build/windows, or $TALLOMAR_WINDOWS_BUILD_DIR.
std::filesystem::path windows_build_dir();

// build/dist/Tallomar-{version}-windows-x64.zip, made by scripts/package-windows.
std::filesystem::path package_zip();

// build/dist/tallomar-{version}-setup.exe.
std::filesystem::path package_installer();

// The Wine prefix's C: drive on Linux.
std::filesystem::path wine_drive_c();

// "C:\x" for a path on the Wine prefix's drive C:, else "Z:\tmp\x" for
// "/tmp/x": Wine's drive Z: is the Linux root.
std::string windows_path(const std::filesystem::path& linux_path);

// The Linux path of a Windows path on drive C: or Z:.
std::filesystem::path linux_path(const std::string& windows_path);

// Text with every "\n" written as "\r\n".
std::string crlf(const std::string& text);

// The Wine command line that runs a Windows program with its arguments;
// `environment` gets what Wine needs on top of the caller's.
std::vector<std::string> wine_command(const std::vector<std::string>& program_and_arguments);
std::vector<std::pair<std::string, std::string>> wine_environment();

// Runs a Windows program under Wine and waits for its end.
ProcessResult run_under_wine(const std::vector<std::string>& program_and_arguments, ProcessOptions options = {});

// The Windows user's profile folder (%USERPROFILE%) as Wine reports it.
std::string wine_user_profile();

}  // namespace tallomar::testing
