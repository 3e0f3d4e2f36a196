/*
 * Lets Linux tests start Windows programs through Wine and compare results across the two systems.
 * run_under_wine joins Wine's variables with the caller's, puts the Wine binary in front of the
 * command and passes both to run_process. The path functions translate text only and take drive C:
 * from WINEPREFIX, which is read afresh on each call, while the user profile is asked of Wine once
 * and kept.
 */
#include "wine/wine.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace tallomar::testing {
namespace fs = std::filesystem;

namespace {

// A variable set to an empty string counts as unset and gives the fallback.
std::string environment_or(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string wine_program() {
    // A chosen program is returned as it stands; only the built-in path is tested for being
    // executable.
    if (const char* chosen = std::getenv("TALLOMAR_WINE"); chosen && *chosen) return chosen;
    return ::access("/usr/lib/wine/wine64", X_OK) == 0 ? "/usr/lib/wine/wine64" : "wine64";
}

std::string without_line_end(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

fs::path windows_build_dir() {
    return environment_or("TALLOMAR_WINDOWS_BUILD_DIR", std::string(TALLOMAR_BINARY_DIR) + "/windows");
}

fs::path package_zip() { return fs::path(TALLOMAR_BINARY_DIR) / "dist" / "Tallomar-4.5.0-windows-x64.zip"; }

fs::path package_installer() { return fs::path(TALLOMAR_BINARY_DIR) / "dist" / "tallomar-4.5.0-setup.exe"; }

fs::path wine_drive_c() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix || !*prefix) throw std::runtime_error("WINEPREFIX is not set: run these tests through scripts/test-windows");
    return fs::path(prefix) / "drive_c";
}

std::string windows_path(const fs::path& linux_path) {
    const std::string absolute = fs::absolute(linux_path).string();
    const std::string drive_c = wine_drive_c().string();
    // The added "/" keeps a sibling such as /p/drive_cat from passing for /p/drive_c. With the
    // prefix /p, /p/drive_c/x becomes C:\x and /tmp/x becomes Z:\tmp\x. wine_drive_c() has run by
    // now, so an unset WINEPREFIX throws even for a Z: path.
    std::string path = absolute.rfind(drive_c + "/", 0) == 0 ? "C:" + absolute.substr(drive_c.size()) : "Z:" + absolute;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

fs::path linux_path(const std::string& windows_path) {
    // Drops the letter and colon; text shorter than two characters throws std::out_of_range here.
    std::string rest = windows_path.substr(2);
    for (char& c : rest)
        if (c == '\\') c = '/';
    // Either case of the drive letter is accepted; toupper needs the unsigned char cast for bytes
    // above 127.
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(windows_path.at(0))));
    if (drive == 'Z') return rest;
    if (drive == 'C') return wine_drive_c().string() + rest;
    throw std::runtime_error("no Linux path for " + windows_path);
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Text that already has "\r\n" would come out as "\r\r\n", so pass only text with bare
        // "\n".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::vector<std::string> wine_command(const std::vector<std::string>& program_and_arguments) {
    std::vector<std::string> command{wine_program()};
    command.insert(command.end(), program_and_arguments.begin(), program_and_arguments.end());
    return command;
}

std::vector<std::pair<std::string, std::string>> wine_environment() {
    // A UTF-8 locale: Wine turns the arguments into UTF-16 by the locale's
    // character set, and a C locale would make "?" of every Cyrillic letter.
    return {{"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml=;winedbg.exe=d"}, {"LC_ALL", "C.UTF-8"}};
}

ProcessResult run_under_wine(const std::vector<std::string>& program_and_arguments, ProcessOptions options) {
    auto environment = wine_environment();
    // The caller's pairs follow Wine's, and a name in both lists stays in twice.
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    options.environment = environment;
    return run_process(wine_command(program_and_arguments), options);
}

std::string wine_user_profile() {
    // Wine is started on the first call only; if that throws, nothing is kept and the next call
    // tries again.
    static const std::string profile = [] {
        const ProcessResult result = run_under_wine({"cmd", "/c", "echo %USERPROFILE%"});
        if (result.exit_status != 0) throw std::runtime_error("cmd failed under Wine: " + result.err);
        return without_line_end(result.out);
    }();
    return profile;
}

}  // namespace tallomar::testing
