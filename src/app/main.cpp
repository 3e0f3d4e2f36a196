#include "app/scheduler.h"

int main(int argc, char** argv) { return tallomar::main(tallomar::command_line_arguments(argc, argv)); }
