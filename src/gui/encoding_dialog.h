// The code page of a scheduler file that is not UTF-8, chosen in a small
// window ("Choose encoding…" in the line above the status bar): the code
// pages this build can read, each with the first event names of the file as
// they read in it, so that the one whose names are words can be told.  The
// choice is saved as admin_sdl_encoding; the window reads the week again as
// it hears of the change.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gui/tk/dialogs.h"
#include "gui/tk/widget.h"
#include "source/settings_store.h"

namespace tallomar {

inline constexpr const char* ENCODING_WINDOW_TITLE = "Choose Encoding";

class EncodingDialog {
public:
    // The window is a child of `owner`'s top-level window.  All given by
    // reference outlive the dialog.
    EncodingDialog(const tk::Widget& owner, SettingsStore& settings, tk::Dialogs& dialogs);
    ~EncodingDialog();
    EncodingDialog(const EncodingDialog&) = delete;
    EncodingDialog& operator=(const EncodingDialog&) = delete;

    // Opens the window on the file at `path` (read once, now), the row of
    // `current` (the code page it was read in) selected; raises it when
    // open.  A file that cannot be read is said in an error box instead.
    void open(const std::string& path, const std::string& current);
    // Saves the selected code page as admin_sdl_encoding and closes the
    // window; true when saved.  A failed write is shown in an error box.
    bool accept();
    void close();
    bool is_open() const;

    // The rows: each code page and its preview, "Нощен джаз · Утринен блок"
    // ("(no events)" when the file shows none in it).
    const std::vector<std::pair<std::string, std::string>>& rows() const { return rows_; }
    const tk::Widget& window() const { return window_; }
    const tk::Widget& list() const { return list_; }
    // Selects the row of `code_page` (nothing when it has none).
    void select(const std::string& code_page);
    // The code page of the selected row ("" when none).
    std::string selected() const;

private:
    void _build_window(const std::string& path);

    tk::Widget owner_;
    SettingsStore& settings_;
    tk::Dialogs& dialogs_;
    tk::Widget window_;
    tk::Widget list_;
    std::vector<std::pair<std::string, std::string>> rows_;
};

}  // namespace tallomar
