// The upload's target folder on the server, as the steps of an upload use
// it: files by their names in that folder or paths below it ("radiodns/spi/
// 3.1/SI.xml", "/" between the parts), each request answered
// done, refused or not at all.  One implementation per protocol family (SFTP
// through libssh2, FTP and FTPS through libcurl); the order of the steps and
// what is safe to remove is upload_switch's, the same for all.
#pragma once

#include <optional>
#include <string>

namespace tallomar {

// What became of one request.
enum class RemoteOutcome {
    done,
    // The server said no: nothing changed.
    refused,
    // Refused by an exclusive creation: something is there already.
    taken,
    // The connection dropped or stalled before the answer: the request may
    // or may not have been carried out.
    dropped,
    // No answer within the stall limit: as dropped, but not worth another
    // try (the limit holds for the upload as a whole).
    stalled,
    // The cancel flag was set: the request was stopped where it stood.
    cancelled,
};

class RemoteFolder {
public:
    virtual ~RemoteFolder() = default;

    // Writes `bytes` to the new file `name`.  Where the protocol can (SFTP),
    // the file is created exclusively: taken when anything is there
    // already, a symbolic link included, which is never followed.
    virtual RemoteOutcome create(const std::string& name, const std::string& bytes) = 0;
    // Whether rename() puts a file over an existing one in one step, so that
    // the name always holds one of the two (OpenSSH's posix-rename).  When
    // not, a rename may or may not replace, as the server does it.
    virtual bool replaces_atomically() const = 0;
    virtual RemoteOutcome rename(const std::string& from, const std::string& to) = 0;
    virtual RemoteOutcome remove(const std::string& name) = 0;
    // Creates the folder `name` (a path below the folder) when it is
    // missing; done when it is there already.  Its parent is there.  A
    // folder that has no subfolders to make keeps this.
    virtual RemoteOutcome make_folder(const std::string& name) {
        (void)name;
        return RemoteOutcome::done;
    }
    // Whether `name` is there; nothing when the server did not say.
    virtual std::optional<bool> exists(const std::string& name) = 0;
    // The next request goes over a new connection (after one that dropped,
    // stalled or was cancelled).
    virtual void reconnect() = 0;
    // Why the last request that was not done failed, as the messages say
    // it ("the server refused to write in the folder: …").
    virtual std::string last_error() const = 0;
    // Whether the step that met it belongs in the message before it: not
    // for a failure any step would have met (no connection, a refused login
    // or key, the host key, a missing folder).
    virtual bool last_error_names_step() const { return true; }
};

}  // namespace tallomar
