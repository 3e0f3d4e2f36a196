// The Windows side of the screen area: the work area from the system; the
// toolkit's own rectangle of a window is already its outer one.
#include <windows.h>

#include "gui/screen_area_platform.h"

namespace tallomar {

std::optional<ScreenArea> screen_area_detail::system_work_area(const tk::Widget&) {
    RECT rect;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0) && rect.right > rect.left && rect.bottom > rect.top)
        return ScreenArea{static_cast<int>(rect.left), static_cast<int>(rect.top),
                          static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top)};
    return std::nullopt;
}

std::optional<ScreenArea> screen_area_detail::framed_window_area(const tk::Widget&) { return std::nullopt; }

}  // namespace tallomar
