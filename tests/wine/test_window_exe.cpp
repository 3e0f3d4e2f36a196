// tallomar.exe under Wine on a virtual display, run from the unpacked zip in
// a folder with a non-ASCII name: the window opens on the demo (a screenshot
// of it is kept in build/windows/), its report and the settings written back
// are the Linux program's but for CR LF line ends; start-up errors go to the
// streams the program was given, or without any to a message box (a settings
// error is the start-up error here); a missing scheduler file is said in the
// box that offers another, and only there.
#include <gtest/gtest.h>

#include <regex>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/x11_window.h"
#include "wine/wine.h"

namespace tallomar::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Tallomar 4.5.0";

std::string demo_file(const char* name) { return read_bytes(fs::path(TALLOMAR_SOURCE_DIR) / "demo" / name); }

void copy_demo(const TempDir& dir, const std::string& folder) {
    for (const char* name : {"Admin.sdl", "settings.json", "public_calendar.json"})
        dir.write(folder + "/" + name, demo_file(name));
}

// The packaged folder, unpacked below `dir` into a folder named in Cyrillic.
fs::path unpacked_package(const TempDir& dir) {
    const fs::path zip = package_zip();
    const fs::path target = dir.path() / "Програми";
    fs::create_directories(target);
    const ProcessResult unzip = run_process({"unzip", "-q", zip.string(), "-d", target.string()});
    if (unzip.exit_status != 0) throw std::runtime_error("unzip failed: " + unzip.err);
    return target / zip.stem();
}

// One connection for all tests: opened again after many Wine programs, the
// display has been seen to refuse it.
X11Display& x11() {
    static X11Display display;
    return display;
}

void screenshot(const std::string& name) {
    const fs::path file = windows_build_dir() / name;
    const ProcessResult result = run_process({"import", "-window", "root", file.string()});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    std::cout << "screenshot: " << file.string() << "\n";
}

TEST(WindowExe, OpensOnTheDemoAndReportsAndSavesAsTheLinuxProgramWithCrLf) {
    X11Display& display = x11();
    TempDir dir;
    copy_demo(dir, "linux");
    copy_demo(dir, "windows");
    const fs::path package = unpacked_package(dir);
    const std::vector<std::pair<std::string, std::string>> environment = {{"TZ", "UTC"}};
    ASSERT_FALSE(display.find_mapped_window(kTitle));

    ProcessResult linux_result;
    {
        ChildProcess program({TALLOMAR_BINARY_DIR "/tallomar"}, {dir.path() / "linux", environment});
        const auto window = display.wait_for_mapped_window(kTitle, 60s);
        ASSERT_TRUE(window) << "no window of the Linux program";
        display.close_window(*window);
        linux_result = program.wait(60s);
        ASSERT_EQ(linux_result.exit_status, 0) << linux_result.err;
    }

    auto wine_env = wine_environment();
    wine_env.insert(wine_env.end(), environment.begin(), environment.end());
    ChildProcess program(wine_command({(package / "tallomar.exe").string()}), {dir.path() / "windows", wine_env});
    const auto window = display.wait_for_mapped_window(kTitle, 120s);
    ASSERT_TRUE(window) << "no window appeared";
    std::this_thread::sleep_for(3s);  // the calendar's delayed redraw and scroll
    screenshot("tallomar-under-wine.png");
    display.close_window(*window);
    const ProcessResult result = program.wait(60s);

    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, crlf(linux_result.out));
    // The same file with CR LF, but for the window's size: Windows draws a
    // frame of its own (Xvfb has no window manager for the Linux program),
    // and the window is made as much narrower as the frame needs to fit.
    const std::regex geometry("\"window_geometry\": \"([0-9]+)x([0-9]+)\\+");
    const std::string on_windows = dir.read("windows/settings.json");
    const std::string on_linux = crlf(dir.read("linux/settings.json"));
    std::smatch windows_size;
    std::smatch linux_size;
    ASSERT_TRUE(std::regex_search(on_windows, windows_size, geometry)) << on_windows;
    ASSERT_TRUE(std::regex_search(on_linux, linux_size, geometry)) << on_linux;
    EXPECT_LE(std::stoi(windows_size[1]), std::stoi(linux_size[1]));
    EXPECT_GE(std::stoi(windows_size[1]), std::stoi(linux_size[1]) - 40);
    const std::regex value("\"window_geometry\": \"[^\"]*\"");
    EXPECT_EQ(std::regex_replace(on_windows, value, "GEOMETRY"), std::regex_replace(on_linux, value, "GEOMETRY"));
}

// --report, --version and a bad option: the Linux program's output and exit
// status, with CR LF, and no window.
TEST(WindowExe, OptionsGiveTheLinuxOutputAndStatus) {
    X11Display& display = x11();
    TempDir dir;
    copy_demo(dir, "linux");
    copy_demo(dir, "windows");
    const std::vector<std::pair<std::string, std::string>> environment = {{"TZ", "UTC"}};
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--report"}, {"--version"}, {"--report", "--отчет"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        std::vector<std::string> linux_command = {TALLOMAR_BINARY_DIR "/tallomar"};
        std::vector<std::string> windows_command = {(windows_build_dir() / "tallomar.exe").string()};
        linux_command.insert(linux_command.end(), arguments.begin(), arguments.end());
        windows_command.insert(windows_command.end(), arguments.begin(), arguments.end());
        const ProcessResult linux_result = run_process(linux_command, {dir.path() / "linux", environment});
        const ProcessResult result = run_under_wine(windows_command, {dir.path() / "windows", environment});
        EXPECT_EQ(result.exit_status, linux_result.exit_status);
        EXPECT_EQ(result.out, crlf(linux_result.out));
        EXPECT_EQ(result.err, crlf(linux_result.err));
        EXPECT_FALSE(display.find_mapped_window(kTitle));
    }
}

// Wine's "start" runs the program as from the desktop, without standard
// streams, in the folder `work` ("start" picks a folder of its own unless told).
std::vector<std::string> start_from_desktop(const fs::path& work) {
    std::string folder = "Z:" + work.string();
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return wine_command({"start", "/wait", "/d", folder, "/unix", (windows_build_dir() / "tallomar.exe").string()});
}

constexpr const char* kMissingSettings = R"({"admin_sdl": "C:\\radio\\Admin.sdl"})";
constexpr const char* kBadSettings = R"({"admin_sdl": "C:\\radio\\Admin.sdl", "time_zone": "Mars/Base"})";

TEST(WindowExe, StartUpErrorGoesToTheStreamsItWasGiven) {
    X11Display& display = x11();
    TempDir dir;
    dir.write("work/settings.json", kBadSettings);
    // The settings file that cannot be read is said in a box first; closing
    // it quits, with the error on the streams.
    ChildProcess program(wine_command({(windows_build_dir() / "tallomar.exe").string()}),
                         {dir.path() / "work", wine_environment()});
    const auto box = display.wait_for_mapped_window("Tallomar", 60s);
    ASSERT_TRUE(box) << "no box appeared";
    display.close_window(*box);
    const ProcessResult result = program.wait(60s);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, crlf("=============================================\n Tallomar v4.5.0\n"
                               "=============================================\n"));
    EXPECT_EQ(result.err, "Configuration error: settings.json: time_zone: unknown time zone: Mars/Base\r\n");
    EXPECT_FALSE(display.find_mapped_window("Tallomar")) << "a second box although the error was printed";
}

// Started as from the desktop (no standard streams: Wine's "start" gives it
// none), the start-up error appears in a message box and nowhere else.
TEST(WindowExe, StartUpErrorWithoutStreamsIsShownInAMessageBox) {
    X11Display& display = x11();
    TempDir dir;
    dir.write("work/settings.json", kBadSettings);
    ChildProcess program(start_from_desktop(dir.path() / "work"), {dir.path() / "work", wine_environment()});
    const auto box = display.wait_for_mapped_window("Tallomar", 60s);
    ASSERT_TRUE(box) << "no message box appeared";
    std::this_thread::sleep_for(1s);
    screenshot("tallomar-error-under-wine.png");
    display.close_window(*box);
    const ProcessResult result = program.wait(60s);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dir.read("work/settings.json"), kBadSettings);
}

// A scheduler file that has moved is said in the window's own box, with the
// streams and without: closing it (as Quit) ends the program, the error on
// the streams when there are any and in no second box.
TEST(WindowExe, AMissingSchedulerFileIsSaidInOneBoxWithOrWithoutStreams) {
    X11Display& display = x11();
    for (const bool from_desktop : {false, true}) {
        SCOPED_TRACE(from_desktop ? "from the desktop" : "from a prompt");
        TempDir dir;
        dir.write("work/settings.json", kMissingSettings);
        const fs::path work = dir.path() / "work";
        ChildProcess program(from_desktop ? start_from_desktop(work)
                                          : wine_command({(windows_build_dir() / "tallomar.exe").string()}),
                             {work, wine_environment()});
        const auto box = display.wait_for_mapped_window("Tallomar", 60s);
        ASSERT_TRUE(box) << "no box appeared";
        EXPECT_FALSE(display.find_mapped_window(kTitle));
        if (!from_desktop) screenshot("tallomar-missing-file-under-wine.png");
        display.close_window(*box);
        const ProcessResult result = program.wait(60s);
        EXPECT_FALSE(result.timed_out) << "a second box kept the program open";
        EXPECT_EQ(result.err, from_desktop ? "" : "File not found: C:\\radio\\Admin.sdl\r\n");
        EXPECT_EQ(dir.read("work/settings.json"), kMissingSettings);
    }
}

}  // namespace
}  // namespace tallomar::testing
