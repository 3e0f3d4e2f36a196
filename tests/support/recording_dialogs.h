// A stand-in for the dialogs that records every dialog asked for, so that no
// test ever waits for a click.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/tk/dialogs.h"

namespace tallomar::tk {

// Records every dialog asked for and answers choosers from a queue (nothing
// when the queue is empty, as if cancelled).
class RecordingDialogs : public Dialogs {
public:
    struct Call {
        std::string kind;  // "info", "error", "ask", "color", "folder", "file"
        std::string title;
        std::string text;  // the message, or the initial value of a chooser
        bool operator==(const Call&) const = default;
    };

    void show_info(const std::string& title, const std::string& message) override;
    void show_error(const std::string& title, const std::string& message) override;
    // Recorded as "info" with the message; the swatches go to `swatches`.
    void show_details(const std::string& title, const std::string& message,
                      const std::vector<Swatch>& swatches) override;
    // Recorded as "ask" with the message; answered from the queue too.
    std::optional<std::string> ask(const std::string& title, const std::string& message,
                                   const std::vector<std::string>& buttons) override;
    std::optional<std::string> choose_color(const std::string& initial, const std::string& title) override;
    std::optional<std::string> choose_folder(const std::string& initial, const std::string& title) override;
    // Recorded as "file" with the initial folder; the types are not recorded.
    std::optional<std::string> choose_file(const std::string& initial, const std::string& title,
                                           const std::vector<FileType>& types) override;

    std::vector<Call> calls;
    // Run while an information or error box is on show, as the event loop
    // runs while the user reads one (it returns at once here).
    std::function<void(const Call&)> while_shown;
    // The buttons of each question, in the order asked.
    std::vector<std::vector<std::string>> asked_buttons;
    std::deque<std::optional<std::string>> answers;
    // The swatches of each details box, in the order shown.
    std::vector<std::vector<Swatch>> swatches;

private:
    std::optional<std::string> next_answer();
};

}  // namespace tallomar::tk
