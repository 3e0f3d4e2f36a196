// tallomar-website.exe: the stand-alone page generator, a console program.
#include "app/standard_output.h"
#include "app/website_command.h"
#include "app/windows_console.h"
#include "util/temporary_files.h"

int main() {
    tallomar::remove_temporaries_when_stopped();
    tallomar::windows::use_utf8_console();
    tallomar::StandardOutput output;
    return output.exit_status(tallomar::website_main(tallomar::windows::utf8_arguments()));
}
