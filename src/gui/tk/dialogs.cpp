#include "gui/tk/dialogs.h"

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

void TkDialogs::message_box(const char* icon, const std::string& title, const std::string& message) {
    interp_->call({"tk_messageBox", "-type", "ok", "-icon", icon, "-title", title, "-message", shown_message(message), "-parent",
                   parent_});
}

void TkDialogs::show_info(const std::string& title, const std::string& message) { message_box("info", title, message); }

void TkDialogs::show_error(const std::string& title, const std::string& message) {
    message_box("error", title, message);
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
