// The password of the upload as the system's password store keeps it: a
// small modal window opened from the Public Calendar tab's toolbar ("Upload
// Password…"), with one hidden field.  OK stores what was typed under
// "Tallomar upload {url}", where tallomar-website reads it too; Cancel stores
// nothing.  The password is never shown, written to a file or logged.
#pragma once

#include <functional>
#include <string>

#include "gui/public_calendar/tab_support.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/widget.h"

namespace tallomar {

inline constexpr const char* UPLOAD_PASSWORD_TITLE = "Upload Password";

// Stores a secret under a target name (store_secret in the program).
using StoreSecret = std::function<void(const std::string& target, const std::string& secret)>;

class UploadPasswordDialog {
public:
    // The window is a child of the toolbar's top-level window.  `stored`
    // runs with a line for the status bar once a password is stored.
    UploadPasswordDialog(TabLife& life, const tk::Widget& toolbar, tk::Dialogs& dialogs, StoreSecret store,
                         std::function<void(const std::string&)> stored);
    // Closes the window when it is open.
    ~UploadPasswordDialog();
    UploadPasswordDialog(const UploadPasswordDialog&) = delete;
    UploadPasswordDialog& operator=(const UploadPasswordDialog&) = delete;

    // Opens the window, empty, for the address `url`, or raises it when open.
    void open(const std::string& url);
    // Stores the typed password and closes the window; an empty field is
    // refused in the window, a failed store shown in an error box (the
    // window stays).  True when stored.
    bool store();
    void close();
    bool is_open() const;

    const tk::Widget& window() const { return window_; }
    const tk::Widget& entry() const { return entry_; }
    // What the window says is wrong ("" when nothing).
    std::string problem() const;

private:
    void _build_window();

    TabLife& life_;
    tk::Widget toolbar_;
    tk::Dialogs& dialogs_;
    StoreSecret store_;
    std::function<void(const std::string&)> stored_;
    std::string url_;
    tk::Widget window_;
    tk::Widget entry_;
    tk::Widget problem_label_;
};

}  // namespace tallomar
