#include "app/program_end.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "util/errors.h"

namespace tallomar {
namespace {

// The line of the exception being handled, or of an end without one.
std::string current_error_line() noexcept {
    try {
        const std::exception_ptr error = std::current_exception();
        if (!error) return "Error: the program stopped on an internal error";
        std::rethrow_exception(error);
    } catch (const std::exception& error) {
        try {
            return describe_error(error);
        } catch (...) {
            return std::string("Error: ") + error.what();
        }
    } catch (...) {
        return "Error: the program stopped on an error of unknown kind";
    }
}

// Standard output so far, then the line of the exception being handled.
void report_current_error() noexcept {
    try {
        std::cout.flush();
    } catch (...) {
    }
    std::fputs((current_error_line() + "\n").c_str(), stderr);
    std::fflush(stderr);
}

[[noreturn]] void end_in_one_line() noexcept {
    report_current_error();
    // At once: other threads may still run, so no destructors of statics.
    std::_Exit(1);
}

}  // namespace

int run_to_the_end(const std::function<int()>& program) noexcept {
    try {
        return program();
    } catch (...) {
        report_current_error();
        return 1;
    }
}

void end_uncaught_errors_in_one_line() { std::set_terminate(end_in_one_line); }

}  // namespace tallomar
