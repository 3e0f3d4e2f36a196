// The installer of build/dist under Wine, silently (/S) as an administrator
// would roll it out: per user, a Start-menu entry, the settings seeded in
// Documents\Tallomar; the uninstaller removes the program and the entry and
// keeps the user's data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"
#include "wine/wine.h"

namespace tallomar::testing {
namespace {

namespace fs = std::filesystem;

TEST(Installer, InstallsPerUserSeedsTheSettingsAndUninstallsKeepingTheData) {
    const fs::path profile = linux_path(wine_user_profile());
    const fs::path program = profile / "AppData" / "Local" / "Programs" / "Tallomar";
    const fs::path shortcut =
        profile / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Tallomar.lnk";
    const fs::path data = linux_path(wine_user_profile() + "\\Documents") / "Tallomar";
    fs::remove_all(data);

    const ProcessResult install = run_under_wine({package_installer().string(), "/S"});
    ASSERT_EQ(install.exit_status, 0) << install.err;
    for (const char* file : {"tallomar.exe", "tallomar-website.exe", "README.txt", "Uninstall.exe",
                             "lib/tcl8.6/init.tcl", "lib/tk8.6/tk.tcl", "demo/Admin.sdl"})
        EXPECT_TRUE(fs::is_regular_file(program / file)) << file;
    EXPECT_TRUE(fs::is_regular_file(shortcut));
    const std::string seeded = read_bytes(data / "settings.json");
    EXPECT_EQ(seeded,
              "{\r\n    \"admin_sdl\": \"\",\r\n"
              "    \"theme\": \"radio_zelmora\",\r\n    \"export_directory\": \"\"\r\n}");

    // The installed page generator reads the seeded settings: no scheduler
    // file is named yet (the program asks for it at its first start).
    const ProcessResult generator = run_under_wine({(program / "tallomar-website.exe").string()}, {data, {}});
    EXPECT_EQ(generator.exit_status, 1);
    EXPECT_EQ(generator.err, "Configuration error: No Admin.sdl path configured.\r\n");

    // An existing settings file survives a second installation.
    TempDir dir;
    fs::copy_file(data / "settings.json", dir.path() / "seeded");
    { std::ofstream(data / "settings.json", std::ios::binary) << "{\"admin_sdl\": \"D:\\\\own.sdl\"}"; }
    ASSERT_EQ(run_under_wine({package_installer().string(), "/S"}).exit_status, 0);
    EXPECT_EQ(read_bytes(data / "settings.json"), "{\"admin_sdl\": \"D:\\\\own.sdl\"}");

    // _?= keeps the uninstaller in place, so Wine returns when it is done.
    const ProcessResult uninstall =
        run_under_wine({(program / "Uninstall.exe").string(), "/S", "_?=" + windows_path(program)});
    ASSERT_EQ(uninstall.exit_status, 0) << uninstall.err;
    EXPECT_FALSE(fs::exists(shortcut));
    EXPECT_FALSE(fs::exists(program / "tallomar.exe"));
    EXPECT_FALSE(fs::exists(program / "lib"));
    EXPECT_TRUE(fs::is_regular_file(data / "settings.json")) << "the user's data went with the program";
    fs::remove_all(program);
    fs::remove_all(data);
}

}  // namespace
}  // namespace tallomar::testing
