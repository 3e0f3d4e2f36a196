// The system's calendar conversion, thread-safe on each platform
// (date_time_posix.cpp, date_time_windows.cpp).  Inside util/ only.
#pragma once

#include <ctime>

namespace tallomar::date_time_detail {

// The time's calendar fields in UTC, or on the local clock.
std::tm calendar_time(std::time_t time, bool utc);

}  // namespace tallomar::date_time_detail
