// Writes the public page for program entries of the test's own choosing, so
// the browser tests can show entries that the generator never makes (an empty
// colour, ends at odd seconds).
//
//   web_page_writer OUTPUT_FILE [MONDAY [NOW_FILE]] < entries.json
//
// The input is a JSON array of objects with the nine entry keys; the page gets
// the default station texts, the week label "Test week" and the week of
// MONDAY (YYYY-MM-DD, 2025-01-06 when not given).  With NOW_FILE, now.html of
// the same entries is written there too.
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "public/website_generator.h"
#include "util/errors.h"
#include "util/file_io.h"

int main(int argc, char** argv) {
    using tallomar::ProgramEntry;
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: web_page_writer OUTPUT_FILE [MONDAY [NOW_FILE]] < entries.json\n";
        return 2;
    }
    try {
        const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        std::vector<ProgramEntry> entries;
        for (const auto& item : nlohmann::json::parse(input)) {
            const auto text = [&](const char* key) { return item.at(key).get<std::string>(); };
            entries.push_back(ProgramEntry{text("event_id"), text("title"), text("description"), text("color"),
                                           text("start"), text("end"), text("day"), text("start_time"),
                                           text("end_time")});
        }
        const std::string day = argc > 2 ? argv[2] : "2025-01-06";
        const tallomar::DateTime monday = tallomar::DateTime::of(std::stoi(day.substr(0, 4)), std::stoi(day.substr(5, 2)),
                                                                 std::stoi(day.substr(8, 2)));
        const tallomar::StationTexts station = tallomar::station_texts(tallomar::Settings{}, std::nullopt);
        const tallomar::PageTexts& texts = tallomar::page_texts("en");
        const std::string page = tallomar::PublicCalendarWebsiteGenerator::_document(
            station, entries, "Test week", {monday, texts.week_label(monday)}, texts);
        tallomar::write_file_atomic(argv[1], page);
        if (argc > 3) tallomar::write_file_atomic(argv[3], tallomar::build_now_page(station, entries, texts));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << tallomar::describe_error(error) << "\n";
        return 1;
    }
}
