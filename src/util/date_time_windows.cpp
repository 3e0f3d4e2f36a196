// Calendar fields from the C runtime's "secure" conversions, which fill the
// caller's structure as the POSIX *_r ones do (arguments the other way round).
#include "util/date_time_platform.h"

std::tm tallomar::date_time_detail::calendar_time(std::time_t time, bool utc) {
    std::tm fields{};
    (utc ? gmtime_s : localtime_s)(&fields, &time);
    return fields;
}
