// The editor of the Public Calendar tab: the public name, description,
// colour and length of the selected row, and its card: hosts, the show's
// page, its past episodes and its picture (with a thumbnail).  Apply stores them into the row, so
// does a colour choice or a choice of length, and so does a pause of
// PREVIEW_DELAY_MS after the last change of the name or of the minutes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/public_calendar/program_list.h"
#include "gui/public_calendar/tab_support.h"
#include "gui/theme_manager.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/timer.h"
#include "gui/tk/variable.h"
#include "gui/tk/widget.h"

namespace tallomar {

class ProgramEditor {
public:
    static constexpr int PREVIEW_DELAY_MS = 250;
    // The choices of the length box.
    static constexpr const char* LENGTH_AUTOMATIC = "Automatic";
    static constexpr const char* LENGTH_UNTIL_NEXT = "Until the next published program";
    static constexpr const char* LENGTH_MINUTES = "Fixed number of minutes";
    static constexpr const char* PICTURE_TITLE = "Choose Program Picture";
    static constexpr const char* NO_PICTURE = "No picture";
    // The side of the square the thumbnail fits in, in pixels.
    static constexpr int THUMBNAIL_SIDE = 64;

    // The editor in `pane`, made by build(); `applied` runs after the editor
    // was stored into its row with a refresh (the list and the preview follow).
    ProgramEditor(TabLife& life, const tk::Widget& pane, tk::Callback applied);
    // Cancels a waiting delayed apply.
    ~ProgramEditor();
    ProgramEditor(const ProgramEditor&) = delete;
    ProgramEditor& operator=(const ProgramEditor&) = delete;

    // The labelled fields, the colour button and Apply, disabled until a row
    // is selected; colours are chosen in `dialogs`.
    void build(tk::Dialogs& dialogs);
    // Colours the description box.
    void apply_theme(const Theme& theme);

    // Stores the editor into the row it leaves, then shows `row`.
    void select_row(CandidateRow& row);
    // Shows the current row again, as it now stands, without storing the
    // editor into it first.
    void show_current_row();
    // Stores the editor into the current row: the name trimmed (the internal
    // name when it is empty) and the description trimmed, each cut to its
    // limit; the colour trimmed (the default when it is empty); the length
    // chosen, minutes brought into 1..1079 (minutes that are no whole number
    // leave the row's length as it was); the hosts trimmed and cut to their
    // limit; a link that is not an http:// or https:// address is refused
    // with an error box naming it (once for the same text) and the row keeps
    // its link as it was.
    void apply_editor(bool refresh = true);
    // `row` with what apply_editor would store into it when it is the
    // current row: the editor's pending, not yet applied, text included.
    SelectionRow as_applied(SelectionRow row) const;
    void choose_editor_color();
    // A picture chosen in a file chooser, checked (PNG or JPEG of at most
    // 5 MB) and stored into the row with its thumbnail; a file that is not
    // one is refused with an error box saying why, the row's picture kept.
    void choose_picture_file();
    // The row's picture taken away.
    void remove_picture();
    void _set_editor_state(bool enabled);
    void _cancel_delayed_apply();
    static void _apply_button_color(const tk::Widget& button, std::string_view color);

    CandidateRow* current_row() const { return current_row_; }
    // True while a delayed apply is waiting.
    bool preview_pending() const { return delayed_apply_.pending(); }
    const tk::Widget& name_entry() const { return name_entry_; }
    const tk::Widget& description_text() const { return description_text_; }
    const tk::Widget& color_button() const { return color_button_; }
    // The contrast of the page's text on the chosen colour, with a warning
    // under MIN_TEXT_CONTRAST.
    const tk::Widget& contrast_label() const { return contrast_label_; }
    const tk::StringVar& name_var() const { return name_var_; }
    const tk::StringVar& color_var() const { return color_var_; }
    const tk::StringVar& length_var() const { return length_var_; }
    const tk::StringVar& minutes_var() const { return minutes_var_; }
    const tk::Widget& length_box() const { return length_box_; }
    const tk::Widget& minutes_box() const { return minutes_box_; }
    const tk::StringVar& hosts_var() const { return hosts_var_; }
    const tk::StringVar& url_var() const { return url_var_; }
    const tk::StringVar& listen_again_var() const { return listen_again_var_; }
    const tk::Widget& hosts_entry() const { return hosts_entry_; }
    const tk::Widget& url_entry() const { return url_entry_; }
    const tk::Widget& listen_again_entry() const { return listen_again_entry_; }
    // The thumbnail (a label with the Tk photo image, or NO_PICTURE) and its buttons.
    const tk::Widget& picture_label() const { return picture_label_; }
    const tk::Widget& choose_picture_button() const { return choose_picture_button_; }
    const tk::Widget& remove_picture_button() const { return remove_picture_button_; }
    // The Tk photo image of the thumbnail.
    const std::string& thumbnail_image() const { return thumbnail_; }

private:
    struct Stored {
        std::string public_name;
        std::string description;
        std::string color;
        ProgramLength length;
        ProgramCard card;
        // The links typed that are not web addresses (refused).
        std::vector<std::string> refused;
    };
    // What apply_editor stores into the current row.
    Stored _stored() const;
    ProgramLength _chosen_length(const ProgramLength& before) const;
    void _show_length(const ProgramLength& length);
    // The minutes box is for typing only while a fixed length is chosen.
    void _update_minutes_state();
    void _build_length();
    void _editor_changed();
    void _build_card();
    // The thumbnail of the picture, or NO_PICTURE (and why, when its file
    // cannot be shown).
    void _show_picture(const PictureChoice& picture);

    TabLife& life_;
    tk::Interpreter& interp_;
    tk::Callback applied_;
    tk::Dialogs* dialogs_ = nullptr;
    CandidateRow* current_row_ = nullptr;
    tk::StringVar name_var_;
    tk::StringVar color_var_;
    tk::StringVar length_var_;
    tk::StringVar minutes_var_;
    tk::StringVar hosts_var_;
    tk::StringVar url_var_;
    tk::StringVar listen_again_var_;
    // The links last refused, so that the same text is refused once.
    std::vector<std::string> last_refused_;
    std::string thumbnail_;
    bool editing_enabled_ = false;
    // The apply after the name has rested; cancelled when the editor goes.
    tk::Timer delayed_apply_;

    tk::Widget editor_;
    tk::Widget name_entry_;
    tk::Widget description_text_;
    tk::Widget color_button_;
    tk::Widget contrast_label_;
    tk::Widget length_box_;
    tk::Widget minutes_box_;
    tk::Widget hosts_entry_;
    tk::Widget url_entry_;
    tk::Widget listen_again_entry_;
    tk::Widget picture_label_;
    tk::Widget choose_picture_button_;
    tk::Widget remove_picture_button_;
};

}  // namespace tallomar
