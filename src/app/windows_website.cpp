// tallomar-website.exe: the stand-alone page generator, a console program.
#include "app/program_end.h"
#include "app/standard_output.h"
#include "app/website_command.h"
#include "app/windows_console.h"
#include "util/temporary_files.h"

// The console is switched to UTF-8 before website_main can print. Its status passes through
// output.exit_status, so the final status is settled only after the command has finished.
int main() {
    tallomar::end_uncaught_errors_in_one_line();
    return tallomar::run_to_the_end([] {
        tallomar::remove_temporaries_when_stopped();
        tallomar::windows::use_utf8_console();
        tallomar::StandardOutput output;
        return output.exit_status(tallomar::website_main(tallomar::windows::utf8_arguments()));
    });
}
