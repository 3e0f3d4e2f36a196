// Calendar fields from the C library's reentrant conversions.
#include "util/date_time_platform.h"

std::tm tallomar::date_time_detail::calendar_time(std::time_t time, bool utc) {
    std::tm fields{};
    (utc ? gmtime_r : localtime_r)(&time, &fields);
    return fields;
}
