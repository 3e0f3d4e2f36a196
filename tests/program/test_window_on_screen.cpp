// The window on the screens operators have: a laptop's 1366x768 and a small
// 1024x600, each with and without a window manager.  The program opens its
// window on an X server of that size; the window, its status bar and every
// button of both toolbars must be on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <sstream>

#include "support/process.h"
#include "support/screen_server.h"
#include "support/temp_dir.h"

namespace tallomar::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAdminSdl =
    "[event1]\r\nID=1\r\nTaskName=Morning Show\r\nGroupName=Shows\r\nEnabledEvent=1\r\n"
    "UseDaysOfWeek=1\r\nDays=1111111\r\nTimeType=1\r\nHours=000000110000000000000000\r\nMinutes=0\r\n";

struct Place {
    bool mapped = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool inside(const Place& area) const {
        return x >= area.x && y >= area.y && x + width <= area.x + area.width && y + height <= area.y + area.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << (p.mapped ? "mapped " : "unmapped ") << p.width << "x" << p.height << "+" << p.x << "+" << p.y;
}

// The probe's lines "{name} {mapped} {x} {y} {width} {height}"; other lines
// (the start-up report) are passed over.
std::map<std::string, Place> places(const std::string& output) {
    std::map<std::string, Place> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        int mapped = 0;
        Place place;
        if (words >> name >> mapped >> place.x >> place.y >> place.width >> place.height && words.eof())
            found[name] = {mapped == 1, place.x, place.y, place.width, place.height};
    }
    return found;
}

struct ScreenCase {
    int width;
    int height;
    bool window_manager;
};

std::string describe(const ScreenCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + (c.window_manager ? " with openbox" : " bare");
}

const ScreenCase kScreens[] = {
    {1366, 768, false}, {1366, 768, true}, {1024, 600, false}, {1024, 600, true},
};

const char* const kWidgets[] = {
    ".status",
    ".toolbar.refresh",
    ".toolbar.previous",
    ".toolbar.today",
    ".toolbar.next",
    ".notebook.public.content.toolbar.select_visible",
    ".notebook.public.content.toolbar.clear_visible",
    ".notebook.public.content.toolbar.save",
    ".notebook.public.content.toolbar.choose_folder",
    ".notebook.public.content.toolbar.open_folder",
    ".notebook.public.content.toolbar.generate",
    ".notebook.public.content.toolbar.station",
    ".notebook.public.content.toolbar.upload_settings",
    ".notebook.public.content.toolbar.test_upload",
    ".notebook.public.content.toolbar.upload_password",
};

TEST(WindowOnScreen, TheWindowTheStatusBarAndEveryToolbarButtonAreOnTheScreen) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(describe(c));
        const auto started = std::make_unique<ScreenServer>(c.width, c.height, c.window_manager);
        const ScreenServer& server = *started;
        TempDir dir;
        dir.write("Admin.sdl", kAdminSdl);
        dir.write("settings.json", R"({"admin_sdl": "Admin.sdl", "export_directory": "Web"})");
        const ProcessResult result =
            run_process({WINDOW_PROBE}, {dir.path(), {{"DISPLAY", server.display()}}});
        ASSERT_EQ(result.exit_status, 0) << result.err;
        const std::map<std::string, Place> found = places(result.out);
        ASSERT_TRUE(found.count("screen") && found.count("window")) << result.out;
        const Place screen = found.at("screen");
        if (!c.window_manager) EXPECT_EQ(screen.width, c.width);
        const Place window = found.at("window");
        EXPECT_TRUE(window.mapped);
        EXPECT_TRUE(window.inside(screen)) << "window " << window << " on " << screen;
        // Where the screen has room, the window uses it up to 1600x900.
        EXPECT_GE(window.width, screen.width - 40) << window;
        EXPECT_GE(window.height, screen.height - 80) << window;
        for (const char* widget : kWidgets) {
            ASSERT_TRUE(found.count(widget)) << widget;
            const Place place = found.at(widget);
            EXPECT_TRUE(place.mapped) << widget;
            EXPECT_TRUE(place.inside(window)) << widget << " " << place << " in " << window;
            EXPECT_GT(place.width, 10) << widget;
        }
        // The window's size is remembered for the next start.
        EXPECT_NE(dir.read("settings.json").find("\"window_geometry\""), std::string::npos);
    }
}

}  // namespace
}  // namespace tallomar::testing
