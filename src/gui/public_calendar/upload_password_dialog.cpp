/*
 * Builds the modal password window for one upload address and hands what is typed to the store
 * function it was given. The widget handles start with an empty path; open() names them and then
 * builds the window, and is_open() asks the toolkit whether that path exists, so no flag can fall
 * out of step when the window is destroyed. OK runs store(), which closes the window only after
 * the password is stored; Cancel goes straight to close().
 */
#include "gui/public_calendar/upload_password_dialog.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "public/site_upload.h"
#include "public/upload_errors.h"
#include "util/errors.h"
#include "util/secret_memory.h"
#include "util/text.h"

namespace tallomar {
namespace {

using namespace public_tab;

constexpr const char* kProblemColor = "#C62828";
// What the field shows for each character typed.
constexpr const char* kHiddenCharacter = "\u2022";

// A widget path has one dot between names, and the main window's own path is a lone dot: "." gives
// ".upload_password", while ".main" gives ".main.upload_password".
std::string window_path(const tk::Widget& widget) {
    const std::string top = widget.interpreter().call({"winfo", "toplevel", widget.path()}).text();
    return (top == "." ? "" : top) + ".upload_password";
}

}  // namespace

UploadPasswordDialog::UploadPasswordDialog(TabLife& life, const tk::Widget& toolbar, tk::Dialogs& dialogs,
                                           StoreSecret store, std::function<void(const std::string&)> stored)
    : life_(life),
      toolbar_(toolbar),
      dialogs_(dialogs),
      store_(std::move(store)),
      stored_(std::move(stored)),
      window_(life.interp, ""),
      entry_(life.interp, ""),
      problem_label_(life.interp, "") {}

// With the tab's widgets already destroyed there is nothing left to close. A toolkit error is
// swallowed, as an exception leaving a destructor would end the program.
UploadPasswordDialog::~UploadPasswordDialog() {
    if (life_.destroyed) return;
    try {
        close();
    } catch (const std::exception&) {
    }
}

bool UploadPasswordDialog::is_open() const {
    return life_.interp.call({"winfo", "exists", window_.path()}).to_bool();
}

void UploadPasswordDialog::open(const std::string& url) {
    // The address label is written once, when the window is built, and store() files the password
    // under url_. A window open for another address is therefore closed and built anew, empty; for
    // the same address it is only raised, and what was typed stays.
    if (is_open() && url != url_) close();
    url_ = url;
    if (!is_open()) {
        // A child of the main window, named once the toolbar is in it.
        window_ = tk::Widget(life_.interp, window_path(toolbar_));
        entry_ = child(child(window_, "body"), "password");
        problem_label_ = child(child(window_, "body"), "problem");
        _build_window();
    }
    tk::Interpreter& interp = life_.interp;
    interp.call({"wm", "deiconify", window_.path()});
    interp.call({"raise", window_.path()});
    interp.call({"focus", entry_.path()});
    // Modal: the main window takes no clicks while it is open.  A window
    // not yet on the screen cannot hold the grab; it takes it when mapped.
    try {
        interp.call({"grab", "set", window_.path()});
    } catch (const ToolkitError&) {
    }
}

void UploadPasswordDialog::_build_window() {
    tk::Interpreter& interp = life_.interp;
    const tk::Widget body = make_small_window(interp, window_, toolbar_, UPLOAD_PASSWORD_TITLE);

    grid(make(child(body, "address"), "ttk::label", {{"-text", "Upload address: " + one_line(url_)}}),
         {{"-row", 0}, {"-column", 0}, {"-columnspan", 2}, {"-sticky", "w"}, {"-pady", pad(0, 8)}});
    grid(make(child(body, "password_label"), "ttk::label", {{"-text", "Password:"}}),
         {{"-row", 1}, {"-column", 0}, {"-sticky", "w"}, {"-padx", pad(0, 8)}});
    grid(make(entry_, "ttk::entry", {{"-show", kHiddenCharacter}, {"-width", 32}}),
         {{"-row", 1}, {"-column", 1}, {"-sticky", "ew"}});
    grid(make(child(body, "hint"), "ttk::label",
              {{"-text", "The password of the FTPS account, or the passphrase of the SFTP key. It is kept in this "
                         "computer's password store, never in settings.json."},
               {"-wraplength", 420}}),
         {{"-row", 2}, {"-column", 0}, {"-columnspan", 2}, {"-sticky", "w"}, {"-pady", pad(8, 0)}});
    make(problem_label_, "ttk::label", {{"-text", ""}, {"-foreground", kProblemColor}, {"-wraplength", 420}});
    grid(problem_label_, {{"-row", 3}, {"-column", 0}, {"-columnspan", 2}, {"-sticky", "w"}, {"-pady", 4}});

    finish_small_window(life_, window_, body, 4, "ok", "OK", [this] { store(); }, [this] { close(); });
    // Takes the grab that open() could not take while the window was still unmapped. It is
    // guarded, as the binding may run during the tear-down of the tab.
    window_.bind("<Map>", life_.guarded([this] {
                     try {
                         life_.interp.call({"grab", "set", window_.path()});
                     } catch (const ToolkitError&) {
                     }
                 }));
}

void UploadPasswordDialog::close() {
    if (!is_open()) return;
    life_.interp.call({"grab", "release", window_.path()});
    window_.destroy();
}

std::string UploadPasswordDialog::problem() const {
    return is_open() ? problem_label_.cget("-text").text() : std::string();
}

// Each refusal leaves the window open for another try. The set of forbidden characters is given
// with its length, 3, because a plain C string would end at the NUL and leave it out of the
// search.
bool UploadPasswordDialog::store() {
    if (!is_open()) return false;
    std::string password = entry_.call({"get"}).text();
    // Its destructor clears the local copy on every way out, the early returns and exceptions
    // included.
    const struct Cleared {
        std::string& text;
        ~Cleared() { clear_secret(text); }
    } cleared{password};
    if (password.empty()) {
        problem_label_.configure({{"-text", "Enter the password."}});
        return false;
    }
    // The store would cut it at a NUL, and an FTP server end it at a line break.
    if (password.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        problem_label_.configure({{"-text", "The password cannot hold a line break or a NUL character."}});
        return false;
    }
    // The handler for CredentialStoreError has to come first, as the general one would catch it
    // too and the hint about the environment would be lost.
    try {
        store_(upload_password_target(url_), password);
    } catch (const CredentialStoreError& error) {
        // No password store on this computer (or none running): the
        // environment can hold the password instead.
        std::string hint = password_store_hint();
        // The hint becomes a sentence of its own here. The cast to unsigned char is needed because
        // toupper is undefined for negative char values.
        hint[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(hint[0])));
        dialogs_.show_error(UPLOAD_PASSWORD_TITLE,
                            "The password could not be stored.\n\n" + describe_error(error) + "\n\n" + hint + ".");
        return false;
    } catch (const std::exception& error) {
        dialogs_.show_error(UPLOAD_PASSWORD_TITLE,
                            "The password could not be stored.\n\n" + describe_error(error));
        return false;
    }
    close();
    if (stored_) stored_("Upload password stored for " + one_line(url_));
    return true;
}

}  // namespace tallomar
