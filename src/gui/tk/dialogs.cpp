#include "gui/tk/dialogs.h"

namespace tallomar::tk {
namespace {

std::optional<std::string> chosen(const Obj& result) {
    std::string text = result.text();
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

void TkDialogs::message_box(const char* icon, const std::string& title, const std::string& message) {
    interp_->call({"tk_messageBox", "-type", "ok", "-icon", icon, "-title", title, "-message", message, "-parent",
                   parent_});
}

void TkDialogs::show_info(const std::string& title, const std::string& message) { message_box("info", title, message); }

void TkDialogs::show_error(const std::string& title, const std::string& message) {
    message_box("error", title, message);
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
