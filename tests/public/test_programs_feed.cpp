// programs.json: the page's entries with the station's texts and the week.
#include "public/programs_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/errors.h"

namespace tallomar {
namespace {

// The label is written as given and not derived from the dates: it names Jan 13 while the week's
// end comes out as 2025-01-12. The end's time of day is dropped.
const ProgramsFeedHeader kHeader{"Radio \"Zelmora\"", "Around the clock", "Europe/Sofia", "Jan 6 \u2013 Jan 13, 2025",
                                 DateTime::of(2025, 1, 6), DateTime::of(2025, 1, 12, 23, 59, 59)};

TEST(ProgramsFeed, CarriesTheStationTheWeekAndThePagesEntriesInOrder) {
    // A programme that crosses midnight arrives already split in two, the first part ending at
    // "24:00". The feed keeps both entries and their order and does not join them.
    const std::vector<ProgramEntry> entries = {
        {"night", "Нощен джаз </script>", "Smooth\nslow", "#224466", "2025-01-06T22:00:00", "2025-01-07T00:00:00",
         "Monday", "22:00", "24:00"},
        {"night", "Нощен джаз </script>", "Smooth\nslow", "#224466", "2025-01-07T00:00:00", "2025-01-07T05:00:00",
         "Tuesday", "00:00", "05:00"},
    };
    // Quotes and line breaks are escaped, while Cyrillic, the dash and "</script>" are written as
    // themselves. The text ends with a line break.
    EXPECT_EQ(build_programs_feed(kHeader, entries, "programs.json"),
              R"({
  "station": "Radio \"Zelmora\"",
  "tagline": "Around the clock",
  "timezone": "Europe/Sofia",
  "week": {
    "label": "Jan 6 – Jan 13, 2025",
    "start": "2025-01-06",
    "end": "2025-01-12"
  },
  "programs": [
    {
      "event_id": "night",
      "title": "Нощен джаз </script>",
      "description": "Smooth\nslow",
      "color": "#224466",
      "start": "2025-01-06T22:00:00",
      "end": "2025-01-07T00:00:00",
      "day": "Monday",
      "start_time": "22:00",
      "end_time": "24:00"
    },
    {
      "event_id": "night",
      "title": "Нощен джаз </script>",
      "description": "Smooth\nslow",
      "color": "#224466",
      "start": "2025-01-07T00:00:00",
      "end": "2025-01-07T05:00:00",
      "day": "Tuesday",
      "start_time": "00:00",
      "end_time": "05:00"
    }
  ]
}
)");
}

TEST(ProgramsFeed, WithoutEntriesTheProgramsAreAnEmptyList) {
    const std::string feed = build_programs_feed(kHeader, {}, "programs.json");
    // The empty list stays on one line as [], with no line break between the brackets.
    EXPECT_TRUE(feed.ends_with("\n  },\n  \"programs\": []\n}\n")) << feed;
}

TEST(ProgramsFeed, TextThatIsNotUtf8IsAFileErrorNamingTheFile) {
    try {
        // The octet 0xFF cannot occur in UTF-8. The path given as the last argument is what the
        // error message begins with.
        build_programs_feed(kHeader, {{"1", "bad \xff", "", "", "", "", "", "", ""}}, "site/programs.json");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "site/programs.json: a text is not valid UTF-8");
    }
}

}  // namespace
}  // namespace tallomar
