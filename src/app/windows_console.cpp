/*
 * Gives the Windows programs UTF-8 arguments, UTF-8 console output and a place for their errors to
 * appear. A windowed run first tries the parent's console for streams that lead nowhere, then sets
 * the code page, and only if standard error is still missing captures std::cerr for a message box.
 */
#include "app/windows_console.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>

#include <windows.h>

#include <shellapi.h>

#include "util/wide_text.h"

namespace tallomar::windows {
namespace {

// True when the standard handle leads to a console, file or pipe.
bool leads_somewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The last few kilobytes written to a stream: enough for a start-up error,
// bounded however long the program runs.
class TailBuffer : public std::streambuf {
public:
    std::string text() const { return text_; }

protected:
    // No put area is set, so every character written arrives here.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        text_ += traits_type::to_char_type(c);
        // Trimming waits until twice kKept is exceeded, so the erase is rare: at 8193 characters
        // the oldest 4097 go and 4096 stay.
        if (text_.size() > 2 * kKept) text_.erase(0, text_.size() - kKept);
        return c;
    }

private:
    static constexpr std::size_t kKept = 4096;
    std::string text_;
};

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The code page to put back at exit; 0 means it has not been changed. It is a global because an
// atexit handler takes no arguments.
UINT previous_code_page = 0;

void restore_code_page() { SetConsoleOutputCP(previous_code_page); }

}  // namespace

std::vector<std::string> utf8_arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(narrow(words[i]));
    // The words and their pointers are one block, released by a single call once they have been
    // converted.
    LocalFree(words);
    return arguments;
}

void use_utf8_console() {
    const UINT current = GetConsoleOutputCP();  // 0 without a console
    if (current == 0 || current == CP_UTF8 || previous_code_page != 0) return;
    if (!SetConsoleOutputCP(CP_UTF8)) return;
    previous_code_page = current;
    std::atexit(restore_code_page);
}

int run_windowed(int (*program)(), const wchar_t* title, bool (*already_shown)()) {
    const bool has_out = leads_somewhere(STD_OUTPUT_HANDLE);
    bool has_err = leads_somewhere(STD_ERROR_HANDLE);
    if ((!has_out || !has_err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        // The clear drops error bits that earlier writes may have left, since a stream in a failed
        // state would ignore further output.
        if (!has_out && std::freopen("CONOUT$", "w", stdout)) std::cout.clear();
        if (!has_err && std::freopen("CONOUT$", "w", stderr)) {
            std::cerr.clear();
            has_err = true;
        }
    }
    // Comes after the attachment, as without a console there is no code page to change.
    use_utf8_console();
    if (has_err) return program();

    TailBuffer captured;
    std::streambuf* const original = std::cerr.rdbuf(&captured);
    const int status = program();
    // Put back before captured is destroyed, or std::cerr would keep a dangling buffer.
    std::cerr.rdbuf(original);
    const std::string message = trimmed(captured.text());
    if (status != 0 && !message.empty() && !(already_shown && already_shown()))
        MessageBoxW(nullptr, wide(message).c_str(), title, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return status;
}

}  // namespace tallomar::windows
