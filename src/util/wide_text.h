// Text between this program's UTF-8 and the UTF-16 of the Windows API
// (Windows only).
#pragma once

#include <string>
#include <string_view>

namespace tallomar {

std::wstring wide(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace tallomar
