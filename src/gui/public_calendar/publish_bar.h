// The publish bar of the Public Calendar tab, at the toolbar's right: Save
// Settings writes the ticked rows to the selection file, Choose Export Folder
// and Open Export Folder look after the folder the website goes to, and
// Generate Website saves and then writes the website there; each says how it
// went in a message box.
#pragma once

#include <memory>
#include <string>

#include "gui/public_calendar/editor.h"
#include "gui/public_calendar/program_list.h"
#include "gui/public_calendar/tab_support.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/widget.h"
#include "public/public_calendar_config.h"
#include "public/website_generator.h"
#include "source/config.h"

namespace tallomar {

class PublishBar {
public:
    // The buttons in `toolbar`, made by build().  The rows come from `list`,
    // the editor is stored before saving; `config` is the selection saved,
    // `settings` the window's own, changed and saved in place (without one the
    // bar loads its own).  All given by reference outlive the bar.
    PublishBar(TabLife& life, const tk::Widget& toolbar, const ProgramList& list, ProgramEditor& editor,
               PublicCalendarConfig& config, Settings* settings, tk::Dialogs& dialogs, GeneratorSurroundings website);
    PublishBar(const PublishBar&) = delete;
    PublishBar& operator=(const PublishBar&) = delete;

    void build();

    void save();
    bool _save_configuration(bool show_message = true);
    std::string _export_directory() const;
    void choose_export_folder();
    void open_export_folder();
    void publish_website();

private:
    TabLife& life_;
    const ProgramList& list_;
    ProgramEditor& editor_;
    PublicCalendarConfig& config_;
    std::unique_ptr<Settings> own_settings_;
    Settings* settings_;
    tk::Dialogs& dialogs_;
    GeneratorSurroundings website_;
    tk::Widget toolbar_;
};

}  // namespace tallomar
