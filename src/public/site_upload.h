// Uploading a publication to the station's web server over SFTP, FTPS
// (explicit TLS) or plain FTP, with libcurl (and libssh2 itself for SFTP's
// files): every file to a temporary name of the run's own in the target
// folder first, then each put in the place of the old one, the page last,
// so that visitors never see a half-written page or one newer than its
// feeds, and never a name missing (upload_switch.h has the steps).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "public/remote_folder.h"
#include "source/config.h"
#include "source/upload_target.h"
#include "util/file_io.h"

namespace tallomar {

// tallomar-website's exit status when the upload failed (the local files stay).
inline constexpr int UPLOAD_FAILED_STATUS = 4;

// The environment variable a password comes from (an FTP or FTPS password,
// or the passphrase of an SFTP key).
inline constexpr const char* UPLOAD_PASSWORD_VARIABLE = "TALLOMAR_UPLOAD_PASSWORD";

struct UploadOptions {
    UploadTarget target;
    bool allow_plain_ftp = false;
    // SFTP: the private key (an agent's keys when none) and the known_hosts
    // file the server's host key must be in.
    std::optional<std::string> key_file;
    std::string known_hosts;
    // FTPS: the certificates of a private CA (the system's when none).
    std::optional<std::string> ca_file;
    std::optional<std::string> password;
    std::chrono::seconds connect_timeout{15};
    // A transfer that moves nothing for this long has stalled.
    std::chrono::seconds stall_timeout{30};
    // Set from another thread (or a signal handler), it ends the upload or
    // test at the next safe point (several times a second while connecting
    // or sending; the renames, once begun, are carried through), with
    // UploadError "{url}: the upload was cancelled", after removing the
    // temporary copies that reached the server.  Outlives the call.
    const std::atomic<bool>* cancel = nullptr;
    // The local folder the files are in (a publication's): each file goes to
    // its path below it, in the same subfolders of the target folder, which
    // are created when missing.  Empty: each file under the last part of its
    // path.
    std::string local_folder;

    // The password's bytes are cleared with the options (every copy clears its own).
    ~UploadOptions();
};

// The options settings.json gives (sets_upload() must hold), with the
// password found elsewhere.
UploadOptions upload_options(const Settings& settings, std::optional<std::string> password);

// Told before each file is sent: how many are done, of how many.
using UploadProgress = std::function<void(std::size_t done, std::size_t total)>;

// Uploads `files`, their bytes as given (nothing is read from the local
// disk), into the target folder, each under its site name (upload_site_name:
// the path it has in the export folder, so that programs/x.ics and
// images/x.png go into folders of the same names, made when missing), put in
// place in the order given once all have arrived (the page last).  A
// connection that drops is tried once
// more; a rename whose answer was lost is looked into on the server, never
// followed by a removal.  On failure the temporary files that reached the
// server are removed (when it still takes a connection), every published
// name holds its old or its new file, and UploadError says "{url}:
// {reason}"; a password is never part of a message.
void upload_files(const UploadOptions& options, const std::vector<FileContent>& files,
                  const UploadProgress& progress = {});

// The target folder as the upload's steps use it (upload_switch.h), not
// connected yet, for callers that take those steps themselves.  The options
// outlive it.
std::unique_ptr<RemoteFolder> open_upload_folder(const UploadOptions& options);

// Logs in, writes a small file under a temporary name in the target folder
// and removes it: the settings, the password and the folder's write
// permission checked without changing the site.  Throws UploadError.
void test_upload(const UploadOptions& options);

// A file's name on the server: its path below `local_folder` with "/"
// separators ("radiodns/spi/3.1/SI.xml"), or the last part of its path when
// the folder is empty or does not hold it.
std::string upload_site_name(const std::string& local_folder, const std::string& path);

// The name the password of an upload address is stored under in the
// system's password store: "Tallomar upload {url}".
std::string upload_password_target(const std::string& url);

// The password of an upload: TALLOMAR_UPLOAD_PASSWORD when set and not
// empty, else the one the system's password store keeps for the address
// (nothing when it keeps none or cannot be reached: an SFTP key may need none).
std::optional<std::string> find_upload_password(const std::string& url);

}  // namespace tallomar
