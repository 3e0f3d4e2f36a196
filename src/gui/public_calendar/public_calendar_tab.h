// The "Public Calendar" tab of the main window.  Its parts: the program list
// (every scheduler event as a row with its Publish tick, suggestions, search
// and views), the editor of the public details, the live preview of the
// ticked programs' blocks, and the publish bar (saving the selection, the
// export folder, publishing the website) with the upload's buttons.  The tab builds them in their
// places and lets each follow the others.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/public_calendar/editor.h"
#include "gui/public_calendar/preview.h"
#include "gui/public_calendar/program_list.h"
#include "gui/public_calendar/publish_bar.h"
#include "gui/public_calendar/station_dialog.h"
#include "gui/public_calendar/tab_support.h"
#include "gui/public_calendar/upload_actions.h"
#include "gui/theme_manager.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/widget.h"
#include "public/public_calendar_config.h"
#include "public/website_generator.h"
#include "source/config.h"
#include "source/settings_store.h"
#include "source/models.h"

namespace tallomar {

// What the tab takes from its surroundings: the dialogs, and what the website
// generator needs (clock, console streams, the desktop opener, which also
// opens the export folder).
struct PublicTabSurroundings {
    // Tk's own dialogs over the tab's window when none is given.
    tk::Dialogs* dialogs = nullptr;
    GeneratorSurroundings website = {};
    // The upload's transfers and password store.
    UploadServices uploads = {};
    // Puts a line in the window's status bar (the upload's progress).
    std::function<void(const std::string&)> show_status = {};
};

class PublicCalendarTab {
public:
    // Fills `parent` (the tab frame).  `settings` is the window's store, which
    // every change of the tab is saved through and which outlives the tab;
    // without one the tab loads a store of its own.  Throws what loading the
    // selection file throws.
    PublicCalendarTab(const tk::Widget& parent, EventList events, RunTimeList runtimes,
                      std::string config_filename = PUBLIC_CALENDAR_FILE, SettingsStore* settings = nullptr,
                      PublicTabSurroundings surroundings = {});
    ~PublicCalendarTab();
    PublicCalendarTab(const PublicCalendarTab&) = delete;
    PublicCalendarTab& operator=(const PublicCalendarTab&) = delete;

    // Colours the program list's canvas and the description box.
    void apply_theme(const Theme& theme);
    // Follows the scheduler file read again: its events and the run times of
    // the tab's week.  New events get rows, rows of events gone stay, marked
    // as such, and every row keeps what the operator has changed and not yet
    // saved; the suggestions and the preview follow.
    void scheduler_file_read(const EventList& events, RunTimeList runtimes);
    // Shows the row in the editor (a click on its event button).
    void select_row(CandidateRow& row);
    // Whether the rows or the editor hold changes that are not saved
    // (PublishBar::has_unsaved_edits).
    bool has_unsaved_edits() const { return publish_.has_unsaved_edits(); }
    // Saves them as Save Settings does, without its message; false (the
    // error shown) when the file could not be written.
    bool save_before_closing() { return publish_.save_before_closing(); }

    ProgramList& program_list() { return list_; }
    ProgramEditor& editor() { return editor_; }
    LivePreview& preview() { return preview_; }
    PublishBar& publish_bar() { return publish_; }
    StationDialog& station_dialog() { return station_; }
    UploadActions& upload_actions() { return uploads_; }
    // The station as the window's settings name it.
    StationTexts station() const { return station_texts(settings_.settings(), host_time_zone_); }
    const SettingsStore& settings() const { return settings_; }

    const std::vector<std::unique_ptr<CandidateRow>>& rows() const { return list_.rows(); }
    CandidateRow* current_row() const { return editor_.current_row(); }
    // True while a delayed apply of the editor is waiting.
    bool preview_pending() const { return editor_.preview_pending(); }

    const tk::Widget& content() const { return content_; }
    const tk::Widget& canvas() const { return list_.canvas(); }
    const tk::Widget& editor_name_entry() const { return editor_.name_entry(); }
    const tk::Widget& description_text() const { return editor_.description_text(); }
    const tk::Widget& editor_color_button() const { return editor_.color_button(); }
    const tk::Widget& preview_canvas() const { return preview_.canvas(); }
    const tk::Widget& preview_frame() const { return preview_.frame(); }
    const tk::StringVar& search_var() const { return list_.search_var(); }
    const tk::StringVar& view_var() const { return list_.view_var(); }
    const tk::StringVar& editor_name_var() const { return editor_.name_var(); }
    const tk::StringVar& editor_color_var() const { return editor_.color_var(); }

    // Whether the preview stands beside the editor (a short tab) rather than below it.
    bool preview_beside_editor() const { return preview_beside_; }

private:
    void _build_panes();
    // A short tab: the preview beside the editor, so that it keeps its height,
    // and the instruction left out; a tall one: all below each other.
    void _arrange_for_height();
    void _share_width_with_editor();
    void _load_candidates(const EventList& events);
    // After the editor is stored: the list and the preview follow.
    void _first_ticked(CandidateRow& row);
    void _editor_applied();

    TabLife life_;
    std::unique_ptr<SettingsStore> own_settings_;
    SettingsStore& settings_;
    std::ostream* warnings_;
    // The computer's time zone, the station's while the settings set none.
    const std::optional<std::string> host_time_zone_;
    RunTimeList runtimes_;
    PublicCalendarConfig config_;
    tk::Widget content_;
    tk::Widget toolbar_;
    tk::Widget panes_;
    ProgramList list_;
    ProgramEditor editor_;
    std::unique_ptr<tk::Dialogs> own_dialogs_;
    tk::Dialogs& dialogs_;
    LivePreview preview_;
    PublishBar publish_;
    StationDialog station_;
    // Declared after the parts: its end (cancelling and waiting for a
    // transfer) comes before the end of what the transfer's results reach.
    UploadActions uploads_;
    // The preview follows the station's texts and zone as they are saved.
    SettingsStore::Subscription settings_heard_;
    bool preview_beside_ = false;
    bool instruction_shown_ = true;
};

}  // namespace tallomar
