/*
 * Shows the upload's settings in a window, checks them and writes them to settings.json, with the
 * password going to the password store instead. The text fields and the tick box are bound to
 * toolkit variables in Fields, which outlive the window; open() fills them from the settings each
 * time it builds the window. Save and the test button both go through apply(), which composes and
 * checks the address, saves the keys and then stores a typed password. Save then closes the
 * window, while the test leaves it open and runs the callback on what was just saved.
 */
#include "gui/public_calendar/upload_settings_dialog.h"

#include <filesystem>
#include <map>
#include <string_view>
#include <utility>

#include "public/site_upload.h"
#include "source/upload_target.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/secret_memory.h"
#include "util/text.h"

namespace tallomar {
namespace {

using namespace public_tab;

constexpr const char* kProblemColor = "#C62828";
constexpr const char* kHiddenCharacter = "\u2022";
constexpr const char* kDefaultKnownHosts = "~/.ssh/known_hosts";
// Each name is at once the key of a variable in Fields and the name of its input widget in the
// body, so a name changed here must change in open(), _build_window() and _address() too.
constexpr const char* kTextFields[] = {"protocol", "host",     "port",        "user",
                                       "folder",   "key_file", "known_hosts", "ca_file"};

std::string window_path(const tk::Widget& widget) {
    const std::string top = widget.interpreter().call({"winfo", "toplevel", widget.path()}).text();
    return (top == "." ? "" : top) + ".upload_settings";
}

// The position in UPLOAD_PROTOCOL_NAMES is taken as the enum's value, so the names and the
// enumerators must stay in the same order; open() uses the same rule the other way round. A name
// not in the list counts as SFTP.
UploadTarget::Protocol protocol_of(const std::string& name) {
    for (std::size_t i = 0; i < std::size(UPLOAD_PROTOCOL_NAMES); ++i)
        if (name == UPLOAD_PROTOCOL_NAMES[i]) return static_cast<UploadTarget::Protocol>(i);
    return UploadTarget::Protocol::sftp;
}

// The folder as the window shows it: "~/www/" for one below the login's home.
std::string shown_folder(const UploadTarget& target) {
    // The address writes the login's home as "/~/", so "/~/www/" is shown as "~/www/"; an absolute
    // path such as "/var/www/" is shown unchanged.
    const std::string path = target.folder_path();
    return path.starts_with("/~/") ? path.substr(1) : path;
}

// A file's key: the path typed, or removed when the field is emptied (an
// empty key in the file stays as it is).
void set_file_key(std::optional<std::string>& key, const std::string& typed) {
    if (!typed.empty()) key = typed;
    else if (key && !key->empty()) key.reset();
}

}  // namespace

// The variables are made once for the dialog's life, not once per window, so field() works with
// the window closed and the trace on the protocol is set only once. The password has no variable
// here.
struct UploadSettingsDialog::Fields {
    explicit Fields(tk::Interpreter& interp) : allow_plain_ftp(interp) {
        for (const char* name : kTextFields) text.emplace(name, tk::StringVar(interp));
    }
    std::map<std::string, tk::StringVar, std::less<>> text;
    tk::StringVar allow_plain_ftp;
};

UploadSettingsDialog::UploadSettingsDialog(TabLife& life, const tk::Widget& toolbar, SettingsStore& settings,
                                           tk::Dialogs& dialogs, StoreSecret store, std::function<void()> test,
                                           std::function<void(const std::string&)> stored)
    : life_(life),
      toolbar_(toolbar),
      settings_(settings),
      dialogs_(dialogs),
      store_(std::move(store)),
      test_(std::move(test)),
      stored_(std::move(stored)),
      fields_(std::make_unique<Fields>(life.interp)),
      window_(life.interp, ""),
      problem_label_(life.interp, "") {
    // Runs at every write to the variable, by the combobox or by open(). While open() fills the
    // fields the window does not exist yet, so _protocol_changed() returns at once, and
    // _build_window() calls it again at its end.
    field("protocol").trace_write(life_.guarded([this] { _protocol_changed(); }));
}

UploadSettingsDialog::~UploadSettingsDialog() {
    if (life_.destroyed) return;
    try {
        close();
    } catch (const std::exception&) {
    }
}

// The tick box's variable is held apart from the text fields, which open() empties in one loop. An
// unknown name makes at() throw std::out_of_range.
tk::StringVar& UploadSettingsDialog::field(const std::string& name) {
    if (name == "allow_plain_ftp") return fields_->allow_plain_ftp;
    return fields_->text.at(name);
}

// The password is read straight from its entry, so destroying the window takes the typed text with
// it, and open() has nothing to fill in.
tk::Widget UploadSettingsDialog::password_entry() const { return child(child(window_, "body"), "password"); }

bool UploadSettingsDialog::is_open() const {
    return life_.interp.call({"winfo", "exists", window_.path()}).to_bool();
}

void UploadSettingsDialog::open() {
    // Only a new window is filled from the settings; one already open is just raised, so that
    // edits not yet saved stay.
    if (!is_open()) {
        window_ = tk::Widget(life_.interp, window_path(toolbar_));
        problem_label_ = child(child(window_, "body"), "problem");
        const Settings& settings = settings_.settings();
        // The variables still hold what the last window left, even if it was cancelled. They are
        // emptied first, as the address parts below are set only when there is an address.
        for (auto& [name, var] : fields_->text) var.set("");
        field("protocol").set(UPLOAD_PROTOCOL_NAMES[0]);
        if (settings.sets_upload()) {
            const UploadTarget target = parse_upload_url(*settings.upload_url);
            field("protocol").set(UPLOAD_PROTOCOL_NAMES[static_cast<std::size_t>(target.protocol)]);
            field("host").set(target.host);
            // Port 0 stands for none given and shows as an empty field, while 2222 shows as
            // "2222".
            field("port").set(target.port ? std::to_string(target.port) : "");
            field("user").set(target.user);
            field("folder").set(shown_folder(target));
        }
        field("key_file").set(settings.upload_key_file.value_or(""));
        field("known_hosts").set(settings.upload_known_hosts.value_or(""));
        field("ca_file").set(settings.upload_ca_file.value_or(""));
        field("allow_plain_ftp").set(settings.upload_allow_plain_ftp.value_or(false) ? "1" : "0");
        _build_window();
    }
    tk::Interpreter& interp = life_.interp;
    interp.call({"wm", "deiconify", window_.path()});
    interp.call({"raise", window_.path()});
    interp.call({"focus", child(child(window_, "body"), "host").path()});
}

// Takes two grid rows and leaves row at the next free one: from 5, the label and the line go in
// row 5, the hint in row 6, and row ends at 7. The entry and its button are children of the body,
// where _protocol_changed() looks for them, and are only packed inside the line; the line is made
// first, so that it does not lie over them. The Browse command keeps the name and text pointers,
// so both must be string literals.
void UploadSettingsDialog::_file_row(const tk::Widget& body, int& row, const char* name, const char* text,
                                     const std::string& hint) {
    grid(make(child(body, std::string(name) + "_label"), "ttk::label", {{"-text", text}}),
         {{"-row", row}, {"-column", 0}, {"-sticky", "w"}, {"-padx", pad(0, 8)}, {"-pady", 2}});
    const tk::Widget line = make(child(body, std::string(name) + "_line"), "ttk::frame");
    grid(line, {{"-row", row++}, {"-column", 1}, {"-sticky", "ew"}, {"-pady", 2}});
    make(child(body, name), "ttk::entry", {{"-textvariable", field(name).name()}, {"-width", 40}})
        .pack({{"-in", line.path()}, {"-side", "left"}, {"-fill", "x"}, {"-expand", 1}});
    make(child(body, std::string(name) + "_browse"), "ttk::button",
         {{"-text", "Browse\u2026"}, {"-command", life_.command(window_, [this, name, text] { _choose_file(name, text); })}})
        .pack({{"-in", line.path()}, {"-side", "left"}, {"-padx", pad(6, 0)}});
    _hint(body, row, std::string(name) + "_hint", hint);
}

// A line of small print under a field.
void UploadSettingsDialog::_hint(const tk::Widget& body, int& row, const std::string& name, const std::string& text) {
    grid(make(child(body, name), "ttk::label", {{"-text", text}, {"-wraplength", 520}}),
         {{"-row", row++}, {"-column", 1}, {"-sticky", "w"}, {"-pady", pad(0, 2)}});
}

void UploadSettingsDialog::_build_window() {
    const tk::Widget body = make_small_window(life_.interp, window_, toolbar_, UPLOAD_SETTINGS_TITLE);
    int row = 0;
    // The label and its input share a row, so only the second grid call moves row on.
    const auto labelled = [&](const char* name, const char* text, const tk::Widget& input) {
        grid(make(child(body, std::string(name) + "_label"), "ttk::label", {{"-text", text}}),
             {{"-row", row}, {"-column", 0}, {"-sticky", "w"}, {"-padx", pad(0, 8)}, {"-pady", 2}});
        grid(input, {{"-row", row++}, {"-column", 1}, {"-sticky", "ew"}, {"-pady", 2}});
    };
    const auto entry = [&](const char* name, int width) {
        return make(child(body, name), "ttk::entry", {{"-textvariable", field(name).name()}, {"-width", width}});
    };
    // The protocol and the port on one line.
    const tk::Widget protocol_line = make(child(body, "protocol_line"), "ttk::frame");
    labelled("protocol", "Protocol:", protocol_line);
    make(child(body, "protocol"), "ttk::combobox",
         {{"-textvariable", field("protocol").name()},
          {"-values", tk::Obj::list(std::vector<tk::Obj>(std::begin(UPLOAD_PROTOCOL_NAMES), std::end(UPLOAD_PROTOCOL_NAMES)))},
          {"-state", "readonly"},
          {"-width", 8}})
        .pack({{"-in", protocol_line.path()}, {"-side", "left"}});
    make(child(body, "port_label"), "ttk::label", {{"-text", "Port:"}})
        .pack({{"-in", protocol_line.path()}, {"-side", "left"}, {"-padx", pad(16, 6)}});
    entry("port", 7).pack({{"-in", protocol_line.path()}, {"-side", "left"}});
    make(child(body, "port_hint"), "ttk::label", {{"-text", ""}})
        .pack({{"-in", protocol_line.path()}, {"-side", "left"}, {"-padx", pad(8, 0)}});
    labelled("host", "Server:", entry("host", 40));
    labelled("user", "User:", entry("user", 40));
    labelled("folder", "Folder:", entry("folder", 40));
    _hint(body, row, "folder_hint", "The web folder, such as /var/www/program/, or ~/www/ below the login's home folder.");
    _file_row(body, row, "key_file", "Key file (SFTP):", "Empty to use the keys of the SSH agent.");
    _file_row(body, row, "known_hosts", "Known hosts (SFTP):",
              "Empty for the default, " + expand_user(kDefaultKnownHosts) + ".");
    _file_row(body, row, "ca_file", "CA file (FTPS):", "Empty for the system's certificates.");
    grid(make(child(body, "allow_plain_ftp"), "ttk::checkbutton",
              {{"-text", "Allow plain FTP"}, {"-variable", field("allow_plain_ftp").name()}}),
         {{"-row", row++}, {"-column", 1}, {"-sticky", "w"}, {"-pady", pad(2, 0)}});
    _hint(body, row, "plain_warning",
          "Plain FTP sends the password in clear text: anyone on the way can read it. Use it only where the server "
          "offers neither SFTP nor FTPS.");
    labelled("password", "Password:", make(child(body, "password"), "ttk::entry", {{"-show", kHiddenCharacter}, {"-width", 32}}));
    _hint(body, row, "password_hint",
          "The password of the FTP account, or the passphrase of the SFTP key; kept in this computer's password "
          "store, never in settings.json. Empty keeps the one stored.");
    // In row 15, across both columns and just above the buttons; it stays empty until
    // _show_problem() fills it.
    make(problem_label_, "ttk::label", {{"-text", ""}, {"-foreground", kProblemColor}, {"-wraplength", 600}});
    grid(problem_label_, {{"-row", row++}, {"-column", 0}, {"-columnspan", 2}, {"-sticky", "w"}, {"-pady", 2}});

    finish_small_window(life_, window_, body, row, "save", "Save", [this] { save(); }, [this] { close(); });
    // This button goes into the "buttons" frame inside the body, so it can be made only after
    // finish_small_window() has built the end of the window. Packed at the left, it stands apart
    // from Save and Cancel.
    make(child(child(body, "buttons"), "test"), "ttk::button",
         {{"-text", "Test Upload Settings"}, {"-command", life_.command(window_, [this] { test(); })}})
        .pack({{"-side", "left"}});
    // The widgets exist only now, so this call gives them the states and the port hint for the
    // protocol that open() has set.
    _protocol_changed();
}

// The fields of other protocols are disabled, and the port's hint names the
// protocol's own.
void UploadSettingsDialog::_protocol_changed() {
    if (!is_open()) return;
    const UploadTarget::Protocol protocol = protocol_of(field("protocol").get());
    const tk::Widget body = child(window_, "body");
    // Handles an input together with its Browse button. The tick box has no such button, hence the
    // check that the widget exists. A disabled field keeps its text, and _save_keys() still saves
    // it, so switching the protocol to and fro loses no path.
    const auto enable = [&](const char* name, bool on) {
        for (const std::string& part : {std::string(name), std::string(name) + "_browse"}) {
            const tk::Widget widget = child(body, part);
            if (life_.interp.call({"winfo", "exists", widget.path()}).to_bool())
                widget.configure({{"-state", on ? "normal" : "disabled"}});
        }
    };
    enable("key_file", protocol == UploadTarget::Protocol::sftp);
    enable("known_hosts", protocol == UploadTarget::Protocol::sftp);
    enable("ca_file", protocol == UploadTarget::Protocol::ftps);
    enable("allow_plain_ftp", protocol == UploadTarget::Protocol::ftp);
    child(body, "port_hint")
        .configure({{"-text", std::string("Empty for the protocol's own (") +
                                  (protocol == UploadTarget::Protocol::sftp ? "22" : "21") + ")."}});
}

void UploadSettingsDialog::_choose_file(const char* name, const char* title) {
    // The file box opens in the folder of the path typed: "~/.ssh/id_key" opens the .ssh folder in
    // the home. An empty field, a bare file name, which has no parent, or a folder that does not
    // exist falls back to ~/.ssh, and to the home folder if that is missing too. The error_code
    // form of is_directory keeps an unreadable path from throwing.
    const std::string typed = expand_user(trim(field(name).get()));
    std::error_code error;
    std::string folder = typed.empty() ? "" : path_text(to_path(typed).parent_path());
    if (folder.empty() || !std::filesystem::is_directory(to_path(folder), error)) {
        const std::string ssh = expand_user("~/.ssh");
        folder = std::filesystem::is_directory(to_path(ssh), error) ? ssh : expand_user("~");
    }
    std::string heading = title;
    // The row's label serves as the box's title without its colon: "CA file (FTPS):" becomes "CA
    // file (FTPS)".
    if (heading.ends_with(':')) heading.pop_back();
    const std::optional<std::string> chosen = dialogs_.choose_file(folder, heading, {{"All files", {"*"}}});
    if (chosen) field(name).set(*chosen);
}

void UploadSettingsDialog::close() {
    // There is no grab to release, as this window is not modal. The variables keep their values
    // until the next open() sets them again.
    if (is_open()) window_.destroy();
}

std::string UploadSettingsDialog::problem() const {
    return is_open() ? problem_label_.cget("-text").text() : std::string();
}

void UploadSettingsDialog::_show_problem(const std::string& text) { problem_label_.configure({{"-text", text}}); }

// Has three results: the composed address, an empty string when no address is wanted, and nothing
// when the input is wrong and the reason already stands in the window. Callers must tell the last
// two apart, as the empty string makes _save_keys() remove the address.
std::optional<std::string> UploadSettingsDialog::_address() {
    UploadAddress address;
    address.protocol = protocol_of(field("protocol").get());
    address.host = trim(field("host").get());
    address.port = trim(field("port").get());
    address.user = trim(field("user").get());
    address.folder = trim(field("folder").get());
    // The protocol is left out of this test, because the combobox always holds one; a protocol
    // alone is not an address.
    if (address.host.empty() && address.port.empty() && address.user.empty() && address.folder.empty())
        return std::string();
    // These characters divide the parts of a URL. A server typed as "example.org/www" would
    // otherwise be read back as a server and a folder, so it is refused before the address is
    // composed.
    if (address.host.find_first_of(" \t/@?#") != std::string::npos) {
        _show_problem("The server's name cannot hold a space or any of / @ ? #.");
        return std::nullopt;
    }
    const std::string url = compose_upload_url(address);
    try {
        // Parsed only for its checks, and the result is dropped; an address that fails here never
        // reaches settings.json, which open() parses again later.
        parse_upload_url(url);
    } catch (const ConfigurationError& error) {
        _show_problem(error.what());
        return std::nullopt;
    }
    if (address.protocol == UploadTarget::Protocol::ftp && field("allow_plain_ftp").get() != "1") {
        _show_problem("Plain FTP sends the password in clear text: tick \"Allow plain FTP\" to use it anyway, or "
                      "choose SFTP or FTPS.");
        return std::nullopt;
    }
    return url;
}

// Checks everything before it writes anything, so a refused address or password leaves both
// settings.json and the password store as they were. The first step clears the problem line, so
// that an old message does not outlast its cause.
bool UploadSettingsDialog::apply() {
    if (!is_open()) return false;
    _show_problem("");
    const std::optional<std::string> url = _address();
    if (!url) return false;
    std::string password = password_entry().call({"get"}).text();
    const struct Cleared {
        std::string& text;
        ~Cleared() { clear_secret(text); }
    } cleared{password};
    if (!password.empty() && url->empty()) {
        _show_problem("Enter the server's address: the password is stored for it.");
        return false;
    }
    if (password.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        _show_problem("The password cannot hold a line break or a NUL character.");
        return false;
    }
    // The settings are saved first, and a failed save skips the password. If only the storing
    // fails, the settings stay saved, the error box says so and the result is false, which keeps
    // the window open. An empty password field stores nothing and counts as success.
    return _save_keys(*url) && (password.empty() || _store_password(*url, password));
}

bool UploadSettingsDialog::_save_keys(const std::string& url) {
    const bool plain = field("allow_plain_ftp").get() == "1";
    try {
        settings_.save([&](Settings& settings) {
            // An emptied address removes the key only where it named one, so a key that is there
            // but empty stays as it is.
            if (!url.empty()) settings.upload_url = url;
            else if (settings.sets_upload()) settings.upload_url.reset();
            set_file_key(settings.upload_key_file, trim(field("key_file").get()));
            set_file_key(settings.upload_known_hosts, trim(field("known_hosts").get()));
            set_file_key(settings.upload_ca_file, trim(field("ca_file").get()));
            // The second test asks whether the key is present, not whether it is true. Unticked
            // with no key in the file adds none; unticked with the key there, true or false,
            // writes false; ticked writes true.
            if (plain || settings.upload_allow_plain_ftp) settings.upload_allow_plain_ftp = plain;
        });
    } catch (const SettingsSaveError& error) {
        dialogs_.show_error(UPLOAD_SETTINGS_TITLE,
                            "The upload settings could not be saved in settings.json.\n\n" + describe_error(error));
        return false;
    }
    return true;
}

bool UploadSettingsDialog::_store_password(const std::string& url, const std::string& password) {
    try {
        store_(upload_password_target(url), password);
    } catch (const std::exception& error) {
        dialogs_.show_error(UPLOAD_SETTINGS_TITLE, "The upload settings were saved, but the password could not be "
                                                   "stored.\n\n" + describe_error(error));
        return false;
    }
    // After a test the window stays open, so the field is emptied: the next apply() then finds no
    // password and does not store it again. After a failure the text stays for another try.
    password_entry().call({"delete", 0, "end"});
    if (stored_) stored_("Upload password stored for " + one_line(url));
    return true;
}

bool UploadSettingsDialog::save() {
    if (!apply()) return false;
    close();
    return true;
}

void UploadSettingsDialog::test() {
    // The callback takes no values from this window, so the fields must be saved first for the
    // test to use them; the changes stay saved even when the test then fails.
    if (apply() && test_) test_();
}

}  // namespace tallomar
