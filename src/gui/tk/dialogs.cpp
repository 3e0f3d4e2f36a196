#include "gui/tk/dialogs.h"

#include <algorithm>


namespace tallomar::tk {
namespace {

std::optional<std::string> chosen(const Obj& result) {
    std::string text = result.text();
    if (text.empty()) return std::nullopt;
    return text;
}

// The text of a box wraps at this many average characters, and shows at
// most this many lines (fewer on a small screen); a longer text scrolls.
constexpr int kMessageWidthCharacters = 72;
constexpr std::int64_t kMaxMessageLines = 24;

// The lines `message` takes wrapped at `width` characters, as a first guess
// before the window is on show (the text widget counts them exactly then).
std::int64_t estimated_lines(const std::string& message, std::size_t width) {
    std::int64_t lines = 0;
    std::size_t characters = 0;
    const auto end_line = [&] {
        lines += static_cast<std::int64_t>(characters == 0 ? 1 : (characters + width - 1) / width);
        characters = 0;
    };
    for (const char c : message) {
        if (c == '\n') end_line();
        // UTF-8: count the first byte of each character only.
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    end_line();
    return lines;
}

}  // namespace

std::string TkDialogs::_free_window_name(const std::string& name) const {
    const std::string base = (parent_ == "." ? "" : parent_) + name;
    std::string window = base;
    for (int n = 2; interp_->call({"winfo", "exists", window}).to_bool(); ++n) window = base + std::to_string(n);
    return window;
}

// The window is made of ttk widgets on a toplevel painted like a ttk frame:
// the icon, the text, the swatches and the buttons.  The text is a read-only
// text widget in the label's colours: it wraps, scrolls when it is longer
// than the box shows, and can be selected and copied (Copy, or Ctrl+C, takes
// the selection, or the whole text when nothing is selected).  Return
// presses the default button, Escape and the close button close it without
// an answer; it keeps the input (a grab) until then.  User text only ever
// goes into widget options and the text widget, never into a script.
std::optional<std::size_t> TkDialogs::_message_window(const std::string& window, const std::string& icon,
                                                     const std::string& title, const std::string& message,
                                                     const std::vector<Swatch>& swatches,
                                                     const std::vector<std::string>& buttons) {
    const Obj background = interp_->call({"ttk::style", "lookup", "TFrame", "-background"});
    const Obj foreground = interp_->call({"ttk::style", "lookup", "TLabel", "-foreground"});
    interp_->call({"toplevel", window});
    interp_->call({"wm", "withdraw", window});
    if (!background.text().empty()) interp_->call({window, "configure", "-background", background});
    interp_->call({"wm", "title", window, title});
    if (interp_->call({"winfo", "viewable", parent_}).to_bool()) interp_->call({"wm", "transient", window, parent_});
    const Obj close = Obj::list({"destroy", window});
    interp_->call({"wm", "protocol", window, "WM_DELETE_WINDOW", close});

    const std::string body = window + ".body";
    interp_->call({"ttk::frame", body, "-padding", Obj::list({18, 16, 18, 8})});
    interp_->call({"pack", body, "-fill", "both", "-expand", 1});
    interp_->call({"grid", "columnconfigure", body, 1, "-weight", 1});
    interp_->call({"grid", "rowconfigure", body, 0, "-weight", 1});
    interp_->call({"ttk::label", body + ".icon", "-text", icon, "-font", Obj::list({"TkDefaultFont", 22, "bold"})});
    interp_->call({"grid", body + ".icon", "-row", 0, "-column", 0, "-sticky", "n", "-padx", Obj::list({0, 14})});
    const std::string text = body + ".msg";
    const std::string scroll = body + ".scroll";
    _message_text(text, scroll, message, background, foreground);
    interp_->call({"grid", text, "-row", 0, "-column", 1, "-sticky", "nsew"});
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

    const std::string bar = window + ".buttons";
    interp_->call({"ttk::frame", bar, "-padding", Obj::list({18, 4, 18, 14})});
    interp_->call({"pack", bar, "-fill", "x", "-before", body, "-side", "bottom"});
    std::optional<std::size_t> pressed;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const std::string path = bar + (buttons.size() == 1 ? std::string(".ok") : ".button" + std::to_string(i));
        const auto press = [this, &pressed, i, window](const std::vector<Obj>&) {
            pressed = i;
            interp_->call({"destroy", window});
            return Obj();
        };
        const std::string command = interp_->create_command_for(path, press);
        interp_->call({"ttk::button", path, "-text", buttons[i], "-command", command, "-default",
                       i == 0 ? "active" : "normal"});
        paths.push_back(path);
    }
    // Packed from the right, last first: they stand left to right as given.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path)
        interp_->call({"pack", *path, "-side", "right", "-padx", Obj::list({6, 0})});
    const std::string copy = bar + ".copy";
    const std::string copy_command = interp_->create_command_for(copy, [this, text](const std::vector<Obj>&) {
        _copy_text(text);
        return Obj();
    });
    interp_->call({"ttk::button", copy, "-text", "Copy", "-command", copy_command});
    interp_->call({"pack", copy, "-side", "left"});
    for (const char* key : {"<Return>", "<KP_Enter>"})
        interp_->call({"bind", window, key, Obj::list({paths[0], "invoke"})});
    interp_->call({"bind", window, "<Escape>", close});
    for (const char* key : {"<Control-c>", "<Control-C>", "<<Copy>>"})
        interp_->call({"bind", window, key, Obj::list({copy, "invoke"})});

    place_over_parent(window);
    interp_->call({"wm", "deiconify", window});
    // Tk's own dialogs' helpers: the focus and the grab taken, and given
    // back to where they were once the window is gone.
    interp_->call({"::tk::SetFocusGrab", window, paths[0]});
    interp_->call({"tkwait", "window", window});
    interp_->call({"::tk::RestoreFocusGrab", window, paths[0], "destroy"});
    return pressed;
}

// The read-only text of a box, `height` lines as the wrapped text takes
// them (counted again whenever the widget's size changes), at most as many
// as the screen allows; a scroll bar beside it when there are more.
void TkDialogs::_message_text(const std::string& text, const std::string& scroll, const std::string& message,
                              const Obj& background, const Obj& foreground) {
    interp_->call({"text", text, "-wrap", "word", "-width", kMessageWidthCharacters, "-borderwidth", 0,
                   "-highlightthickness", 0, "-relief", "flat", "-padx", 0, "-pady", 0, "-font", "TkDefaultFont",
                   "-cursor", "xterm", "-exportselection", 1, "-takefocus", 1});
    if (!background.text().empty()) interp_->call({text, "configure", "-background", background});
    if (!foreground.text().empty()) interp_->call({text, "configure", "-foreground", foreground});
    interp_->call({text, "insert", "1.0", message});
    interp_->call({text, "configure", "-state", "disabled"});
    interp_->call({"ttk::scrollbar", scroll, "-orient", "vertical", "-command", Obj::list({text, "yview"})});
    interp_->call({text, "configure", "-yscrollcommand", Obj::list({scroll, "set"})});
    const std::int64_t line_height = interp_->call({"font", "metrics", "TkDefaultFont", "-linespace"}).to_int();
    const std::int64_t screen = interp_->call({"winfo", "screenheight", text}).to_int();
    const std::int64_t most = std::clamp<std::int64_t>(screen / 2 / std::max<std::int64_t>(line_height, 1), 3,
                                                       kMaxMessageLines);
    const auto fit = [this, text, scroll, most](std::int64_t lines) {
        const std::int64_t shown = std::clamp<std::int64_t>(lines, 1, most);
        if (interp_->call({text, "cget", "-height"}).to_int() != shown)
            interp_->call({text, "configure", "-height", shown});
        const bool scrolls = lines > most;
        const bool gridded = !interp_->call({"grid", "info", scroll}).text().empty();
        if (scrolls && !gridded)
            interp_->call({"grid", scroll, "-row", 0, "-column", 2, "-sticky", "ns", "-padx", Obj::list({6, 0})});
        else if (!scrolls && gridded)
            interp_->call({"grid", "forget", scroll});
    };
    fit(estimated_lines(message, static_cast<std::size_t>(kMessageWidthCharacters)));
    const std::string recount = interp_->create_command_for(text, [this, text, fit](const std::vector<Obj>&) {
        fit(interp_->call({text, "count", "-update", "-displaylines", "1.0", "end"}).to_int());
        return Obj();
    });
    interp_->call({"bind", text, "<Configure>", recount});
}

// The selection of the text widget, or its whole text when nothing is
// selected, on the clipboard.
void TkDialogs::_copy_text(const std::string& text) {
    const bool selected = !interp_->call({text, "tag", "ranges", "sel"}).elements().empty();
    const Obj copied = selected ? interp_->call({text, "get", "sel.first", "sel.last"})
                                : interp_->call({text, "get", "1.0", "end-1c"});
    interp_->call({"clipboard", "clear", "-displayof", text});
    interp_->call({"clipboard", "append", "-displayof", text, "--", copied});
}

void TkDialogs::message_box(bool error, const std::string& title, const std::string& message,
                            const std::vector<Swatch>& swatches) {
    // A box opened while another is on show (a result that arrives from
    // work in the background) stands beside it under a name of its own.
    _message_window(_free_window_name(MESSAGE_WINDOW), error ? "\u26A0" : "\u2139", title, message, swatches, {"OK"});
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
    if (buttons.empty()) return std::nullopt;
    const std::optional<std::size_t> pressed =
        _message_window(_free_window_name(QUESTION_WINDOW), "?", title, message, {}, buttons);
    if (!pressed) return std::nullopt;
    return buttons[*pressed];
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
