/*
 * Shows a line about the code page a file was read in and hands that file to the chooser. show()
 * keeps the path and code page for a later choose(), then packs or unpacks the bar; the widgets
 * themselves are made once and stay. Whether the bar is on show isn't stored but asked of Tk.
 */
#include "gui/code_page_bar.h"

#include "source/file_encoding.h"
#include "util/text.h"

namespace tallomar {

CodePageBar::CodePageBar(const tk::Widget& window, const tk::Widget& status, SettingsStore& settings,
                         tk::Dialogs& dialogs)
    : status_(status),
      settings_(settings),
      bar_(tk::Widget::create(window, "ttk::frame", "code_page")),
      label_(tk::Widget::create(bar_, "ttk::label", "text", {{"-text", ""}, {"-anchor", "w"}, {"-style", "Status.TLabel"}})),
      chooser_(window, settings, dialogs) {
    tk::Widget::create(bar_, "ttk::button", "choose",
                       {{"-text", "Choose encoding\u2026"}, {"-command", bar_.command([this] { choose(); })}})
        .pack({{"-side", "right"}, {"-padx", 4}, {"-pady", 2}});
    label_.pack({{"-side", "left"}, {"-fill", "x"}, {"-expand", 1}, {"-padx", 4}});
}

void CodePageBar::show(const std::string& path, const std::string& code_page) {
    path_ = path;
    code_page_ = code_page;
    if (code_page.empty()) {
        if (shown()) bar_.interpreter().call({"pack", "forget", bar_.path()});
        return;
    }
    const std::optional<std::string>& chosen = settings_.settings().admin_sdl_encoding;
    // An empty setting counts as none chosen, so the reason falls to the system's code page, or to
    // the default where the system names none.
    const char* why = chosen && !chosen->empty() ? "the code page chosen for it"
                      : system_code_page_name()          ? "this system's code page"
                                                         : "the default code page";
    label_.configure({{"-text", one_line(path + " is not UTF-8 text: it was read as " + code_page + ", " + why + ".")}});
    if (!shown()) bar_.pack({{"-side", "bottom"}, {"-fill", "x"}, {"-after", status_.path()}});
}

bool CodePageBar::shown() const {
    // "winfo manager" gives "pack" once the bar is packed and "" after "pack forget", even while
    // the window itself is not on screen.
    return bar_.interpreter().call({"winfo", "manager", bar_.path()}).text() == "pack";
}

std::string CodePageBar::text() const { return shown() ? label_.cget("-text").text() : std::string(); }

void CodePageBar::choose() {
    if (!code_page_.empty()) chooser_.open(path_, code_page_);
}

}  // namespace tallomar
