// The upload's window of the Public Calendar tab: its fields from the
// settings (the address taken apart), the keys it saves through the store,
// what it refuses with the address's own messages, the password going to the
// password store only, the file choosers and Test Upload Settings.
#include "gui/public_calendar/upload_settings_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "gui/public_calendar/public_tab_fixture.h"
#include "support/wait_until.h"
#include "util/errors.h"

namespace tallomar::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWindow = ".upload_settings";
// Unusual enough to be searched for in settings.json, where it must not turn up.
constexpr const char* kSecret = "Zelmora-s3cret";

// Replaces the password store, the upload test and the password lookup with functions of its own.
// The tests then fill the window's fields and compare the file, the stored pairs and the message
// boxes.
class UploadSettingsDialogTest : public PublicTabFixture {
protected:
    UploadSettingsDialogTest() {
        uploads_.store_password = [this](const std::string& target, const std::string& secret) {
            if (store_failure_) throw CredentialStoreError(*store_failure_);
            stored_.emplace_back(target, secret);
        };
        // Records the address it is given and returns without throwing, which the window reports
        // as settings that work.
        uploads_.test = [this](const UploadOptions& options) { tested_.push_back(options.target.url); };
        // Finds no password for any target, so the outcome does not depend on what is stored on
        // the machine running the tests.
        uploads_.find_password = [](const std::string&) { return std::optional<std::string>(); };
    }
    // Fetched through tab_ at each call instead of being kept, as some tests close the tab and
    // open it again.
    UploadSettingsDialog& dialog() { return tab_->upload_actions().settings_dialog(); }
    // Writes the file exactly as given, loads it and only then opens the station, so that the
    // window starts from those settings. The ASSERT leaves just this function, not the test that
    // called it.
    void open_from(const std::string& file) {
        dir_.write("settings.json", file);
        settings_ = load_settings();
        open_station();
        press("upload_settings");
        ASSERT_TRUE(dialog().is_open());
    }
    void set(std::initializer_list<std::pair<const char*, std::string>> fields) {
        for (const auto& [name, value] : fields) dialog().field(name).set(value);
    }
    std::string get(const char* name) { return dialog().field(name).get(); }
    // Takes the name of any widget in the window's body, so it serves for the Browse buttons as
    // well as for the fields.
    std::string state(const char* name) { return cget(std::string(kWindow) + ".body." + name, "-state"); }
    // The password has an entry of its own and is not reached through field(). The text is added
    // at the end; an empty text leaves the entry as it is.
    void type_password(const std::string& text) {
        interp_.call({dialog().password_entry().path(), "insert", "end", text});
    }

    std::vector<std::pair<std::string, std::string>> stored_;
    std::optional<std::string> store_failure_;
    std::vector<std::string> tested_;
};

TEST_F(UploadSettingsDialogTest, OpensFromTheToolbarWithTheAddressTakenApart) {
    // The escapes test the taking apart: radio%40zelmora must show as radio@zelmora, with only the
    // bare @ ending the user, and public%20html as "public html" between its slashes.
    open_from(R"({"admin_sdl": "Admin.sdl", "upload_url": "ftps://radio%40zelmora@ftp.example.org:2121/public%20html/",
                  "upload_ca_file": "~/ca.pem", "upload_allow_plain_ftp": false})");
    EXPECT_EQ(cget(toolbar("upload_settings"), "-text"), "Upload\u2026");
    EXPECT_EQ(text({"wm", "title", kWindow}), "Upload");
    // The fields give text for everything, the tick box included: "0" is unticked, "1" ticked.
    // Keys missing from the file show as empty fields.
    const std::pair<const char*, std::string> shown[] = {
        {"protocol", "FTPS"}, {"host", "ftp.example.org"}, {"port", "2121"}, {"user", "radio@zelmora"},
        {"folder", "/public html/"}, {"key_file", ""}, {"known_hosts", ""}, {"ca_file", "~/ca.pem"},
        {"allow_plain_ftp", "0"}};
    for (const auto& [name, value] : shown) EXPECT_EQ(get(name), value) << name;
    // The hint shows the path with the home folder filled in, which differs between machines, so
    // the expected text is built with expand_user().
    EXPECT_EQ(cget(".upload_settings.body.known_hosts_hint", "-text"),
              "Empty for the default, " + expand_user("~/.ssh/known_hosts") + ".");
    EXPECT_EQ(cget(".upload_settings.body.password", "-show"), "\u2022");
    EXPECT_EQ(cget(".upload_settings.body.plain_warning", "-text"),
              "Plain FTP sends the password in clear text: anyone on the way can read it. Use it only where the "
              "server offers neither SFTP nor FTPS.");
    // Only the protocol's own fields take input; the port's hint follows.
    const struct {
        const char* protocol;
        const char* key, *ca, *plain, *port;
    } states[] = {{"FTPS", "disabled", "normal", "disabled", "Empty for the protocol's own (21)."},
                  {"SFTP", "normal", "disabled", "disabled", "Empty for the protocol's own (22)."},
                  {"FTP", "disabled", "disabled", "normal", "Empty for the protocol's own (21)."}};
    // Only the protocol is set in each round; the states and the hint must follow from that change
    // alone, whichever protocol came before.
    for (const auto& s : states) {
        set({{"protocol", s.protocol}});
        EXPECT_EQ(state("key_file"), s.key) << s.protocol;
        EXPECT_EQ(state("known_hosts_browse"), s.key) << s.protocol;
        EXPECT_EQ(state("ca_file"), s.ca) << s.protocol;
        EXPECT_EQ(state("allow_plain_ftp"), s.plain) << s.protocol;
        EXPECT_EQ(cget(".upload_settings.body.port_hint", "-text"), s.port) << s.protocol;
    }
    // A window of a file without an address starts at SFTP with empty fields.
    close_tab();
    open_from(R"({"admin_sdl": "Admin.sdl"})");
    EXPECT_EQ(get("protocol"), "SFTP");
    EXPECT_EQ(get("host"), "");
    EXPECT_EQ(get("folder"), "");
}

// Each case starts from the file given and the window as it opens on it; the
// other keys of the file stay where they are.
TEST_F(UploadSettingsDialogTest, SavesTheKeysThroughTheStoreAndThePasswordInThePasswordStore) {
    using Fields = std::vector<std::pair<const char*, std::string>>;
    // The start shared by the rewritten files, without a comma or closing brace so that each case
    // can add its own keys. It also shows the layout: the one-line [1] of the input comes out over
    // three lines, indented by four spaces.
    const std::string before = "{\n    \"admin_sdl\": \"Admin.sdl\",\n    \"extra\": [\n        1\n    ]";
    struct Case {
        const char* what;
        std::string file;
        Fields fields;
        // Empty means that no password is typed, and then none may be stored.
        std::string password;
        // The whole file expected after saving. Where it equals the file given, the case expects
        // no write at all.
        std::string written;
        std::vector<std::pair<std::string, std::string>> stored;
    };
    const std::vector<Case> cases = {
        {"a first SFTP address with its files", R"({"admin_sdl": "Admin.sdl", "extra": [1]})",
         {{"host", "www.example.org"}, {"user", "radio"}, {"folder", "/var/www/program"},
          {"key_file", "~/.ssh/id_ed25519"}, {"known_hosts", "/etc/ssh/ssh_known_hosts"}},
         kSecret,
         before + ",\n    \"upload_url\": \"sftp://radio@www.example.org/var/www/program/\",\n"
                  "    \"upload_key_file\": \"~/.ssh/id_ed25519\",\n"
                  "    \"upload_known_hosts\": \"/etc/ssh/ssh_known_hosts\"\n}",
         {{"Tallomar upload sftp://radio@www.example.org/var/www/program/", kSecret}}},
        {"FTPS on another port, a user and folder escaped, the key file emptied",
         R"({"admin_sdl": "Admin.sdl", "extra": [1], "upload_url": "sftp://radio@old.example.org/",
             "upload_key_file": "~/.ssh/id_rsa"})",
         {{"protocol", "FTPS"}, {"host", "ftp.example.org"}, {"port", "2121"}, {"user", "radio@zelmora"},
          {"folder", "public html/\u043f"}, {"key_file", ""}, {"ca_file", "ca.pem"}},
         "",
         before + ",\n    \"upload_url\": \"ftps://radio%40zelmora@ftp.example.org:2121/public%20html/%D0%BF/\",\n"
                  "    \"upload_ca_file\": \"ca.pem\"\n}",
         {}},
        {"plain FTP, allowed", R"({"admin_sdl": "Admin.sdl", "extra": [1]})",
         {{"protocol", "FTP"}, {"host", "10.0.0.5"}, {"user", "radio"}, {"allow_plain_ftp", "1"}},
         "",
         before + ",\n    \"upload_url\": \"ftp://radio@10.0.0.5/\",\n    \"upload_allow_plain_ftp\": true\n}",
         {}},
        {"no address: the upload is switched off",
         R"({"admin_sdl": "Admin.sdl", "extra": [1], "upload_url": "ftp://radio@10.0.0.5/", "upload_allow_plain_ftp": true})",
         {{"host", ""}, {"user", ""}, {"folder", ""}, {"allow_plain_ftp", "0"}},
         "",
         before + ",\n    \"upload_allow_plain_ftp\": false\n}",
         {}},
        {"nothing changed: nothing written",
         R"({"admin_sdl": "Admin.sdl", "upload_url": "sftp://radio@www.example.org/~/www/"})", {}, "",
         R"({"admin_sdl": "Admin.sdl", "upload_url": "sftp://radio@www.example.org/~/www/"})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stored_.clear();
        statuses_.clear();
        open_from(c.file);
        for (const auto& [name, value] : c.fields) dialog().field(name).set(value);
        type_password(c.password);
        // Presses the real button, so its link to saving is tested too; the tests of refused input
        // call save() directly.
        interp_.call({".upload_settings.body.buttons.save", "invoke"});
        EXPECT_EQ(dialog().problem(), "");
        EXPECT_FALSE(dialog().is_open());
        // An untouched file keeps the bytes the test wrote, whereas a rewritten one has the
        // platform's line ends, so only then is the expected text converted.
        const bool same = c.written == c.file;
        EXPECT_EQ(dir_.read("settings.json"), same ? c.written : platform_line_ends(c.written));
        EXPECT_EQ(held(), load_settings());
        EXPECT_EQ(stored_, c.stored);
        EXPECT_EQ(dir_.read("settings.json").find(kSecret), std::string::npos);
        // The target is "Tallomar upload " and the address; cutting off those 16 characters leaves
        // the address that the status bar names.
        if (!c.stored.empty()) {
            EXPECT_EQ(statuses_, (std::vector<std::string>{"Upload password stored for " +
                                                           c.stored[0].first.substr(std::string("Tallomar upload ").size())}));
        }
        EXPECT_TRUE(dialogs_.calls.empty());
        // The next case writes another settings.json and needs a tab and window opened on it.
        close_tab();
    }
}

// What the window refuses stays in it, said in the window with the
// address's own messages, and nothing is written or stored.
TEST_F(UploadSettingsDialogTest, RefusesWhatCannotBeAnAddressAndSavesNothing) {
    using Fields = std::vector<std::pair<const char*, std::string>>;
    // A valid address, so that each case fails only through what it changes. Being on one line,
    // unlike the layout the store writes, it would also show a rewrite that changed no value.
    const std::string file = R"({"admin_sdl": "Admin.sdl", "upload_url": "sftp://radio@www.example.org/www/"})";
    // Messages starting with "upload_url:" quote the address put together from the fields, so a
    // wrong value appears in it as it would be saved: the tab in /w\tw as %09, the missing user as
    // nothing before the @. An empty host is an error while user or folder is filled. With all
    // three empty there is no address, which saving accepts as switching the upload off; there it
    // is the typed password that causes the refusal.
    const struct {
        const char* what;
        Fields fields;
        std::string password;
        std::string problem;
    } cases[] = {
        {"no user", {{"user", ""}}, "", "upload_url: the address names no user (user@host): sftp://@www.example.org/www/"},
        {"no server", {{"host", ""}}, "", "upload_url: the address names no host: sftp://radio@/www/"},
        {"a port out of range", {{"port", "99999"}}, "",
         "upload_url: the port is not a number from 1 to 65535: sftp://radio@www.example.org:99999/www/"},
        {"a port that is no number", {{"port", "ssh"}}, "",
         "upload_url: the port is not a number from 1 to 65535: sftp://radio@www.example.org:ssh/www/"},
        {"a folder holding a control character", {{"folder", "/w\tw"}}, "",
         "upload_url: the folder holds a control character: sftp://radio@www.example.org/w%09w/"},
        {"a server name with a slash", {{"host", "example.org/www"}}, "",
         "The server's name cannot hold a space or any of / @ ? #."},
        {"plain FTP not allowed", {{"protocol", "FTP"}}, "",
         "Plain FTP sends the password in clear text: tick \"Allow plain FTP\" to use it anyway, or choose SFTP or "
         "FTPS."},
        {"a password without an address", {{"host", ""}, {"user", ""}, {"folder", ""}}, kSecret,
         "Enter the server's address: the password is stored for it."},
        {"a password with a line break", {}, "two\nlines", "The password cannot hold a line break or a NUL character."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open_from(file);
        for (const auto& [name, value] : c.fields) dialog().field(name).set(value);
        type_password(c.password);
        // The false result tells a caller that nothing may follow, as Test Upload Settings must
        // not test refused fields.
        EXPECT_FALSE(dialog().save());
        EXPECT_TRUE(dialog().is_open());
        EXPECT_EQ(dialog().problem(), c.problem);
        // Compared with the text as given, without converting line ends, since the file must not
        // have been written at all.
        EXPECT_EQ(dir_.read("settings.json"), file);
        EXPECT_TRUE(stored_.empty());
        EXPECT_TRUE(dialogs_.calls.empty());
        close_tab();
    }
}

// A failed write is shown in an error box; a failed store after the write
// too, and the password stays out of every message.
TEST_F(UploadSettingsDialogTest, AFailedWriteOrStoreIsShownInABox) {
    open_from(R"({"admin_sdl": "Admin.sdl"})");
    set({{"host", "www.example.org"}, {"user", "radio"}});
    std::filesystem::remove(dir_.path() / "settings.json");
    // A folder of the same name takes the file's place, so the write fails whoever runs the test;
    // file permissions would not stop an administrator.
    std::filesystem::create_directory(dir_.path() / "settings.json");
    EXPECT_FALSE(dialog().save());
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].kind, "error");
    // Only the start is compared, as the reason after the blank line comes from the failed write
    // and is not fixed here.
    EXPECT_TRUE(dialogs_.calls[0].text.starts_with("The upload settings could not be saved in settings.json.\n\n"));
    EXPECT_TRUE(dialog().is_open());
    // Clears the way for the second half: the next save finds no settings.json and has to create
    // it.
    std::filesystem::remove(dir_.path() / "settings.json");

    dialogs_.calls.clear();
    store_failure_ = "the Secret Service is not running";
    // Typed only now, so the first half is about the write alone. The other fields still hold
    // their values, because the window stayed open.
    type_password(kSecret);
    // False although the settings are written: the file comes first and the password second, and a
    // failure of the second does not undo the first.
    EXPECT_FALSE(dialog().save());
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0], (tk::RecordingDialogs::Call{"error", "Upload",
                                                             "The upload settings were saved, but the password could "
                                                             "not be stored.\n\nCredential store error: the Secret "
                                                             "Service is not running"}));
    // Read back from the file to prove the write. The folder was left empty, which gives the
    // single slash at the end.
    EXPECT_EQ(load_settings().upload_url, "sftp://radio@www.example.org/");
    EXPECT_TRUE(dialog().is_open());
}

// Browse… opens the chooser in the folder of the file typed (else ~/.ssh or
// the home folder) and puts the chosen file in the field; Cancel keeps it.
TEST_F(UploadSettingsDialogTest, BrowseChoosesAFileForItsField) {
    open_from(R"({"admin_sdl": "Admin.sdl"})");
    // The folder must exist, but the known_hosts file typed below does not: the chooser's folder
    // comes from the path, not from an existing file.
    const std::string keys = (dir_.path() / "keys").string();
    std::filesystem::create_directory(keys);
    set({{"known_hosts", keys + "/known_hosts"}});
    // One answer for each of the first two presses: the first chooses radio_key, the second,
    // holding no value, is Cancel.
    dialogs_.answers = {keys + "/radio_key", std::nullopt};
    interp_.call({".upload_settings.body.known_hosts_browse", "invoke"});
    EXPECT_EQ(get("known_hosts"), keys + "/radio_key");
    interp_.call({".upload_settings.body.known_hosts_browse", "invoke"});
    EXPECT_EQ(get("known_hosts"), keys + "/radio_key");
    ASSERT_EQ(dialogs_.calls.size(), 2u);
    EXPECT_EQ(dialogs_.calls[0], (tk::RecordingDialogs::Call{"file", "Known hosts (SFTP)", keys}));
    interp_.call({".upload_settings.body.key_file_browse", "invoke"});
    // The key file's field is empty, so the fallback applies. Whether ~/.ssh exists depends on the
    // machine, so the test makes the same choice to know what to expect.
    const std::string ssh = expand_user("~/.ssh");
    EXPECT_EQ(dialogs_.calls.back().text, std::filesystem::is_directory(ssh) ? ssh : expand_user("~"));
}

// Test Upload Settings saves the window's settings and tests them as saved,
// the window staying open; refused fields test nothing.
TEST_F(UploadSettingsDialogTest, TestUploadSettingsSavesAndTests) {
    open_from(R"({"admin_sdl": "Admin.sdl"})");
    set({{"host", "www.example.org"}, {"user", "radio"}, {"folder", "~/www"}});
    interp_.call({".upload_settings.body.buttons.test", "invoke"});
    // The test's end arrives while events are handled, so the wait keeps the interpreter running
    // until busy() is false, for ten seconds at most. The checks below make sense only after that.
    ASSERT_TRUE(wait_until(interp_, "the test's end", [this] { return !tab_->upload_actions().busy(); }, 10s));
    // The folder typed as ~/www becomes /~/www/ in the address, and the test gets the same text
    // that is saved in the file.
    EXPECT_EQ(tested_, (std::vector<std::string>{"sftp://radio@www.example.org/~/www/"}));
    EXPECT_EQ(load_settings().upload_url, "sftp://radio@www.example.org/~/www/");
    EXPECT_TRUE(dialog().is_open());
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0], (tk::RecordingDialogs::Call{"info", "Test Upload Settings",
                                                             "Upload settings work: sftp://radio@www.example.org/~/www/"}));
    set({{"user", ""}});
    interp_.call({".upload_settings.body.buttons.test", "invoke"});
    // No wait is needed here: the missing user is refused before a test starts, so tested_ still
    // holds only the first address.
    EXPECT_FALSE(tab_->upload_actions().busy());
    EXPECT_EQ(tested_.size(), 1u);
    EXPECT_NE(dialog().problem(), "");
}

}  // namespace
}  // namespace tallomar::testing
