/*
 * Converts between UTF-8 and UTF-16 by calling Windows twice: without a buffer for the length,
 * then to fill a string of that length.
 */
#include "util/wide_text.h"

#include <windows.h>

namespace tallomar {

std::wstring wide(std::string_view utf8) {
    const int size = static_cast<int>(utf8.size());
    // The explicit size keeps a terminating null out of the count; empty text gives 0.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    const int size = static_cast<int>(utf16.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

}  // namespace tallomar
