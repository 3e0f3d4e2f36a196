// The Windows side of the screen area: the work area from the system, and a
// window's outer rectangle (its frame included) from the system's window.
#include <windows.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "gui/screen_area_platform.h"

namespace tallomar {

std::optional<ScreenArea> screen_area_detail::system_work_area(const tk::Widget&) {
    RECT rect;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0) && rect.right > rect.left && rect.bottom > rect.top)
        return ScreenArea{static_cast<int>(rect.left), static_cast<int>(rect.top),
                          static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top)};
    return std::nullopt;
}

std::optional<ScreenArea> screen_area_detail::framed_window_area(const tk::Widget& window) {
    // Tk names the top-level's frame, the system's window, as "0x…".
    const std::string frame_id = window.interpreter().call({"wm", "frame", window.path()}).text();
    unsigned long long handle = 0;
    if (frame_id.size() <= 2 ||
        std::from_chars(frame_id.data() + 2, frame_id.data() + frame_id.size(), handle, 16).ec != std::errc())
        return std::nullopt;
    RECT rect;
    if (!GetWindowRect(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle)), &rect) ||
        rect.right <= rect.left || rect.bottom <= rect.top)
        return std::nullopt;
    return ScreenArea{static_cast<int>(rect.left), static_cast<int>(rect.top),
                      static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top)};
}

}  // namespace tallomar
