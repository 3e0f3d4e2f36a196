// The last resort of both programs: an error that nothing else caught ends
// the program with its one line on the error stream and exit status 1,
// never with an abort and a core dump (std::bad_alloc included).
#pragma once

#include <functional>

namespace tallomar {

// Runs `program` (a program's whole run) and returns its exit status; an
// exception that escapes it is reported as report_failure() does ("Kind:
// message", or "Error: {what}") and gives 1.
int run_to_the_end(const std::function<int()>& program) noexcept;

// From now on an exception that reaches no handler at all (thrown out of a
// thread of the program, a destructor or a function that may not throw) ends
// the program at once with its one-line error and exit status 1, instead of
// std::terminate's abort.
void end_uncaught_errors_in_one_line();

}  // namespace tallomar
