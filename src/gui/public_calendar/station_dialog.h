// The station as the published page, its feeds and the preview name it: a
// small window opened from the Public Calendar tab's toolbar ("Station…")
// with the station's name, tagline, time zone, the page's own heading, the
// clock of its times, the language of its fixed texts, the guide's
// address, the live stream, the logo and the station's RadioDNS domain and
// service identifier, saved to settings.json with the other settings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/public_calendar/tab_support.h"
#include "gui/tk/dialogs.h"
#include "gui/tk/variable.h"
#include "gui/tk/widget.h"
#include "source/settings_store.h"

namespace tallomar {

inline constexpr const char* STATION_WINDOW_TITLE = "Station";

class StationDialog {
public:
    // The button in `toolbar`, made by build(); the window is a child of the
    // toolbar's top-level window.  `settings` is the window's store, which the
    // station is saved through (what shows it hears of the change there);
    // `host_time_zone` the computer's zone (the station's while the settings
    // set none).  All given by reference outlive the dialog.
    StationDialog(TabLife& life, const tk::Widget& toolbar, SettingsStore& settings, tk::Dialogs& dialogs,
                  std::optional<std::string> host_time_zone);
    // Closes the window when it is open.
    ~StationDialog();
    StationDialog(const StationDialog&) = delete;
    StationDialog& operator=(const StationDialog&) = delete;

    // The button, first in the toolbar's group of saving and publishing
    // (made by PublishBar::build before), and the window's place (a child of
    // the toolbar's top-level window).
    void build();
    // Opens the window filled from the settings, or raises it when open.
    // With `after_save`, it runs once the window has saved the station (the
    // name then stored even when it is the default's), and never when the
    // window closes without saving.
    void open(std::function<void()> after_save = {});
    // Checks the fields and saves them: a name is needed, a time zone
    // is empty (the computer's) or one ICU knows (a name from the list in
    // another case is taken as the listed name); an empty heading is the
    // page's own; the guide's address and the stream are empty or http:// or
    // https:// addresses; the RadioDNS domain and service identifier are both
    // empty or both given, each of its form.  A field that still says what
    // the settings give leaves its key as it is.  True when saved (the
    // window closes); otherwise the problem is said in the window, or a
    // failed write in an error box, and nothing changes.
    bool save();
    void close();
    bool is_open() const;

    // The zone names the list offers while `typed` is in the field: those
    // that hold it, in any case, or all of them when it is empty.
    std::vector<std::string> matching_zones(const std::string& typed) const;

    const tk::Widget& window() const { return window_; }
    const tk::Widget& zone_combo() const { return zone_combo_; }
    const tk::StringVar& name_var() const { return name_var_; }
    const tk::StringVar& tagline_var() const { return tagline_var_; }
    const tk::StringVar& zone_var() const { return zone_var_; }
    const tk::StringVar& site_url_var() const { return site_url_var_; }
    const tk::StringVar& stream_url_var() const { return stream_url_var_; }
    // The logo's file as the window shows it ("No logo" without one).
    const tk::StringVar& logo_var() const { return logo_var_; }
    // A logo chosen in a file chooser and checked as a program's picture is
    // (refused in an error box otherwise); saved with the window.
    void choose_logo();
    void remove_logo();
    const tk::StringVar& fqdn_var() const { return fqdn_var_; }
    const tk::StringVar& service_id_var() const { return service_id_var_; }
    const tk::StringVar& heading_var() const { return heading_var_; }
    // The time format's choice as the list words it ("24-hour (18:05)").
    const tk::StringVar& clock_var() const { return clock_var_; }
    // The list's words for each of TIME_FORMATS, the time in the page's
    // language.
    std::vector<std::string> clock_choices() const;
    // The page's language as the list shows it ("English (en)"); the
    // language code of each is in PAGE_LANGUAGES, in the same order.
    const tk::StringVar& language_var() const { return language_var_; }
    const tk::Widget& language_combo() const { return language_combo_; }
    // What the window says is wrong with the fields ("" when nothing).
    std::string problem() const;

private:
    void _build_window();
    void _show_problem(const std::string& text);
    // What is wrong with the RadioDNS fields, or nothing.
    std::optional<std::string> _radiodns_problem(const std::string& fqdn, const std::string& service_id) const;
    // The zone's name as the list writes it, the typed name when it is a
    // known zone that is not listed (an alias), or nothing.
    std::optional<std::string> _known_zone(const std::string& typed) const;

    TabLife& life_;
    tk::Widget toolbar_;
    SettingsStore& settings_;
    tk::Dialogs& dialogs_;
    const std::optional<std::string> host_time_zone_;
    const std::vector<std::string> zones_;
    tk::StringVar name_var_;
    tk::StringVar tagline_var_;
    tk::StringVar zone_var_;
    tk::StringVar site_url_var_;
    tk::StringVar stream_url_var_;
    tk::StringVar logo_var_;
    // The logo as the window holds it: the settings' until one is chosen or removed.
    std::optional<PictureChoice> logo_;
    tk::StringVar fqdn_var_;
    tk::StringVar service_id_var_;
    tk::StringVar heading_var_;
    tk::StringVar clock_var_;
    tk::StringVar language_var_;
    tk::Widget window_;
    tk::Widget language_combo_;
    tk::Widget zone_combo_;
    tk::Widget problem_label_;
    std::function<void()> after_save_;
};

}  // namespace tallomar
