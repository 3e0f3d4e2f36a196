// The Public Calendar tab's side of uploading the website to the station's
// web server (settings.json's upload_url): the upload after Generate
// Website, and Upload…, Test Upload Settings and Upload Password… in the
// toolbar.  The
// transfers run off the toolkit's thread (tk::BackgroundTask), the window
// stays usable, and the status bar follows them ("Uploading 2 of 4…").
// While one runs, Generate Website and Test Upload Settings are disabled;
// closing the tab cancels it and waits for its thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/public_calendar/tab_support.h"
#include "gui/public_calendar/upload_password_dialog.h"
#include "gui/public_calendar/upload_settings_dialog.h"
#include "gui/tk/background_task.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/widget.h"
#include "public/site_upload.h"
#include "public/website_generator.h"
#include "source/settings_store.h"
#include "util/credential_store.h"

namespace tallomar {

inline constexpr const char* UPLOAD_TITLE = "Upload";
inline constexpr const char* TEST_UPLOAD_TITLE = "Test Upload Settings";

// What the upload does beyond the window, replaced in tests: the transfer
// and the test of the settings (both run off the toolkit's thread), the
// password's look-up (the same) and its store (on the toolkit's thread).
struct UploadServices {
    std::function<void(const UploadOptions&, const std::vector<FileContent>&, const UploadProgress&)> upload =
        upload_files;
    std::function<void(const UploadOptions&)> test = test_upload;
    std::function<std::optional<std::string>(const std::string& url)> find_password = find_upload_password;
    StoreSecret store_password = store_secret;
};

// "Uploading {n} of {total}…" while the file n of total is on its way
// (`done` files before it).
std::string upload_progress_text(std::size_t done, std::size_t total);

class UploadActions {
public:
    // The buttons in `toolbar`, made by build() after the publish bar's.
    // `settings` is the window's store: it reads settings.json again before
    // each use, so that an address set while the window is open is used.
    // `show_status` puts a line in the window's status bar.
    UploadActions(TabLife& life, const tk::Widget& toolbar, SettingsStore& settings, tk::Dialogs& dialogs,
                  UploadServices services, std::function<void(const std::string&)> show_status);
    UploadActions(const UploadActions&) = delete;
    UploadActions& operator=(const UploadActions&) = delete;

    void build();

    // Whether settings.json names an upload address (read afresh); a
    // settings file that cannot be read counts as none.
    bool uploads();
    // Uploads the files of a publication just written (their bytes as
    // written, never read back from the folder) to upload_url, off the
    // toolkit's thread, holding the folder's lock of the publication until
    // the upload has ended: the status bar shows the progress and then
    // "Uploaded: {url} ({n} files)"; a failure is shown in an error box
    // ("Upload error: {url}: {reason}"), the local files stay.  Nothing (and
    // false; the lock given back) when an upload or test runs already or the
    // settings name no address; true when the upload has started.
    bool upload(WrittenPublication written);
    // Test Upload Settings: logs in and writes and removes a test file, off
    // the toolkit's thread, then says "Upload settings work: {url}" or the
    // error.  Without an upload address it says how to set one.
    void test_settings();
    // Upload Password…: the password window for the upload address, or a
    // box saying to set the address first.
    void open_password_dialog();
    // Upload…: the window of the upload's settings.
    void open_settings_dialog() { settings_dialog_.open(); }

    // True while an upload or a test runs.
    bool busy() const { return task_.running(); }
    // Cancels what runs and waits for it to end (the tab's widgets are going).
    void stop() { task_.stop(); }

    UploadPasswordDialog& password_dialog() { return password_; }
    UploadSettingsDialog& settings_dialog() { return settings_dialog_; }

private:
    // The settings as settings.json holds them now (the store reads it
    // again); nothing (the reason in an error box titled `title`) when the
    // file cannot be read.
    std::optional<Settings> _read_upload_settings(const char* title);
    // The options of the settings, the password looked up (on the task's
    // thread) and the task's cancel flag set.
    UploadOptions _options(const Settings& settings, const std::atomic<bool>& cancelled) const;
    // Disables or enables Generate Website and Test Upload Settings.
    void _set_busy(bool busy);
    void _show_status(const std::string& text);

    TabLife& life_;
    tk::Widget toolbar_;
    SettingsStore& settings_;
    tk::Dialogs& dialogs_;
    UploadServices services_;
    std::function<void(const std::string&)> show_status_;
    UploadPasswordDialog password_;
    UploadSettingsDialog settings_dialog_;
    tk::BackgroundTask task_;
};

}  // namespace tallomar
