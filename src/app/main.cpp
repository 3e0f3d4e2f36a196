#include "app/scheduler.h"
#include "app/standard_output.h"

int main(int argc, char** argv) {
    tallomar::StandardOutput output;
    return output.exit_status(tallomar::main(tallomar::command_line_arguments(argc, argv)));
}
