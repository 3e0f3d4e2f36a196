// The tab's upload to real servers started for the tests (OpenSSH's sshd,
// pyftpdlib with TLS): Generate Website uploads the published files while
// the status bar follows and the loop goes on, the buttons wait for it, a
// refusal is shown with its reason and the local files stay; Test Upload
// Settings; closing the tab (or the main window) during an upload cancels it.
#include "gui/public_calendar/upload_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "gui/gui.h"
#include "gui/public_calendar/public_tab_fixture.h"
#include "schedule/scheduler_controller.h"
#include "source/database.h"
#include "support/poll_until.h"
#include "support/upload_servers.h"
#include "support/wait_until.h"
#include "util/errors.h"

namespace tallomar::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPassword = "s3cret-Zelmora-Pa55";

// The names of a folder's files ("." files too), sorted.
std::vector<std::string> folder_files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the files of `names` have the same bytes in both folders.
bool same_bytes(const fs::path& one, const fs::path& other, const std::vector<std::string>& names) {
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string& name) { return read_bytes(one / name) == read_bytes(other / name); });
}

// The files of the export folder's top, and all files with the program's own calendar.
const std::vector<std::string> kPublished = {"index.html", "now.html", "programs", "programs.json", "schedule.ics"};
const std::vector<std::string> kPublishedFiles = {"index.html", "now.html", "programs/e.ics", "programs.json",
                                                  "schedule.ics"};

// A server with the settings that reach it and the password the tab finds.
struct Server {
    std::string name;
    std::string url;
    fs::path site;
    std::function<void(Settings&)> settings;
    std::optional<std::string> password;
    std::shared_ptr<void> keep;
};

// The server's host key is in its known_hosts file unless another is given.
Server sftp(const std::shared_ptr<SshServer>& server, std::optional<std::string> known_hosts = std::nullopt) {
    return {"sftp", server->url(), server->site(),
            [server, known_hosts](Settings& settings) {
                settings.upload_key_file = server->client_key();
                settings.upload_known_hosts = known_hosts.value_or(server->known_hosts());
            },
            std::nullopt, server};
}

Server ftps(const std::shared_ptr<FtpServer>& server, const std::string& password) {
    return {"ftps", server->url(), server->site(),
            [server](Settings& settings) { settings.upload_ca_file = server->ca_file(); }, password, server};
}

class UploadActionsTest : public PublicTabFixture {
protected:
    // settings.json with the server's address, the tab open on kEveningSchedule with Evening ticked.
    void open_for(const Server& server) {
        dir_.write("Admin.sdl", kEveningSchedule);
        // A selection of its own, which the tick below makes (a tick toggles).
        fs::remove(dir_.path() / PUBLIC_CALENDAR_FILE);
        settings_.upload_url = server.url;
        server.settings(settings_);
        save_settings(settings_);
        uploads_.find_password = [password = server.password](const std::string&) { return password; };
        events_ = Database(settings_.admin_sdl).load_events();
        SchedulerController controller(events_, fixed_clock(kNow), report_, warnings_);
        open(events_, controller.refresh());
        tick("Evening");
    }
    bool busy() { return tab_->upload_actions().busy(); }
    std::string state(const char* button) { return cget(toolbar(button), "-state"); }
    ::testing::AssertionResult wait_for_the_end() {
        return wait_until(interp_, "the upload's end", [this] { return !busy(); }, 30s);
    }

    EventList events_;
};

// The published files on the server under their own names, nothing else.
TEST_F(UploadActionsTest, GenerateUploadsThePublishedFilesAndTheStatusBarFollows) {
    for (const Server& server : {sftp(std::make_shared<SshServer>()),
                                 ftps(std::make_shared<FtpServer>(true, kPassword), kPassword)}) {
        SCOPED_TRACE(server.name);
        statuses_.clear();
        dialogs_.calls.clear();
        // Each server gets Evening ticked anew, and a folder of its own publication.
        fs::remove(dir_.path() / PUBLIC_CALENDAR_FILE);
        fs::remove_all(dir_.path() / "export");
        open_for(server);
        press("generate");
        EXPECT_EQ(dialogs_.calls.back().title, "Generate Website");
        EXPECT_NE(dialogs_.calls.back().text.find("It is uploaded next: the status bar follows the upload."),
                  std::string::npos);
        // No second upload or test while it runs.
        EXPECT_TRUE(busy());
        EXPECT_EQ(state("generate"), "disabled");
        EXPECT_EQ(state("test_upload"), "disabled");
        ASSERT_TRUE(wait_for_the_end());
        EXPECT_EQ(statuses_, (std::vector<std::string>{"Uploading 1 of 5\u2026", "Uploading 2 of 5\u2026",
                                                       "Uploading 3 of 5\u2026", "Uploading 4 of 5\u2026",
                                                       "Uploading 5 of 5\u2026",
                                                       "Uploaded: " + server.url + " (5 files)"}));
        EXPECT_EQ(folder_files(server.site), kPublished);
        EXPECT_EQ(folder_files(server.site / "programs"), std::vector<std::string>{"e.ics"});
        EXPECT_TRUE(same_bytes(server.site, dir_.path() / "export", kPublishedFiles));
        EXPECT_EQ(state("generate"), "normal");
        EXPECT_EQ(state("test_upload"), "normal");
        EXPECT_EQ(dialogs_.calls.size(), 1u);
        EXPECT_EQ(errors_.str(), "");
        close_tab();
    }
}

// The upload sends the files as this run wrote them, starts while the
// "generated" box is still on show, and holds the folder's lock until it
// ends: a scheduled run meanwhile can neither write into the folder nor get
// its files into this upload; once the upload has ended it can.
TEST_F(UploadActionsTest, TheUploadSendsTheFilesAsWrittenHoldingTheFolder) {
    const Server server = sftp(std::make_shared<SshServer>());
    std::atomic<bool> other_run_done = false;
    std::vector<std::pair<std::string, std::string>> sent;
    uploads_.upload = [&](const UploadOptions&, const std::vector<FileContent>& files, const UploadProgress&) {
        EXPECT_TRUE(poll_until([&] { return other_run_done.load(); }));
        for (const FileContent& file : files) {
            const fs::path path(file.path);
            const bool own = path.parent_path().filename() == "programs";
            sent.emplace_back((own ? "programs/" : "") + path.filename().string(), file.content);
        }
    };
    open_for(server);
    bool uploading_while_shown = false;
    dialogs_.while_shown = [&](const tk::RecordingDialogs::Call&) { uploading_while_shown = busy(); };
    press("generate");
    EXPECT_TRUE(uploading_while_shown);
    std::vector<std::pair<std::string, std::string>> written;
    for (const char* name : {"programs/e.ics", "schedule.ics", "programs.json", "now.html", "index.html"})
        written.emplace_back(name, read_bytes(dir_.path() / "export" / name));

    // The scheduled run of another week, while the upload runs.
    GeneratorSurroundings other{fixed_clock(kNow.add_days(7)), &report_, &warnings_, &opener_};
    other.lock_patience = std::chrono::milliseconds(0);
    try {
        PublicCalendarWebsiteGenerator(PUBLIC_CALENDAR_FILE, other).generate(false, "export");
        ADD_FAILURE() << "the other run wrote while the upload ran";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("another publication is in progress"), std::string::npos);
    }
    other_run_done = true;
    ASSERT_TRUE(wait_for_the_end());
    EXPECT_EQ(sent, written);
    PublicCalendarWebsiteGenerator(PUBLIC_CALENDAR_FILE, other).generate(false, "export");
    EXPECT_NE(read_bytes(dir_.path() / "export" / "index.html"), written.back().second);
}

// A Tcl timer runs while the upload is half-way: the upload waits for it on
// its own thread (it would wait in vain on the toolkit's).
TEST_F(UploadActionsTest, TheWindowStaysResponsiveDuringTheUpload) {
    const Server server = sftp(std::make_shared<SshServer>());
    std::atomic<bool> timer_ran = false;
    std::atomic<bool> timer_ran_during_upload = false;
    uploads_.upload = [&](const UploadOptions& options, const std::vector<FileContent>& files,
                          const UploadProgress& progress) {
        upload_files(options, files, [&](std::size_t done, std::size_t total) {
            progress(done, total);
            if (done != 2) return;
            timer_ran_during_upload = poll_until([&] { return timer_ran.load(); });
        });
    };
    open_for(server);
    press("generate");
    ASSERT_TRUE(busy());
    interp_.after(1, [&] { timer_ran = true; });
    press("generate");  // disabled: nothing
    press("test_upload");
    ASSERT_TRUE(wait_for_the_end());
    EXPECT_TRUE(timer_ran_during_upload);
    EXPECT_EQ(statuses_.back(), "Uploaded: " + server.url + " (5 files)");
    EXPECT_EQ(dialogs_.calls.size(), 1u);  // the generated box only
}

// A guide without a program replaces the server's site only when the
// question is answered Upload Anyway; the files are written at home either way.
TEST_F(UploadActionsTest, AnEmptyGuideIsUploadedOnlyWhenConfirmed) {
    const Server server = sftp(std::make_shared<SshServer>());
    struct Case {
        std::optional<std::string> answer;
        bool uploaded;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{DONT_UPLOAD, false}, Case{UPLOAD_ANYWAY, true}}) {
        SCOPED_TRACE(c.answer.value_or("closed"));
        statuses_.clear();
        dialogs_.calls.clear();
        dialogs_.asked_buttons.clear();
        fs::remove_all(dir_.path() / "export");
        open_for(server);
        tick("Evening");  // unticked again: nothing to publish
        dialogs_.answers = {c.answer};
        press("generate");
        ASSERT_EQ(dialogs_.calls.size(), 2u);
        EXPECT_EQ(dialogs_.calls[0], (tk::RecordingDialogs::Call{"ask", "Generate Website", EMPTY_GUIDE_QUESTION}));
        EXPECT_EQ(dialogs_.asked_buttons.back(), (std::vector<std::string>{DONT_UPLOAD, UPLOAD_ANYWAY}));
        EXPECT_EQ(dialogs_.calls[1].kind, "info");
        EXPECT_EQ(dialogs_.calls[1].text.find("It was not uploaded: the guide holds no programs.") != std::string::npos,
                  !c.uploaded);
        EXPECT_TRUE(fs::exists(dir_.path() / "export" / "index.html"));
        ASSERT_TRUE(wait_for_the_end());
        EXPECT_EQ(folder_files(server.site).empty(), !c.uploaded);
        for (const auto& entry : fs::directory_iterator(server.site)) fs::remove(entry.path());
        close_tab();
    }
}

// Refused: an error box with the one-line reason, the files kept at home,
// nothing left on the server, the buttons back.
TEST_F(UploadActionsTest, AFailedUploadShowsWhyAndKeepsTheLocalFiles) {
    const auto ssh = std::make_shared<SshServer>();
    const auto ftp = std::make_shared<FtpServer>(true, kPassword);
    struct Case {
        Server server;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {sftp(ssh, ssh->other_known_hosts()), ": the server's host key has changed: it is now " +
                                                  ssh->host_key_fingerprint() + ", which " + ssh->other_known_hosts() +
                                                  " does not hold"},
        {ftps(ftp, "wrong password"), ": the server refused the login of radio (user name or password)"},
        {ftps(ftp, kPassword), ""},  // then the password is right again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.name + c.reason);
        statuses_.clear();
        dialogs_.calls.clear();
        fs::remove(dir_.path() / PUBLIC_CALENDAR_FILE);
        fs::remove_all(dir_.path() / "export");
        open_for(c.server);
        press("generate");
        ASSERT_TRUE(wait_for_the_end());
        EXPECT_TRUE(same_bytes(dir_.path() / "export", dir_.path() / "export", kPublishedFiles));  // all there
        EXPECT_EQ(state("generate"), "normal");
        if (c.reason.empty()) {
            EXPECT_EQ(statuses_.back(), "Uploaded: " + c.server.url + " (5 files)");
            EXPECT_EQ(dialogs_.calls.size(), 1u);
        } else {
            ASSERT_EQ(dialogs_.calls.size(), 2u);
            EXPECT_EQ(dialogs_.calls[1].kind, "error");
            EXPECT_EQ(dialogs_.calls[1].title, "Upload");
            const std::string start = "The website was generated, but it could not be uploaded; its files stay in "
                                      "the export folder.\n\nUpload error: " + c.server.url + c.reason;
            EXPECT_EQ(dialogs_.calls[1].text.substr(0, start.size()), start) << dialogs_.calls[1].text;
            EXPECT_EQ(dialogs_.calls[1].text.find('\n', start.size()), std::string::npos);
            EXPECT_EQ(statuses_.back(), "Upload failed: " + c.server.url);
            EXPECT_TRUE(folder_files(c.server.site).empty());
        }
        close_tab();
    }
}

TEST_F(UploadActionsTest, TestUploadSettingsSaysWhetherTheyWork) {
    const auto ssh = std::make_shared<SshServer>();
    const auto ftp = std::make_shared<FtpServer>(true, kPassword);
    const std::string unknown_host = dir_.write("empty_known_hosts", "");
    struct Case {
        std::optional<Server> server;  // none: no upload_url
        tk::RecordingDialogs::Call box;
    };
    const std::vector<Case> cases = {
        {std::nullopt,
         {"info", "Test Upload Settings",
          "No upload address is set.\n\nTo upload the website after Generate Website, set the server and its "
          "folder with Upload\u2026 in this toolbar."}},
        {sftp(ssh), {"info", "Test Upload Settings", "Upload settings work: " + ssh->url()}},
        {ftps(ftp, kPassword), {"info", "Test Upload Settings", "Upload settings work: " + ftp->url()}},
        {sftp(ssh, unknown_host),
         {"error", "Test Upload Settings",
          "Upload error: " + ssh->url() + ": the server's host key " +
              ssh->host_key_fingerprint() + " is not in " + unknown_host +
              "; confirm it with the server's administrator and add it there"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.text);
        dialogs_.calls.clear();
        if (c.server) {
            open_for(*c.server);
        } else {
            settings_.upload_url.reset();
            save_settings(settings_);
            open_station();
        }
        press("test_upload");
        if (c.server) {
            EXPECT_EQ(state("test_upload"), "disabled");
        }
        ASSERT_TRUE(wait_for_the_end());
        ASSERT_EQ(dialogs_.calls.size(), 1u);
        EXPECT_EQ(dialogs_.calls[0], c.box);
        EXPECT_EQ(state("test_upload"), "normal");
        if (c.server) {
            EXPECT_TRUE(folder_files(c.server->site).empty());
        }
        close_tab();
    }
    // The wrong FTPS password: the reason as the server gives it.
    open_for(ftps(ftp, "wrong password"));
    dialogs_.calls.clear();
    press("test_upload");
    ASSERT_TRUE(wait_for_the_end());
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].kind, "error");
    const std::string start = "Upload error: " + ftp->url() + ": the server refused the login of radio";
    EXPECT_EQ(dialogs_.calls[0].text.substr(0, start.size()), start) << dialogs_.calls[0].text;
}

// Closed while a transfer runs, as the window closes (its widgets first) or
// with the tab object going first: the transfer is told to stop and waited
// for, and nothing of it reaches the gone tab.
TEST_F(UploadActionsTest, ClosingTheTabDuringAnUploadCancelsItAndWaitsForIt) {
    const Server server = sftp(std::make_shared<SshServer>());
    for (const bool widgets_first : {true, false}) {
        SCOPED_TRACE(widgets_first ? "widgets first" : "tab first");
        std::atomic<bool> started = false, saw_cancel = false, ended = false;
        // Waits for the cancel flag as a transfer to a silent server would.
        uploads_.upload = [&](const UploadOptions& options, const std::vector<FileContent>&, const UploadProgress& progress) {
            progress(0, 4);
            started = true;
            saw_cancel = poll_until([&] { return options.cancel && options.cancel->load(); });
            ended = true;
            throw UploadError(options.target.url + ": the upload was cancelled");
        };
        dialogs_.calls.clear();
        open_for(server);
        press("generate");
        ASSERT_TRUE(wait_until(interp_, "the upload's start", [&] { return started.load(); }));
        const std::size_t boxes = dialogs_.calls.size();
        if (widgets_first) {
            interp_.call({"destroy", ".tab.content"});
            EXPECT_TRUE(ended);
            tab_.reset();
        } else {
            close_tab();
            EXPECT_TRUE(ended);
        }
        EXPECT_TRUE(saw_cancel);
        run_loop_for(interp_, 3 * std::chrono::milliseconds(tk::BackgroundTask::POLL_MS));
        EXPECT_EQ(dialogs_.calls.size(), boxes);
        EXPECT_EQ(errors_.str(), "");
    }
}

// ---- In the main window, on the demo schedule: the status bar's note
// follows the upload, and closing the window during one ends it.

class UploadWindowTest : public ::testing::Test {
protected:
    UploadWindowTest() {
        for (const char* file : {"Admin.sdl", "settings.json", "public_calendar.json"})
            fs::copy_file(fs::path(TALLOMAR_SOURCE_DIR) / "demo" / file, dir_.path() / file);
        settings_ = load_settings();
        settings_.upload_url = server_.url();
        settings_.upload_key_file = server_.client_key();
        settings_.upload_known_hosts = server_.known_hosts();
        save_settings(settings_);
        controller_ = std::make_unique<SchedulerController>(Database(settings_.admin_sdl).load_events(),
                                                            fixed_clock(kNow), report_, warnings_);
    }
    tk::Interpreter& open(UploadServices uploads) {
        WindowOptions options{&dialogs_, &errors_, fixed_clock(kNow), &opener_, &report_, &warnings_};
        options.uploads = std::move(uploads);
        store_ = std::make_unique<SettingsStore>(settings_);
        window_ = std::make_unique<MainWindow>(*controller_, controller_->refresh(), *store_, options);
        window_->interpreter().update();
        return window_->interpreter();
    }
    std::string note() { return window_->interpreter().call({".status.reload", "cget", "-text"}).text(); }

    SshServer server_;
    TempDir dir_;
    ScopedWorkingDirectory cwd_{dir_.path()};
    std::ostringstream report_, warnings_, errors_;
    tk::RecordingDialogs dialogs_;
    RecordingOpener opener_;
    Settings settings_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<SchedulerController> controller_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(UploadWindowTest, TheStatusBarFollowsTheUpload) {
    tk::Interpreter& interp = open({});
    interp.call({".notebook.public.content.toolbar.generate", "invoke"});
    std::vector<std::string> seen;
    ASSERT_TRUE(wait_until(interp, "the upload's end", [&] {
        if (seen.empty() || seen.back() != note()) seen.push_back(note());
        return !window_->public_calendar().upload_actions().busy();
    }, 30s));
    if (seen.back() != note()) seen.push_back(note());
    // The four files and the calendars of the demo's eight programs of the week.
    constexpr int kFiles = 12;
    EXPECT_EQ(seen.back(), "Uploaded: " + server_.url() + " (" + std::to_string(kFiles) + " files)");
    EXPECT_EQ(std::distance(fs::directory_iterator(server_.site() / "programs"), {}), kFiles - 4);
    // What was seen on the way is the progress, in order.
    std::vector<std::string> progress = {""};
    for (int i = 1; i <= kFiles; ++i)
        progress.push_back("Uploading " + std::to_string(i) + " of " + std::to_string(kFiles) + "\u2026");
    auto next = progress.begin();
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        next = std::find(next, progress.end(), seen[i]);
        EXPECT_NE(next, progress.end()) << seen[i];
    }
    EXPECT_EQ(folder_files(server_.site()), kPublished);
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(UploadWindowTest, ClosingTheWindowDuringAnUploadEndsIt) {
    std::atomic<bool> started = false, saw_cancel = false;
    UploadServices uploads;
    uploads.upload = [&](const UploadOptions& options, const std::vector<FileContent>&, const UploadProgress&) {
        started = true;
        saw_cancel = poll_until([&] { return options.cancel->load(); });
        throw UploadError(options.target.url + ": the upload was cancelled");
    };
    tk::Interpreter& interp = open(std::move(uploads));
    interp.call({".notebook.public.content.toolbar.generate", "invoke"});
    ASSERT_TRUE(wait_until(interp, "the upload's start", [&] { return started.load(); }));
    window_->close_window();  // nothing unsaved: no question
    EXPECT_TRUE(saw_cancel);
    EXPECT_FALSE(interp.main_window_exists());
    window_.reset();
    EXPECT_EQ(dialogs_.calls.size(), 1u);  // the generated box only
}

}  // namespace
}  // namespace tallomar::testing
