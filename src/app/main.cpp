/*
 * Runs the scheduler, then lets a failed write to standard output change its exit status.
 */
#include "app/scheduler.h"
#include "app/standard_output.h"
#include "util/temporary_files.h"

int main(int argc, char** argv) {
    tallomar::remove_temporaries_when_stopped();
    tallomar::StandardOutput output;
    return output.exit_status(tallomar::main(tallomar::command_line_arguments(argc, argv)));
}
