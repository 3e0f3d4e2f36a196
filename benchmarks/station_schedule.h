// Generated station schedules for the benchmarks: an Admin.sdl of any number
// of events laid out like a real station's week, with the same-second groups
// real schedules have, and a public selection of some of its shows.
#pragma once

#include <cstddef>
#include <string>

namespace tallomar::bench {

// Admin.sdl text (CRLF line ends, every key RadioBOSS writes) of `count`
// events, each running on all seven days:
// - every 8th event is hourly news at :00:00, so each hour starts with a
//   group of count / 8 run times at one second;
// - every 8th + 1 is a show of four hours a day;
// - the others are jingles and spots at one or two minutes of every hour, at
//   a minute and second of their own up to 1,800 events; beyond that the
//   hour's seconds run out and they share seconds in small groups;
// - event 2 plays `count` times at 12:30:00 (a Minutes list of equal values),
//   one group of at least `count` run times a day.
// Some 234 run times a week per event.
std::string station_schedule(std::size_t count);

// public_calendar.json selecting every 8th show (every 64th event).
std::string station_selection(std::size_t count);

// settings.json naming "Admin.sdl" in the working folder and the export folder.
std::string station_settings(const std::string& export_directory);

}  // namespace tallomar::bench
