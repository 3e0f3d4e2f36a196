// The publish bar of the Public Calendar tab, at the toolbar's right: Save
// Settings writes the rows to the selection file, Choose Export Folder
// and Open Export Folder look after the folder the website goes to, and
// Generate Website saves and then writes the website there (and uploads it
// when settings.json names an upload address); each says how it went in a
// message box.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/public_calendar/editor.h"
#include "gui/public_calendar/program_list.h"
#include "gui/public_calendar/station_dialog.h"
#include "gui/public_calendar/tab_support.h"
#include "gui/public_calendar/upload_actions.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/widget.h"
#include "public/public_calendar_config.h"
#include "public/website_generator.h"
#include "source/config.h"
#include "source/settings_store.h"

namespace tallomar {

inline constexpr const char* GENERATE_TITLE = "Generate Website";
// Asked before an upload of a guide without a program; the first answer
// (the default) keeps the site as it is.
inline constexpr const char* EMPTY_GUIDE_QUESTION =
    "The guide holds no programs: uploading it would replace the station's site with an empty guide.\n\n"
    "The files are written to the export folder either way.";
inline constexpr const char* DONT_UPLOAD = "Don't Upload";
inline constexpr const char* UPLOAD_ANYWAY = "Upload Anyway";

class PublishBar {
public:
    // The buttons in `toolbar`, made by build().  The rows come from `list`,
    // the editor is stored before saving; `config` is the selection saved,
    // `settings` the window's store, which the export folder is saved
    // through.  All given by reference outlive the bar.
    PublishBar(TabLife& life, const tk::Widget& toolbar, const ProgramList& list, ProgramEditor& editor,
               PublicCalendarConfig& config, SettingsStore& settings, tk::Dialogs& dialogs,
               GeneratorSurroundings website);
    // What uploads a publication after Generate Website (UploadActions::upload);
    // without it nothing is uploaded.
    void set_uploads(UploadActions* uploads) { uploads_ = uploads; }
    // The Station… window, opened before a publication while the settings do
    // not name the station; without it the page shows the defaults.
    void set_station(StationDialog* station) { station_ = station; }
    PublishBar(const PublishBar&) = delete;
    PublishBar& operator=(const PublishBar&) = delete;

    void build();

    void save();
    // Writes the selection the rows make (merged_selection: the ticked rows
    // enabled, nothing else of the file lost); on failure shows the error and
    // changes nothing.  True when the file was written.
    bool _save_configuration(bool show_message = true);
    // Stores the editor and saves without a message; true when saved.
    bool save_before_closing();
    // True when a save now would write other entries than a save right after
    // the last load or save: a tick, a public name, a description or a
    // colour has changed since, the editor's text not yet applied included.
    // Changes a save would not keep (an unticked row edited back to how it
    // was) do not count.
    bool has_unsaved_edits() const;
    // The rows as they stand count as saved.
    void mark_saved();
    // The folder the website goes to: the one chosen for this run when it
    // could not be saved, else the settings' (export_folder).
    std::string _export_directory() const;
    // Choose Export Folder: the chosen folder is saved in settings.json.
    // When it cannot be saved it is used for this run only, a box says so,
    // and no later save of another setting writes it.
    void choose_export_folder();
    void open_export_folder();
    void publish_website();
    // The export folder chosen in this run that could not be saved.
    const std::optional<std::string>& unsaved_export_directory() const { return unsaved_export_directory_; }

private:
    bool _upload_empty_guide();
    // The rows with the editor's pending text in the current row.
    std::vector<SelectionRow> _rows_as_edited() const;

    TabLife& life_;
    const ProgramList& list_;
    ProgramEditor& editor_;
    PublicCalendarConfig& config_;
    // The rows as they were at the last load or save.
    std::vector<SelectionRow> saved_rows_;
    SettingsStore& settings_;
    std::optional<std::string> unsaved_export_directory_;
    tk::Dialogs& dialogs_;
    GeneratorSurroundings website_;
    UploadActions* uploads_ = nullptr;
    StationDialog* station_ = nullptr;
    tk::Widget toolbar_;
};

}  // namespace tallomar
