// The stand-alone website generator: writes index.html of the week into the
// export folder and opens it in the browser; see --help for its options.
#include "app/command_line.h"
#include "app/program_end.h"
#include "app/standard_output.h"
#include "app/website_command.h"
#include "util/temporary_files.h"

int main(int argc, char** argv) {
    tallomar::end_uncaught_errors_in_one_line();
    return tallomar::run_to_the_end([&] {
        tallomar::remove_temporaries_when_stopped();
        tallomar::StandardOutput output;
        return output.exit_status(tallomar::website_main(tallomar::command_line_arguments(argc, argv)));
    });
}
