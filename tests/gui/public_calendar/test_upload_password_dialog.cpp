// The upload's password window: refused without an upload address, stored
// under the command's target name on OK (the store recorded), nothing stored
// on Cancel, Escape or an empty field, a failed store shown; the password is
// never shown or repeated anywhere.
#include "gui/public_calendar/upload_password_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "gui/public_calendar/public_tab_fixture.h"
#include "support/user_input.h"
#include "util/errors.h"

namespace tallomar::testing {
namespace {

// The address ends in a slash and is used whole: the target expected in the store is "Tallomar
// upload " followed by exactly this text.
constexpr const char* kUrl = "ftps://radio@ftp.example.org/htdocs/program/";
constexpr const char* kSecret = "Zelmora-s3cret";
constexpr const char* kWindow = ".upload_password";
// The keys go where the focus is: without a window manager, a window opened
// after another closed gets it only when clicked (send_key_when_focused).
constexpr const char* kEntry = ".upload_password.body.password";

// Puts a recording function in place of the password store, so that a test sees each target and
// secret handed over and can make the store fail at will.
class UploadPasswordDialogTest : public PublicTabFixture {
protected:
    UploadPasswordDialogTest() {
        // The failure is looked up at each call, so a test can switch it on and off while the
        // window is open. The throw comes before the recording: a failed store leaves stored_ as
        // it was.
        uploads_.store_password = [this](const std::string& target, const std::string& secret) {
            if (store_failure_) throw CredentialStoreError(*store_failure_);
            stored_.emplace_back(target, secret);
        };
    }
    // Goes straight to the entry and needs no focus. The text is added to what the field already
    // holds, not put in its place.
    void type(const std::string& text) { interp_.call({".upload_password.body.password", "insert", "end", text}); }

    std::vector<std::pair<std::string, std::string>> stored_;
    // Empty means that storing works; otherwise the text becomes the message of the
    // CredentialStoreError.
    std::optional<std::string> store_failure_;
};

TEST_F(UploadPasswordDialogTest, WithoutAnUploadAddressItSaysToSetOneFirst) {
    open_station();
    EXPECT_EQ(cget(toolbar("upload_password"), "-text"), "Upload Password\u2026");
    press("upload_password");
    EXPECT_FALSE(tab_->upload_actions().password_dialog().is_open());
    // An ASSERT, since the next check reads calls[0], which does not exist when no box was shown.
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0],
              (tk::RecordingDialogs::Call{"info", "Upload Password",
                                          "Set the upload address with Upload\u2026 first: the password is "
                                          "stored for that address."}));
}

TEST_F(UploadPasswordDialogTest, OkStoresThePasswordUnderTheAddressAndNothingElseDoes) {
    settings_.upload_url = kUrl;
    save_settings(settings_);
    const std::string settings_file = dir_.read("settings.json");
    // The action runs after kSecret has been typed. An empty problem means that the window is
    // expected to be closed afterwards, any other text that it stays open and shows it.
    struct Case {
        const char* label;
        std::function<void()> act;
        bool stored;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"OK", [&] { interp_.call({".upload_password.body.buttons.ok", "invoke"}); }, true, ""},
        {"Return", [&] { EXPECT_TRUE(send_key_when_focused(interp_, kEntry, "<Return>")); }, true, ""},
        {"Cancel", [&] { interp_.call({".upload_password.body.buttons.cancel", "invoke"}); }, false, ""},
        {"Escape", [&] { EXPECT_TRUE(send_key_when_focused(interp_, kEntry, "<Escape>")); }, false, ""},
        {"OK with nothing typed",
         [&] {
             // The loop has already typed kSecret, so the field must be emptied first.
             interp_.call({".upload_password.body.password", "delete", 0, "end"});
             interp_.call({".upload_password.body.buttons.ok", "invoke"});
         },
         false, "Enter the password."},
        // A NUL would cut the stored password short, a line break end it early for an FTP server.
        {"OK with a NUL typed",
         [&] {
             // The length is needed: a string made from the bare literal would end at its first
             // character, the NUL, and insert nothing. The five characters are the NUL and "tail".
             interp_.call({".upload_password.body.password", "insert", "end", std::string("\0tail", 5)});
             interp_.call({".upload_password.body.buttons.ok", "invoke"});
         },
         false, "The password cannot hold a line break or a NUL character."},
        {"OK with a line break pasted",
         [&] {
             interp_.call({".upload_password.body.password", "insert", "end", "\r\nDELE index.html"});
             interp_.call({".upload_password.body.buttons.ok", "invoke"});
         },
         false, "The password cannot hold a line break or a NUL character."},
    };
    open_station();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        stored_.clear();
        statuses_.clear();
        press("upload_password");
        // The reference is still used after the action has closed the window, so the dialog object
        // must outlive its Tk window.
        UploadPasswordDialog& dialog = tab_->upload_actions().password_dialog();
        ASSERT_TRUE(dialog.is_open());
        EXPECT_EQ(text({"wm", "title", kWindow}), "Upload Password");
        EXPECT_EQ(cget(".upload_password.body.address", "-text"), std::string("Upload address: ") + kUrl);
        EXPECT_EQ(cget(".upload_password.body.password", "-show"), "\u2022");
        EXPECT_EQ(text({".upload_password.body.password", "get"}), "");  // empty each time
        type(kSecret);
        c.act();
        if (c.stored) {
            EXPECT_EQ(stored_, (std::vector<std::pair<std::string, std::string>>{
                                   {std::string("Tallomar upload ") + kUrl, kSecret}}));
            EXPECT_EQ(statuses_, std::vector<std::string>{std::string("Upload password stored for ") + kUrl});
        } else {
            EXPECT_TRUE(stored_.empty());
            EXPECT_TRUE(statuses_.empty());
        }
        // Cancel and Escape store nothing and yet close the window, so it is the problem, not the
        // stored flag, that tells whether it stays open.
        EXPECT_EQ(dialog.is_open(), c.problem[0] != '\0');
        EXPECT_EQ(dialog.problem(), c.problem);
        // Closes the window a refused case left open, so that the next press opens a fresh one.
        // After the other cases it is called on a window already closed.
        dialog.close();
    }
    // Never shown or repeated: not in a box, the status bar, the error
    // stream or settings.json.
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_EQ(errors_.str(), "");
    // The text read before the station opened must still be there unchanged, after the stored
    // passwords as well as the refused ones.
    EXPECT_EQ(dir_.read("settings.json"), settings_file);
}

TEST_F(UploadPasswordDialogTest, AStoreThatFailsIsShownAndTheWindowStays) {
    settings_.upload_url = kUrl;
    save_settings(settings_);
    open_station();
    store_failure_ = "the Secret Service is not running";
    press("upload_password");
    type(kSecret);
    interp_.call({".upload_password.body.buttons.ok", "invoke"});
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0],
              (tk::RecordingDialogs::Call{"error", "Upload Password",
                                          "The password could not be stored.\n\n"
                                          "Credential store error: the Secret Service is not running\n\n"
                                          "Without a password store, the environment variable "
                                          "TALLOMAR_UPLOAD_PASSWORD can hold the password instead."}));
    EXPECT_TRUE(tab_->upload_actions().password_dialog().is_open());
    EXPECT_TRUE(statuses_.empty());
    // Tried again once the store is back.
    store_failure_.reset();
    // Nothing is typed again, so this succeeds only if the window kept the password after the
    // failure. The one entry in stored_ comes from this second press, as the first threw before
    // recording.
    interp_.call({".upload_password.body.buttons.ok", "invoke"});
    EXPECT_EQ(stored_.size(), 1u);
    EXPECT_FALSE(tab_->upload_actions().password_dialog().is_open());
}

}  // namespace
}  // namespace tallomar::testing
