#include "app/website_command.h"

#include <iostream>

#include "app/command_line.h"
#include "public/website_generator.h"
#include "util/errors.h"
#include "util/text.h"

namespace tallomar {

int website_main(const std::vector<std::string>& arguments) {
    const CommandLine<WebsiteOptions> command_line = parse_website_command_line(arguments);
    if (const auto* exit = std::get_if<CommandLineExit>(&command_line)) return finish(*exit);
    const auto& options = std::get<WebsiteOptions>(command_line);
    try {
        const std::string path =
            PublicCalendarWebsiteGenerator().generate(options.open_browser, options.output_directory, options.week);
        std::cout << "Generated: " << one_line(path) << std::endl;
        return 0;
    } catch (const std::exception& error) {
        return report_failure(error);
    }
}

}  // namespace tallomar
