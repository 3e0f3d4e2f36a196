#include "gui/public_calendar/publish_bar.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "util/file_io.h"

namespace tallomar {
namespace {

using namespace public_tab;

constexpr const char* kFolderDialogTitle = "Choose Export Folder";

// A path in the platform's own notation (back slashes on Windows).
std::string platform_path(std::string_view path) { return path_text(to_path(path).make_preferred()); }

}  // namespace

PublishBar::PublishBar(TabLife& life, const tk::Widget& toolbar, const ProgramList& list, ProgramEditor& editor,
                       PublicCalendarConfig& config, SettingsStore& settings, tk::Dialogs& dialogs,
                       GeneratorSurroundings website)
    : life_(life),
      list_(list),
      editor_(editor),
      config_(config),
      settings_(settings),
      dialogs_(dialogs),
      website_(std::move(website)),
      toolbar_(toolbar) {}

void PublishBar::build() {
    // The buttons stand in a group of their own at the toolbar's right, which
    // moves below the search and view when the toolbar is too narrow for both
    // (wrap_toolbar); a button added here joins the group.
    const tk::Widget& group = make(child(toolbar_, "actions"), "ttk::frame");
    // The group is made before its buttons on purpose: they are its siblings, only packed into it,
    // and Tk stacks later siblings higher. Made afterwards, the group would cover them.
    group.pack({{"-side", "right"}});
    // Made from left to right, so that Tab visits them in the order they stand in.
    const auto button = [&](const char* name, const char* text, tk::Callback command) {
        // The buttons are children of the toolbar, not of the group, so other code finds them by
        // toolbar path, as StationDialog does with "save".
        make(child(toolbar_, name), "ttk::button", {{"-text", text}, {"-command", life_.command(toolbar_, std::move(command))}})
            .pack({{"-in", group.path()}, {"-side", "left"}, {"-padx", 2}});
    };
    button("save", "Save Settings", [this] { save(); });
    button("choose_folder", "Choose Export Folder", [this] { choose_export_folder(); });
    button("open_folder", "Open Export Folder", [this] { open_export_folder(); });
    button("generate", "Generate Website", [this] { publish_website(); });
    wrap_toolbar(toolbar_, group);
}

void PublishBar::save() {
    // Stores the editor's text in its row first, so that the list itself holds what is written.
    editor_.apply_editor(false);
    _save_configuration(true);
}

std::vector<SelectionRow> PublishBar::_rows_as_edited() const {
    std::vector<SelectionRow> rows = list_.selection_rows();
    // Each row passes through the editor, which puts its pending text into the current one. Only
    // these copies change, which lets has_unsaved_edits ask without applying anything.
    for (SelectionRow& row : rows) row = editor_.as_applied(std::move(row));
    return rows;
}

bool PublishBar::_save_configuration(bool show_message) {
    std::vector<SelectionRow> rows = _rows_as_edited();
    PublicCalendarConfig next(config_.filename);
    // Merging starts from the entries in memory, not from a fresh read of the file, so changes
    // made to the file elsewhere since loading are not picked up here.
    next.entries = merged_selection(config_.entries, rows);
    // Counted now because `rows` is moved into saved_rows_ before the message is built.
    const auto count = static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const SelectionRow& row) { return row.ticked; }));
    try {
        next.save();
    } catch (const std::exception& error) {
        dialogs_.show_error("Public Calendar", std::string("Could not save configuration:\n\n") + error.what());
        return false;
    }
    // Reached only after a successful write. On failure config_ and saved_rows_ keep their old
    // state, so the edits still count as unsaved.
    config_.entries = std::move(next.entries);
    saved_rows_ = std::move(rows);
    if (show_message)
        dialogs_.show_info("Public Calendar", "Configuration saved.\n\nSelected programs: " + std::to_string(count) +
                                                  "\nFile: " + config_.filename);
    return true;
}

bool PublishBar::save_before_closing() {
    editor_.apply_editor(false);
    return _save_configuration(false);
}

bool PublishBar::has_unsaved_edits() const {
    // Both merges start from the same config_.entries, so only a difference in the rows can make
    // the results differ. A tick set and then taken away again gives equal rows and therefore no
    // unsaved edit.
    return merged_selection(config_.entries, _rows_as_edited()).values() !=
           merged_selection(config_.entries, saved_rows_).values();
}

void PublishBar::mark_saved() { saved_rows_ = _rows_as_edited(); }

std::string PublishBar::_export_directory() const {
    return platform_path(export_folder(settings_.settings(), unsaved_export_directory_));
}

void PublishBar::choose_export_folder() {
    const std::optional<std::string> chosen = dialogs_.choose_folder(_export_directory(), kFolderDialogTitle);
    if (!chosen) return;
    try {
        settings_.save([&](Settings& settings) { settings.export_directory = *chosen; });
    } catch (const SettingsSaveError& error) {
        // Held apart from the settings, so that no later save writes it.
        unsaved_export_directory_ = *chosen;
        dialogs_.show_error("Export Folder", "The export folder could not be saved: it is used for this run only.\n\n"
                                             "Folder:\n" + platform_path(*chosen) + "\n\n" + error.what());
        return;
    }
    unsaved_export_directory_.reset();
    dialogs_.show_info("Export Folder", "The export folder was saved.\n\nFolder:\n" + platform_path(*chosen));
}

void PublishBar::open_export_folder() {
    const std::string folder = _export_directory();
    try {
        // Creates the folder before opening it, so the button also works before the first website
        // has been generated.
        create_folder(folder);
        website_.opener->open(folder);
    } catch (const std::exception& error) {
        dialogs_.show_error("Open Export Folder",
                            "The export folder could not be opened.\n\nFolder:\n" + folder + "\n\n" + error.what());
    }
}

// Asked before a guide without a program replaces the station's site.
bool PublishBar::_upload_empty_guide() {
    return dialogs_.ask(GENERATE_TITLE, EMPTY_GUIDE_QUESTION, {DONT_UPLOAD, UPLOAD_ANYWAY}) == UPLOAD_ANYWAY;
}

void PublishBar::publish_website() {
    // A first publication names the station: Station… first, then this again.
    if (station_ && !names_station(settings_.settings())) {
        station_->open([this] { publish_website(); });
        return;
    }
    editor_.apply_editor(false);
    if (!_save_configuration(false)) return;
    WrittenPublication written;
    try {
        const PublicCalendarWebsiteGenerator generator(config_.filename, website_);
        // The stand-alone command's run: settings, scheduler file and selection
        // read afresh; a folder chosen in this window that could not be saved
        // is resolved there like the setting.
        written = generator.publish(true, unsaved_export_directory_);
    } catch (const std::exception& error) {
        dialogs_.show_error("Generate Website", std::string("The website could not be generated.\n\n") + error.what());
        return;
    }
    const std::string path = written.publication.page_file;
    // The upload starts now, off the toolkit's thread, with the files as
    // written and the folder's lock; without one the lock goes here.
    const bool wanted = uploads_ && uploads_->uploads();
    const bool refused = wanted && written.publication.program_count == 0 && !_upload_empty_guide();
    const bool uploading = wanted && !refused && uploads_->upload(std::move(written));
    written = {};
    dialogs_.show_info(GENERATE_TITLE, "The public calendar website was generated.\n\nFile:\n" + path +
                                           "\n\nUse 'Open Export Folder' to open its location." +
                                           (uploading ? "\n\nIt is uploaded next: the status bar follows the upload."
                                            : refused ? "\n\nIt was not uploaded: the guide holds no programs."
                                                      : ""));
}

}  // namespace tallomar
