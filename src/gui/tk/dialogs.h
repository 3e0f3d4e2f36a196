// Modal dialogs behind a small interface: Tk's own dialogs in the program,
// and whatever stands in for them where nobody is there to click.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/tk/interpreter.h"

namespace tallomar::tk {

// One line of a file chooser's type list: its name and patterns ("*.sdl", "*").
struct FileType {
    std::string name;
    std::vector<std::string> patterns;
};

// A colour shown as a small painted box, with its caption and its text
// ("#RRGGBB"); no box when `color` is empty.
struct Swatch {
    std::string caption;
    std::string color;
    bool operator==(const Swatch&) const = default;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with one OK button; returns when it is closed.
    virtual void show_info(const std::string& title, const std::string& message) = 0;
    virtual void show_error(const std::string& title, const std::string& message) = 0;
    // An information box with the colours `swatches` under its text.
    virtual void show_details(const std::string& title, const std::string& message,
                              const std::vector<Swatch>& swatches) = 0;
    // A question answered by one of `buttons` (their labels, left to right,
    // the first the default); the label of the button pressed, or nothing
    // when the dialog went without an answer.
    virtual std::optional<std::string> ask(const std::string& title, const std::string& message,
                                           const std::vector<std::string>& buttons) = 0;
    // The chosen colour ("#RRGGBB" as Tk gives it), or nothing when cancelled.
    virtual std::optional<std::string> choose_color(const std::string& initial, const std::string& title) = 0;
    // The chosen folder, or nothing when cancelled.
    virtual std::optional<std::string> choose_folder(const std::string& initial, const std::string& title) = 0;
    // An existing file to open, starting in the folder `initial`; nothing when cancelled.
    virtual std::optional<std::string> choose_file(const std::string& initial, const std::string& title,
                                                   const std::vector<FileType>& types) = 0;
};

// Tk's dialogs, modal over the window `parent`.  The message boxes are a
// window of their own made of themed widgets, so that they wear the colours
// of the ttk style in use (Tk's message box is the system's own on Windows);
// the choosers are Tk's standard ones.  A message is never cut: it wraps,
// a long one scrolls, and it can be selected and copied.
class TkDialogs : public Dialogs {
public:
    explicit TkDialogs(Interpreter& interp, std::string parent = ".") : interp_(&interp), parent_(std::move(parent)) {}

    // The message box's window, and the question's, while on show; a second
    // one at the same time gets a number after the name ("…2").
    static constexpr const char* MESSAGE_WINDOW = ".__tallomar_message";
    static constexpr const char* QUESTION_WINDOW = ".__tallomar_question";

    void show_info(const std::string& title, const std::string& message) override;
    void show_error(const std::string& title, const std::string& message) override;
    void show_details(const std::string& title, const std::string& message,
                      const std::vector<Swatch>& swatches) override;
    // The message box's window with the buttons asked for, left to right
    // as given (the first the default, which Return presses).
    std::optional<std::string> ask(const std::string& title, const std::string& message,
                                   const std::vector<std::string>& buttons) override;
    std::optional<std::string> choose_color(const std::string& initial, const std::string& title) override;
    std::optional<std::string> choose_folder(const std::string& initial, const std::string& title) override;
    std::optional<std::string> choose_file(const std::string& initial, const std::string& title,
                                           const std::vector<FileType>& types) override;

private:
    void message_box(bool error, const std::string& title, const std::string& message,
                     const std::vector<Swatch>& swatches = {});
    void place_over_parent(const std::string& window);
    // `name` below the parent, with a number after it while one of that name is on show.
    std::string _free_window_name(const std::string& name) const;
    // Shows the box and waits for it to close: the index of the button
    // pressed, or nothing when it closed without one.
    std::optional<std::size_t> _message_window(const std::string& window, const std::string& icon,
                                               const std::string& title, const std::string& message,
                                               const std::vector<Swatch>& swatches,
                                               const std::vector<std::string>& buttons);
    void _message_text(const std::string& text, const std::string& scroll, const std::string& message,
                       const Obj& background, const Obj& foreground);
    void _copy_text(const std::string& text);

    Interpreter* interp_;
    std::string parent_;
};

}  // namespace tallomar::tk
