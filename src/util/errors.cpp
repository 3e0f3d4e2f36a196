/*
 * Turns exceptions into the one-line text shown to users and the exit status 1. Error's
 * constructor escapes NULs, since what() returns a C string that would end there; report_failure
 * prints what describe_error builds.
 */
#include "util/errors.h"

#include <iostream>

#include "util/text.h"

namespace tallomar {

Error::Error(const std::string& message) : std::runtime_error(replace_char(message, '\0', "\\x00")) {}

std::string describe_error(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) return one_line(std::string(own->kind()) + ": " + own->what());
    return one_line(std::string("Error: ") + error.what());
}

std::ostream* standard_output() { return &std::cout; }
std::ostream* standard_error() { return &std::cerr; }

int report_failure(const std::exception& error) {
    std::cout.flush();
    std::cerr << describe_error(error) << std::endl;
    return 1;
}

}  // namespace tallomar
