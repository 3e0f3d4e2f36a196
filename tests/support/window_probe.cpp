// The desktop program as a user starts it (settings.json and the scheduler
// file of the working directory), which, once its window is on the screen,
// prints where the window and the widgets a user must reach stand, and
// closes the window.  One line per widget:
//
//   {name} {mapped 0/1} {x} {y} {width} {height}
//
// with "screen" (the work area), "window" (the outer rectangle, frame and
// menu bar included), the status bar, and the buttons of both toolbars, the
// Public Calendar tab's shown for them.  It waits for the window and the
// widgets to be in place for at most ten seconds, then prints what there is.
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/scheduler.h"
#include "gui/screen_area.h"

namespace {

using namespace tallomar;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kMainToolbar = {".toolbar.refresh", ".toolbar.previous", ".toolbar.today",
                                               ".toolbar.next"};
const std::string kPublicToolbar = ".notebook.public.content.toolbar";

std::vector<std::string> public_buttons() {
    std::vector<std::string> buttons;
    for (const char* name : {"select_visible", "clear_visible", "save", "choose_folder", "open_folder", "generate",
                             "station", "upload_settings", "test_upload", "upload_password"})
        buttons.push_back(kPublicToolbar + "." + name);
    return buttons;
}

ScreenArea place_of(tk::Interpreter& interp, const std::string& path) {
    const auto value = [&](const char* what) { return static_cast<int>(interp.call({"winfo", what, path}).to_int()); };
    return {value("rootx"), value("rooty"), value("width"), value("height")};
}

bool mapped(tk::Interpreter& interp, const std::string& path) {
    return interp.call({"winfo", "ismapped", path}).to_bool();
}

void print(const std::string& name, bool is_mapped, const ScreenArea& area) {
    std::cout << name << ' ' << (is_mapped ? 1 : 0) << ' ' << area.x << ' ' << area.y << ' ' << area.width << ' '
              << area.height << '\n';
}

class Probe {
public:
    explicit Probe(MainWindow& window) : window_(window), deadline_(Clock::now() + std::chrono::seconds(10)) {
        interp().call({".notebook", "select", ".notebook.public"});
        look();
    }

private:
    tk::Interpreter& interp() { return window_.interpreter(); }

    std::vector<std::string> widgets() {
        std::vector<std::string> all{".status"};
        all.insert(all.end(), kMainToolbar.begin(), kMainToolbar.end());
        for (const std::string& button : public_buttons()) all.push_back(button);
        return all;
    }

    // In place: the window inside the work area, every widget mapped inside it.
    bool in_place() {
        const tk::Widget root(interp(), ".");
        if (!mapped(interp(), ".")) return false;
        const ScreenArea screen = usable_screen_area(root);
        if (!screen.contains(outer_window_area(root))) return false;
        for (const std::string& widget : widgets())
            if (!mapped(interp(), widget) || !screen.contains(place_of(interp(), widget))) return false;
        return true;
    }

    void look() {
        if (!in_place() && Clock::now() < deadline_) {
            interp().after(50, [this] { look(); });
            return;
        }
        const tk::Widget root(interp(), ".");
        print("screen", true, usable_screen_area(root));
        print("window", mapped(interp(), "."), outer_window_area(root));
        for (const std::string& widget : widgets()) print(widget, mapped(interp(), widget), place_of(interp(), widget));
        std::cout << std::flush;
        window_.close_window();
    }

    MainWindow& window_;
    Clock::time_point deadline_;
};

}  // namespace

int main() {
    std::unique_ptr<Probe> probe;
    WindowOptions options;
    options.opened = [&probe](MainWindow& window) { probe = std::make_unique<Probe>(window); };
    return tallomar::start(options);
}
