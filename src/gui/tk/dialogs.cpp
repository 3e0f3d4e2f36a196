#include "gui/tk/dialogs.h"

#include <algorithm>

#include "gui/tk/text_fit.h"

namespace tallomar::tk {
namespace {

std::optional<std::string> chosen(const Obj& result) {
    std::string text = result.text();
    if (text.empty()) return std::nullopt;
    return text;
}

// Tk draws its message boxes on X11 with the text wrapped to a fixed width:
// this many lines of this many characters at most stay far below the window
// system's largest window, and a long name keeps the lines after it in view.
constexpr std::size_t kMaxMessageLines = 30;
constexpr std::size_t kMaxMessageLineCharacters = 200;

std::string shown_message(const std::string& message) {
    return first_lines(message, kMaxMessageLines, kMaxMessageLineCharacters);
}

}  // namespace

// The window is made of ttk widgets on a toplevel painted like a ttk frame:
// the icon, the text, the swatches and an OK button.  Return, Escape and the
// close button close it; it keeps the input (a grab) until then.  User text
// only ever goes into widget options, never into a script.
void TkDialogs::message_box(bool error, const std::string& title, const std::string& message,
                            const std::vector<Swatch>& swatches) {
    // A box opened while another is on show (a result that arrives from
    // work in the background) stands beside it under a name of its own.
    const std::string base = (parent_ == "." ? "" : parent_) + MESSAGE_WINDOW;
    std::string window = base;
    for (int n = 2; interp_->call({"winfo", "exists", window}).to_bool(); ++n) window = base + std::to_string(n);
    const Obj background = interp_->call({"ttk::style", "lookup", "TFrame", "-background"});
    const Obj foreground = interp_->call({"ttk::style", "lookup", "TLabel", "-foreground"});
    interp_->call({"toplevel", window});
    interp_->call({"wm", "withdraw", window});
    if (!background.text().empty()) interp_->call({window, "configure", "-background", background});
    interp_->call({"wm", "title", window, title});
    interp_->call({"wm", "resizable", window, 0, 0});
    if (interp_->call({"winfo", "viewable", parent_}).to_bool()) interp_->call({"wm", "transient", window, parent_});
    const Obj close = Obj::list({"destroy", window});
    interp_->call({"wm", "protocol", window, "WM_DELETE_WINDOW", close});

    const std::string body = window + ".body";
    interp_->call({"ttk::frame", body, "-padding", Obj::list({18, 16, 18, 8})});
    interp_->call({"pack", body, "-fill", "both", "-expand", 1});
    interp_->call({"ttk::label", body + ".icon", "-text", error ? "\u26A0" : "\u2139", "-font",
                   Obj::list({"TkDefaultFont", 22, "bold"})});
    interp_->call({"grid", body + ".icon", "-row", 0, "-column", 0, "-sticky", "n", "-padx", Obj::list({0, 14})});
    interp_->call({"ttk::label", body + ".msg", "-text", shown_message(message), "-justify", "left", "-wraplength", 560});
    interp_->call({"grid", body + ".msg", "-row", 0, "-column", 1, "-sticky", "nw"});
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        const std::string row = body + ".swatch" + std::to_string(i);
        interp_->call({"ttk::frame", row});
        interp_->call({"grid", row, "-row", static_cast<std::int64_t>(i + 1), "-column", 1, "-sticky", "w", "-pady",
                       Obj::list({i == 0 ? 10 : 2, 0})});
        const bool painted = !swatches[i].color.empty();
        if (painted) {
            interp_->call({"frame", row + ".color", "-width", 34, "-height", 18, "-background", swatches[i].color,
                           "-highlightthickness", 1, "-highlightbackground", foreground, "-highlightcolor", foreground});
            interp_->call({"pack", row + ".color", "-side", "left", "-padx", Obj::list({0, 8})});
        }
        interp_->call({"ttk::label", row + ".text", "-text",
                       swatches[i].caption + ": " + (painted ? swatches[i].color : std::string("-"))});
        interp_->call({"pack", row + ".text", "-side", "left"});
    }
    const std::string buttons = window + ".buttons";
    interp_->call({"ttk::frame", buttons, "-padding", Obj::list({18, 4, 18, 14})});
    interp_->call({"pack", buttons, "-fill", "x"});
    interp_->call({"ttk::button", buttons + ".ok", "-text", "OK", "-default", "active", "-command", close});
    interp_->call({"pack", buttons + ".ok", "-side", "right"});
    for (const char* key : {"<Return>", "<KP_Enter>", "<Escape>"}) interp_->call({"bind", window, key, close});

    place_over_parent(window);
    interp_->call({"wm", "deiconify", window});
    // Tk's own dialogs' helpers: the focus and the grab taken, and given
    // back to where they were once the window is gone.
    interp_->call({"::tk::SetFocusGrab", window, buttons + ".ok"});
    interp_->call({"tkwait", "window", window});
    interp_->call({"::tk::RestoreFocusGrab", window, buttons + ".ok", "destroy"});
}

// Centred over the parent when it is on show, else on the screen.
void TkDialogs::place_over_parent(const std::string& window) {
    interp_->call({"update", "idletasks"});
    const std::int64_t width = interp_->call({"winfo", "reqwidth", window}).to_int();
    const std::int64_t height = interp_->call({"winfo", "reqheight", window}).to_int();
    std::int64_t x = (interp_->call({"winfo", "screenwidth", window}).to_int() - width) / 2;
    std::int64_t y = (interp_->call({"winfo", "screenheight", window}).to_int() - height) / 2;
    if (interp_->call({"winfo", "viewable", parent_}).to_bool()) {
        x = interp_->call({"winfo", "rootx", parent_}).to_int() +
            (interp_->call({"winfo", "width", parent_}).to_int() - width) / 2;
        y = interp_->call({"winfo", "rooty", parent_}).to_int() +
            (interp_->call({"winfo", "height", parent_}).to_int() - height) / 3;
    }
    interp_->call({"wm", "geometry", window, "+" + std::to_string(std::max<std::int64_t>(x, 0)) + "+" +
                                                 std::to_string(std::max<std::int64_t>(y, 0))});
}

void TkDialogs::show_info(const std::string& title, const std::string& message) { message_box(false, title, message); }

void TkDialogs::show_error(const std::string& title, const std::string& message) {
    message_box(true, title, message);
}

void TkDialogs::show_details(const std::string& title, const std::string& message,
                             const std::vector<Swatch>& swatches) {
    message_box(false, title, message, swatches);
}

std::optional<std::string> TkDialogs::ask(const std::string& title, const std::string& message,
                                          const std::vector<std::string>& buttons) {
    const std::string prefix = parent_ == "." ? "" : parent_;
    const std::string window = prefix + ".__tallomar_question";
    // tk_dialog ignores the window manager's close button; here it closes
    // the question without an answer.  (The dialog sets its own handler as it
    // is made, before the first idle moment; this one replaces it then.)
    interp_->call({"after", "idle",
                   Obj::list({"catch", Obj::list({"wm", "protocol", window, "WM_DELETE_WINDOW",
                                                  Obj::list({"destroy", window})})})});
    std::vector<Obj> words{"tk_dialog", window, title, shown_message(message), "questhead", 0};
    words.insert(words.end(), buttons.begin(), buttons.end());
    const std::int64_t pressed = interp_->call(words).to_int();
    if (pressed < 0 || static_cast<std::size_t>(pressed) >= buttons.size()) return std::nullopt;
    return buttons[static_cast<std::size_t>(pressed)];
}

// An empty initial value is left out, so the dialog starts from its own default.
std::optional<std::string> TkDialogs::choose_color(const std::string& initial, const std::string& title) {
    std::vector<Obj> words{"tk_chooseColor", "-title", title, "-parent", parent_};
    if (!initial.empty()) words.insert(words.end(), {"-initialcolor", initial});
    return chosen(interp_->call(words));
}

std::optional<std::string> TkDialogs::choose_folder(const std::string& initial, const std::string& title) {
    std::vector<Obj> words{"tk_chooseDirectory", "-title", title, "-parent", parent_};
    if (!initial.empty()) words.insert(words.end(), {"-initialdir", initial});
    return chosen(interp_->call(words));
}

// Tk wants each pattern as an extension (".sdl") or "*" for any file.
std::optional<std::string> TkDialogs::choose_file(const std::string& initial, const std::string& title,
                                                  const std::vector<FileType>& types) {
    std::vector<Obj> type_list;
    for (const FileType& type : types) {
        std::vector<Obj> patterns;
        for (const std::string& pattern : type.patterns)
            patterns.emplace_back(pattern.starts_with("*.") ? pattern.substr(1) : pattern);
        type_list.push_back(Obj::list({type.name, Obj::list(patterns)}));
    }
    std::vector<Obj> words{"tk_getOpenFile", "-title", title, "-parent", parent_, "-filetypes", Obj::list(type_list)};
    if (!initial.empty()) words.insert(words.end(), {"-initialdir", initial});
    return chosen(interp_->call(words));
}

}  // namespace tallomar::tk
