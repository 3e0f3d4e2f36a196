#include "public/clock_format.h"

#include <gtest/gtest.h>

namespace tallomar {
namespace {

// Every clock of the pages at the day's edges, its halves' turns and an
// ordinary morning time: the 24-hour clock as the pages always wrote it, the
// 12-hour one in each language's own form.
TEST(ClockFormat, WritesTimesInEachLanguagesClock) {
    const struct {
        const char* language;
        const char* format;
        int hour;
        int minute;
        const char* time;
        const char* full_hour;
    } cases[] = {
        {"en", "24h", 0, 0, "00:00", "00:00"},
        {"en", "24h", 12, 0, "12:00", "12:00"},
        {"en", "24h", 6, 5, "06:05", "06:00"},
        {"en", "24h", 24, 0, "24:00", "24:00"},
        {"bg", "24h", 18, 30, "18:30", "18:00"},
        {"en", "12h", 0, 0, "12:00 AM", "12 AM"},
        {"en", "12h", 0, 30, "12:30 AM", "12 AM"},
        {"en", "12h", 6, 5, "6:05 AM", "6 AM"},
        {"en", "12h", 11, 59, "11:59 AM", "11 AM"},
        {"en", "12h", 12, 0, "12:00 PM", "12 PM"},
        {"en", "12h", 22, 0, "10:00 PM", "10 PM"},
        {"en", "12h", 24, 0, "12:00 AM", "12 AM"},
        {"bg", "12h", 0, 0, "12:00 ч. пр.об.", "12 ч. пр.об."},
        {"bg", "12h", 6, 5, "6:05 ч. пр.об.", "6 ч. пр.об."},
        {"bg", "12h", 12, 0, "12:00 ч. сл.об.", "12 ч. сл.об."},
        {"bg", "12h", 23, 45, "11:45 ч. сл.об.", "11 ч. сл.об."},
        // Any other language is written as English.
        {"de", "12h", 18, 5, "6:05 PM", "6 PM"},
    };
    for (const auto& c : cases) {
        const ClockFormat& format = clock_format(c.language, c.format);
        EXPECT_EQ(format.time_text(c.hour, c.minute), c.time) << c.language << " " << c.format << " " << c.hour;
        EXPECT_EQ(format.hour_text(c.hour), c.full_hour) << c.language << " " << c.format << " " << c.hour;
        EXPECT_EQ(format.twelve_hour, std::string(c.format) == "12h");
    }
}

// The pages' scripts get the same pieces: fields as one-element arrays,
// literal text (the quoted "ч." of the Bulgarian form too) as strings.
TEST(ClockFormat, GivesTheScriptsThePatternAsPieces) {
    EXPECT_EQ(clock_format("en", "12h").script_form().dump(),
              R"({"time":[["h"],":",["mm"]," ",["a"]],"hour":[["h"]," ",["a"]],"am":"AM","pm":"PM"})");
    EXPECT_EQ(clock_format("bg", "12h").script_form().dump(),
              R"({"time":[["h"],":",["mm"]," ч. ",["a"]],"hour":[["h"]," ч. ",["a"]],"am":"пр.об.","pm":"сл.об."})");
}

// The built-in forms, which a build without the locales' patterns writes,
// are ICU's own where the data has them.
TEST(ClockFormat, TheBuiltInTwelveHourFormsAreIcusOwn) {
    for (const std::string language : {"en", "bg"}) {
        SCOPED_TRACE(language);
        const ClockFormat built_in = built_in_twelve_hour_clock(language);
        const ClockFormat& used = clock_format(language, "12h");
        EXPECT_EQ(used.time, built_in.time);
        EXPECT_EQ(used.hour, built_in.hour);
        EXPECT_EQ(used.am, built_in.am);
        EXPECT_EQ(used.pm, built_in.pm);
        EXPECT_EQ(used.time_text(18, 5), built_in.time_text(18, 5));
    }
}

}  // namespace
}  // namespace tallomar
