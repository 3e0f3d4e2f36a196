// The program's typed errors.  Each carries the message shown to the user and
// names its kind in words, so a caller can report "Kind: message" on one line.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>

namespace tallomar {

class Error : public std::runtime_error {
public:
    // A NUL character (a path typed with one, say) is kept as the escape
    // "\x00": the message is never cut short at it.
    explicit Error(const std::string& message);
    explicit Error(const char* message) : Error(std::string(message)) {}
    virtual const char* kind() const noexcept = 0;
};

// A setting is missing or unusable, or a settings file cannot be understood.
class ConfigurationError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "Configuration error"; }
};

// Nothing exists at a path; the message is the path itself.
class FileNotFoundError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "File not found"; }
};

// The operating system refused a file operation; the message names the path
// and carries the system's own text.
class FileError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "File error"; }
};

// The public selection file cannot be understood.
class SelectionFileError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "Selection file error"; }
};

// The scheduler file's content cannot be read as text, or gives no usable week.
class SchedulerFileError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "Scheduler file error"; }
};

// The scheduler file was read but holds not a single event section (it is
// empty, or was caught half-written): nothing of it can be shown or published.
class NoEventsError : public SchedulerFileError {
public:
    using SchedulerFileError::SchedulerFileError;
};

// A week cannot be computed.
class ScheduleError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "Schedule error"; }
};

// A file chosen as a picture is not one that can be published: too large,
// not a PNG or JPEG, or damaged; the message names the file.
class PictureError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "Picture error"; }
};

// A program's output could not be written (a full disk, a closed pipe).
class OutputError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "Output error"; }
};

// Uploading the published files to the station's web server failed; the
// message names the address and the reason.
class UploadError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "Upload error"; }
};

// The system's store of passwords could not be reached or refused a request.
class CredentialStoreError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "Credential store error"; }
};

// The window toolkit refused a call; the message is the toolkit's own text.
class ToolkitError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "Toolkit error"; }
};

// A command line the program does not understand: an unknown option, a
// missing or bad value.
class UsageError : public Error {
public:
    using Error::Error;
    const char* kind() const noexcept override { return "Usage error"; }
};

// "Kind: message" for the program's errors, "Error: message" for any other,
// on one line: control characters in the message are written as escapes.
std::string describe_error(const std::exception& error);

// Ends a command on an error: what standard output holds so far is flushed,
// then the one-line description goes to standard error.  Returns the exit
// status 1.
int report_failure(const std::exception& error);

// The process's standard output and error, for the defaults of options that
// headers name without including <iostream>.
std::ostream* standard_output();
std::ostream* standard_error();

}  // namespace tallomar
