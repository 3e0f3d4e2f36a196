// Where the website is uploaded, in a small window opened from the Public
// Calendar tab's toolbar ("Upload…"): the protocol, server, port, user and
// folder that make settings.json's upload_url, the key, known-hosts and CA
// files, whether plain FTP is allowed, and the password, which goes to the
// system's password store under the address (never to the file).  Test
// Upload Settings saves what the window holds and tests it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/public_calendar/tab_support.h"
#include "gui/public_calendar/upload_password_dialog.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/variable.h"
#include "gui/tk/widget.h"
#include "source/settings_store.h"

namespace tallomar {

inline constexpr const char* UPLOAD_SETTINGS_TITLE = "Upload";
// The protocols as the window lists them, in UploadTarget::Protocol's order.
inline constexpr const char* UPLOAD_PROTOCOL_NAMES[] = {"SFTP", "FTPS", "FTP"};

class UploadSettingsDialog {
public:
    // The window is a child of the toolbar's top-level window.  `settings`
    // is the window's store, which the keys are saved through; `store`
    // keeps the password; `test` runs Test Upload Settings on the settings
    // as saved; `stored` puts a line in the status bar.  All given by
    // reference outlive the dialog.
    UploadSettingsDialog(TabLife& life, const tk::Widget& toolbar, SettingsStore& settings, tk::Dialogs& dialogs,
                         StoreSecret store, std::function<void()> test, std::function<void(const std::string&)> stored);
    // Closes the window when it is open.
    ~UploadSettingsDialog();
    UploadSettingsDialog(const UploadSettingsDialog&) = delete;
    UploadSettingsDialog& operator=(const UploadSettingsDialog&) = delete;

    // Opens the window filled from the settings (the address taken apart),
    // or raises it when open.
    void open();
    // Saves the fields and closes the window; true when saved.  See apply().
    bool save();
    // Saves the fields, the window staying open: the address of the fields
    // (no upload when host, user, port and folder are all empty), each file
    // (its key removed when emptied), "allow plain FTP", and the password
    // when one was typed.  An address parse_upload_url refuses, plain FTP
    // not allowed, a password without an address or with a line break is
    // said in the window and nothing is saved; a failed write or store is
    // shown in an error box.  True when saved.
    bool apply();
    // Test Upload Settings: apply(), then the test when saved.
    void test();
    void close();
    bool is_open() const;

    const tk::Widget& window() const { return window_; }
    // The fields' variables, by their names in the window ("protocol",
    // "host", "port", "user", "folder", "key_file", "known_hosts",
    // "ca_file"); "allow_plain_ftp" is "1" or "0".
    tk::StringVar& field(const std::string& name);
    // The password's entry (hidden characters).
    tk::Widget password_entry() const;
    // What the window says is wrong with the fields ("" when nothing).
    std::string problem() const;

private:
    struct Fields;
    void _build_window();
    void _file_row(const tk::Widget& body, int& row, const char* name, const char* text, const std::string& hint);
    void _hint(const tk::Widget& body, int& row, const std::string& name, const std::string& text);
    void _choose_file(const char* name, const char* title);
    void _protocol_changed();
    void _show_problem(const std::string& text);
    // The address of the fields, "" for none; nothing (the problem shown)
    // when the window refuses them.
    std::optional<std::string> _address();
    // The keys of the fields with the address `url` ("" for none), and the
    // password under it; false (the reason in an error box) when they fail.
    bool _save_keys(const std::string& url);
    bool _store_password(const std::string& url, const std::string& password);

    TabLife& life_;
    tk::Widget toolbar_;
    SettingsStore& settings_;
    tk::Dialogs& dialogs_;
    StoreSecret store_;
    std::function<void()> test_;
    std::function<void(const std::string&)> stored_;
    std::unique_ptr<Fields> fields_;
    tk::Widget window_;
    tk::Widget problem_label_;
};

}  // namespace tallomar
