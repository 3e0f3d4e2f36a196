#include "app/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "util/errors.h"

namespace tallomar {

StandardOutput::StandardOutput() : previous_(std::cout.rdbuf(&buffer_)) {}

StandardOutput::~StandardOutput() {
    std::cout.flush();
    std::cout.rdbuf(previous_);
}

int StandardOutput::exit_status(int status) {
    std::cout.flush();  // the buffer's sync hands stdout to the system and remembers a failure
    if (buffer_.first_error == 0) return status;
    std::cerr << describe_error(OutputError("standard output: " + std::string(std::strerror(buffer_.first_error))))
              << std::endl;
    return 1;
}

// Everything goes to C's stdout, which buffers it; a write fails when that
// buffer is handed to the system, and errno then says why.
int StandardOutput::Buffer::overflow(int c) {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char byte = static_cast<char>(c);
    return put(&byte, 1) ? c : traits_type::eof();
}

std::streamsize StandardOutput::Buffer::xsputn(const char* text, std::streamsize size) {
    return put(text, static_cast<std::size_t>(size)) ? size : 0;
}

int StandardOutput::Buffer::sync() {
    if (std::fflush(stdout) == 0) return 0;
    remember(errno);
    return -1;
}

bool StandardOutput::Buffer::put(const char* text, std::size_t size) {
    if (std::fwrite(text, 1, size, stdout) == size) return true;
    remember(errno);
    return false;
}

void StandardOutput::Buffer::remember(int error) {
    if (first_error == 0) first_error = error != 0 ? error : EIO;
}

}  // namespace tallomar
