#include "app/website_command.h"

#include <iostream>

#include "app/command_line.h"
#include "app/stop_signals.h"
#include "public/site_upload.h"
#include "public/website_generator.h"
#include "source/config.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tallomar {
namespace {

// Whether this run uploads: as asked, else as settings.json says.  Asked
// without an upload_url, the run ends before writing anything.
bool uploads(const WebsiteOptions& options, const Settings& settings) {
    // An option that was not given is an empty optional, which does not equal true, so only an
    // explicit --upload can fail here.
    if (options.upload == true && !settings.sets_upload())
        throw ConfigurationError(std::string(SETTINGS_FILE) + ": --upload needs \"upload_url\", which is not set");
    return options.upload.value_or(settings.sets_upload());
}

}  // namespace

int website_main(const std::vector<std::string>& arguments) {
    const CommandLine<WebsiteOptions> command_line = parse_website_command_line(arguments);
    if (const auto* exit = std::get_if<CommandLineExit>(&command_line)) return finish(*exit);
    const auto& options = std::get<WebsiteOptions>(command_line);
    WrittenPublication written;
    UploadOptions upload;
    bool upload_after = false;
    try {
        const Settings settings = load_settings();
        upload_after = uploads(options, settings);
        if (upload_after) {
            upload = upload_options(settings, std::nullopt);
            upload.password = find_upload_password(upload.target.url);
        }
        written = PublicCalendarWebsiteGenerator().publish(options.open_browser, options.output_directory, options.week);
        if (!names_station(settings)) std::cerr << STATION_NOT_SET_WARNING << std::endl;
        std::cout << "Generated: " << one_line(written.publication.page_file) << std::endl;
    } catch (const std::exception& error) {
        return report_failure(error);
    }
    if (!upload_after) return 0;
    if (written.publication.program_count == 0 && !options.allow_empty) {
        std::cerr << EMPTY_GUIDE_REFUSAL << std::endl;
        return UPLOAD_FAILED_STATUS;
    }
    // The bytes just written, with the folder still locked: no other run
    // writes there, or uploads from there into the same server folder, until
    // this upload has ended.
    try {
        const std::vector<FileContent>& files = written.publication.files;
        upload.local_folder = written.publication.folder;
        // A signal from here on stops the upload at a safe point: the
        // temporary copies removed, every published name whole.
        const StopSignals stop;
        upload.cancel = &stop.flag();
        upload_files(upload, files);
        std::cout << "Uploaded: " << one_line(upload.target.url) << " (" << files.size() << " files)" << std::endl;
        return 0;
    } catch (const std::exception& error) {
        report_failure(error);
        return UPLOAD_FAILED_STATUS;
    }
}

}  // namespace tallomar
