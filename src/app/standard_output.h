// Standard output that remembers why a write to it failed, so that a program
// whose report was lost (a full disk, a closed descriptor) does not end as if
// it had succeeded.
#pragma once

#include <streambuf>

namespace tallomar {

class StandardOutput {
public:
    // From now on std::cout writes through here (until the object goes).
    StandardOutput();
    ~StandardOutput();
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // `status` once everything written has gone out; when a write failed,
    // "Output error: standard output: {reason}" on the error stream and 1.
    int exit_status(int status);

private:
    class Buffer : public std::streambuf {
    public:
        // The system's error number of the first write that failed, or 0.
        int first_error = 0;

    protected:
        int overflow(int c) override;
        std::streamsize xsputn(const char* text, std::streamsize size) override;
        int sync() override;

    private:
        bool put(const char* text, std::size_t size);
        void remember(int error);
    };

    Buffer buffer_;
    std::streambuf* previous_;
};

}  // namespace tallomar
