// The programs this one starts never inherit the upload's password: the
// environment they get, and (POSIX) what a started program really sees.
#include "util/child_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>

#include <chrono>

#include "support/poll_until.h"
#include "support/temp_dir.h"
#include "util/desktop_open.h"
#include "util/file_io.h"
#endif

namespace tallomar {
namespace {

TEST(ChildEnvironment, LeavesOutThePasswordAndKeepsEverythingElse) {
    const char* environment[] = {"PATH=/usr/bin", "TALLOMAR_UPLOAD_PASSWORD=hunter2", "TALLOMAR_UPLOAD_PASSWORD_OLD=x",
                                 "XTALLOMAR_UPLOAD_PASSWORD=y", "TALLOMAR_UPLOAD_PASSWORD", "EMPTY=", nullptr};
    EXPECT_EQ(child_environment(environment),
              (std::vector<std::string>{"PATH=/usr/bin", "TALLOMAR_UPLOAD_PASSWORD_OLD=x", "XTALLOMAR_UPLOAD_PASSWORD=y",
                                        "EMPTY="}));
    EXPECT_TRUE(child_environment(nullptr).empty());
}

#ifndef _WIN32
// An environment variable set for the test's length.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (before_) ::setenv(name_, before_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

// The desktop's opener, here a script on PATH that writes down its environment.
TEST(ChildEnvironment, TheBrowserNeverSeesThePassword) {
    const testing::TempDir dir;
    const std::string seen = dir.file("seen");
    const std::string script = dir.write("xdg-open", "#!/bin/sh\nenv > \"" + seen + ".part\" && mv \"" + seen +
                                                         ".part\" \"" + seen + "\"\n");
    ::chmod(script.c_str(), 0755);
    const ScopedVariable path("PATH", dir.path().string() + ":" + std::getenv("PATH"));
    const ScopedVariable password("TALLOMAR_UPLOAD_PASSWORD", "hunter2-Zelmora");
    const ScopedVariable other("TALLOMAR_CHILD_MARK", "kept");
    SystemDesktopOpener().open("file:///tmp/index.html");
    ASSERT_TRUE(testing::poll_until([&] { return path_exists(seen); }, std::chrono::seconds(20)));
    const std::string environment = read_file(seen);
    EXPECT_NE(environment.find("TALLOMAR_CHILD_MARK=kept"), std::string::npos);
    EXPECT_EQ(environment.find("hunter2-Zelmora"), std::string::npos);
    EXPECT_STREQ(std::getenv("TALLOMAR_UPLOAD_PASSWORD"), "hunter2-Zelmora");  // still this process's
}
#endif

}  // namespace
}  // namespace tallomar
