// The line above the status bar that says a scheduler file is not UTF-8 text
// and which code page it was read in, with "Choose encoding…" (the
// EncodingDialog); hidden while the file is UTF-8.
#pragma once

#include <string>

#include "gui/encoding_dialog.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/widget.h"
#include "source/settings_store.h"

namespace tallomar {

class CodePageBar {
public:
    // The line is packed into `window` at its bottom, above `status` (packed
    // there before it, so after it in the packing order), when shown.
    CodePageBar(const tk::Widget& window, const tk::Widget& status, SettingsStore& settings, tk::Dialogs& dialogs);

    // After a read of the file at `path`: "{file} is not UTF-8 text: it was
    // read as {code page}, {why}." with the button, or nothing when
    // `code_page` is "" (UTF-8 or UTF-16 text).
    void show(const std::string& path, const std::string& code_page);
    bool shown() const;
    std::string text() const;
    // Choose encoding…: the chooser on the file, at the code page it was read in.
    void choose();

    const tk::Widget& bar() const { return bar_; }
    EncodingDialog& chooser() { return chooser_; }

private:
    tk::Widget status_;
    SettingsStore& settings_;
    tk::Widget bar_;
    tk::Widget label_;
    EncodingDialog chooser_;
    std::string path_;
    std::string code_page_;
};

}  // namespace tallomar
