#include "support/recording_dialogs.h"

namespace tallomar::tk {

void RecordingDialogs::show_info(const std::string& title, const std::string& message) {
    calls.push_back({"info", title, message});
    if (while_shown) while_shown(calls.back());
}

void RecordingDialogs::show_error(const std::string& title, const std::string& message) {
    calls.push_back({"error", title, message});
    if (while_shown) while_shown(calls.back());
}

void RecordingDialogs::show_details(const std::string& title, const std::string& message,
                                    const std::vector<Swatch>& shown) {
    // Kept as "info" like a plain message, so positions differ: after one show_info and one
    // show_details, `calls` has two entries and `swatches` one.
    calls.push_back({"info", title, message});
    swatches.push_back(shown);
}

std::optional<std::string> RecordingDialogs::ask(const std::string& title, const std::string& message,
                                                 const std::vector<std::string>& buttons) {
    calls.push_back({"ask", title, message});
    asked_buttons.push_back(buttons);
    return next_answer();
}

std::optional<std::string> RecordingDialogs::choose_color(const std::string& initial, const std::string& title) {
    // The initial value comes first in the parameters but last in the record.
    calls.push_back({"color", title, initial});
    return next_answer();
}

std::optional<std::string> RecordingDialogs::choose_folder(const std::string& initial, const std::string& title) {
    calls.push_back({"folder", title, initial});
    return next_answer();
}

std::optional<std::string> RecordingDialogs::choose_file(const std::string& initial, const std::string& title,
                                                         const std::vector<FileType>&) {
    calls.push_back({"file", title, initial});
    return next_answer();
}

// An empty queue and a queued nullopt both give nullopt, but only the latter uses up an entry.
std::optional<std::string> RecordingDialogs::next_answer() {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}  // namespace tallomar::tk
