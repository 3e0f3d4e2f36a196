/*
 * Runs the website's upload and the test of its settings on one background task, and puts three
 * upload buttons in the tab's toolbar. Both runs start on the toolkit's thread: they refuse while
 * the task is busy, read settings.json again, disable the buttons and give the work its own copy
 * of the settings. The work looks up the password and calls the services, but touches no widget
 * itself: status lines, boxes and the re-enabling of the buttons go back through post.
 */
#include "gui/public_calendar/upload_actions.h"

#include <memory>
#include <utility>

#include "public/website_generator.h"
#include "util/errors.h"
#include "util/text.h"

namespace tallomar {
namespace {

using namespace public_tab;


}  // namespace

// The file under way is one more than those done: with 1 of 4 done the line reads "Uploading 2 of
// 4…". Callers keep done below total, or 4 of 4 would read as a fifth file.
std::string upload_progress_text(std::size_t done, std::size_t total) {
    return "Uploading " + std::to_string(done + 1) + " of " + std::to_string(total) + "\u2026";
}

// The order of the members matters: services_ is declared before the dialogs, which take
// store_password from it once the parameter has been moved from, and task_ comes last, so that it
// is destroyed first, while what its work uses still exists.
UploadActions::UploadActions(TabLife& life, const tk::Widget& toolbar, SettingsStore& settings, tk::Dialogs& dialogs,
                             UploadServices services, std::function<void(const std::string&)> show_status)
    : life_(life),
      toolbar_(toolbar),
      settings_(settings),
      dialogs_(dialogs),
      services_(std::move(services)),
      show_status_(std::move(show_status)),
      password_(life, toolbar, dialogs, services_.store_password, [this](const std::string& line) { _show_status(line); }),
      settings_dialog_(life, toolbar, settings, dialogs, services_.store_password, [this] { test_settings(); },
                       [this](const std::string& line) { _show_status(line); }),
      task_(life.interp) {}

void UploadActions::build() {
    // In the toolbar's group of saving and publishing, after Generate Website.
    const tk::Widget group = child(toolbar_, "actions");
    // The buttons are children of the toolbar and only packed inside the group, so _set_busy finds
    // them as child(toolbar_, name).
    const auto button = [&](const char* name, const char* text, tk::Callback command) {
        make(child(toolbar_, name), "ttk::button", {{"-text", text}, {"-command", life_.command(toolbar_, std::move(command))}})
            .pack({{"-in", group.path()}, {"-side", "left"}, {"-padx", 2}});
    };
    button("upload_settings", "Upload\u2026", [this] { open_settings_dialog(); });
    button("test_upload", TEST_UPLOAD_TITLE, [this] { test_settings(); });
    button("upload_password", "Upload Password\u2026", [this] { open_password_dialog(); });
}

std::optional<Settings> UploadActions::_read_upload_settings(const char* title) {
    try {
        return settings_.reload();
    } catch (const std::exception& error) {
        dialogs_.show_error(title, "The upload settings could not be read.\n\n" + describe_error(error));
        return std::nullopt;
    }
}

bool UploadActions::uploads() {
    try {
        return settings_.reload().sets_upload();
    } catch (const std::exception&) {
        return false;
    }
}

UploadOptions UploadActions::_options(const Settings& settings, const std::atomic<bool>& cancelled) const {
    // Called on the task's thread, so that the password look-up does not hold up the window. The
    // options keep a pointer to the task's flag, so that a later cancel is seen; they must not
    // outlive the run.
    UploadOptions options = upload_options(settings, std::nullopt);
    options.password = services_.find_password(options.target.url);
    options.cancel = &cancelled;
    return options;
}

void UploadActions::_set_busy(bool busy) {
    // Once the widgets are destroyed their toolkit commands are gone, and configure would fail.
    if (life_.destroyed) return;
    for (const char* name : {"generate", "test_upload"})
        child(toolbar_, name).configure({{"-state", busy ? "disabled" : "normal"}});
}

void UploadActions::_show_status(const std::string& text) {
    if (show_status_) show_status_(text);
}

bool UploadActions::upload(WrittenPublication written) {
    // Uploads and tests share task_, so either refuses while the other runs. An early return drops
    // written, and the folder's lock with it.
    if (busy()) return false;
    const std::optional<Settings> settings = _read_upload_settings(UPLOAD_TITLE);
    if (!settings || !settings->sets_upload()) return false;
    const std::string url = one_line(*settings->upload_url);
    // Shared, as the task's work is copied; the work alone uses it.
    auto held = std::make_shared<WrittenPublication>(std::move(written));
    _set_busy(true);
    task_.start([this, settings = *settings, url, held](const tk::BackgroundTask::Post& post,
                                                        const std::atomic<bool>& cancelled) {
        // Given back when the upload ends, however it ends.
        const std::unique_ptr<FolderLock> lock = std::move(held->lock);
        // Refers into held, which the work keeps alive; the posted step takes only the count, as
        // it may run after the work has ended.
        const std::vector<FileContent>& files = held->publication.files;
        try {
            // Built inside the try, so that a failed password look-up is reported like a failed
            // transfer.
            UploadOptions options = _options(settings, cancelled);
            options.local_folder = held->publication.folder;
            services_.upload(options, files, [&](std::size_t done, std::size_t total) {
                if (done < total) post([this, done, total] { _show_status(upload_progress_text(done, total)); });
            });
            post([this, url, count = files.size()] {
                _set_busy(false);
                _show_status("Uploaded: " + url + " (" + std::to_string(count) + " files)");
            });
        } catch (const std::exception& error) {
            // The text is taken now, as the exception is gone once the posted step runs.
            post([this, url, line = describe_error(error)] {
                _set_busy(false);
                _show_status("Upload failed: " + url);
                dialogs_.show_error(UPLOAD_TITLE, "The website was generated, but it could not be uploaded; its "
                                                  "files stay in the export folder.\n\n" + line);
            });
        }
    });
    return true;
}

// The settings window's test button ends here too, and _set_busy does not disable that one, hence
// the check of busy() here.
void UploadActions::test_settings() {
    if (busy()) return;
    const std::optional<Settings> settings = _read_upload_settings(TEST_UPLOAD_TITLE);
    if (!settings) return;
    if (!settings->sets_upload()) {
        dialogs_.show_info(TEST_UPLOAD_TITLE, "No upload address is set.\n\nTo upload the website after Generate "
                                              "Website, set the server and its folder with Upload\u2026 in this "
                                              "toolbar.");
        return;
    }
    const std::string url = one_line(*settings->upload_url);
    _set_busy(true);
    _show_status("Testing the upload settings: " + url + "\u2026");
    task_.start([this, settings = *settings, url](const tk::BackgroundTask::Post& post,
                                                  const std::atomic<bool>& cancelled) {
        try {
            services_.test(_options(settings, cancelled));
            post([this, url] {
                _set_busy(false);
                _show_status("Upload settings work: " + url);
                dialogs_.show_info(TEST_UPLOAD_TITLE, "Upload settings work: " + url);
            });
        } catch (const std::exception& error) {
            post([this, url, line = describe_error(error)] {
                _set_busy(false);
                _show_status("Upload settings failed: " + url);
                dialogs_.show_error(TEST_UPLOAD_TITLE, line);
            });
        }
    });
}

void UploadActions::open_password_dialog() {
    const std::optional<Settings> settings = _read_upload_settings(UPLOAD_PASSWORD_TITLE);
    if (!settings) return;
    if (!settings->sets_upload()) {
        dialogs_.show_info(UPLOAD_PASSWORD_TITLE, "Set the upload address with Upload\u2026 first: the password "
                                                  "is stored for that address.");
        return;
    }
    password_.open(*settings->upload_url);
}

}  // namespace tallomar
