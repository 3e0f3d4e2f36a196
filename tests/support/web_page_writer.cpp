// Writes the public page for program entries of the test's own choosing, so
// the browser tests can show entries that the generator never makes (an empty
// colour, ends at odd seconds).
//
//   web_page_writer OUTPUT_FILE < entries.json
//
// The input is a JSON array of objects with the nine entry keys; the page gets
// the default station texts and the week label "Test week".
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
    if (argc != 2) {
        std::cerr << "usage: web_page_writer OUTPUT_FILE < entries.json\n";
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
        const std::string page = tallomar::PublicCalendarWebsiteGenerator::_document(
            tallomar::station_texts(tallomar::Settings{}, std::nullopt), entries, "Test week");
        tallomar::write_file_atomic(argv[1], page);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << tallomar::describe_error(error) << "\n";
        return 1;
    }
}
