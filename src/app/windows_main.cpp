// tallomar.exe: the program without a console window of its own.
#include "app/program_end.h"
#include "app/scheduler.h"
#include "app/standard_output.h"
#include "app/windows_console.h"
#include "util/temporary_files.h"

// The exit status is handed outwards: the value of tallomar::main goes through output.exit_status,
// then the inner run_to_the_end, run_windowed and the outer run_to_the_end, so each layer has its
// say before the process ends.
int main() {
    tallomar::end_uncaught_errors_in_one_line();
    return tallomar::run_to_the_end([] {
        tallomar::remove_temporaries_when_stopped();
        return tallomar::windows::run_windowed(
            [] {
                return tallomar::run_to_the_end([] {
                    tallomar::StandardOutput output;
                    return output.exit_status(tallomar::main(tallomar::windows::utf8_arguments()));
                });
            },
            L"Tallomar", tallomar::start_error_was_shown);
    });
}
