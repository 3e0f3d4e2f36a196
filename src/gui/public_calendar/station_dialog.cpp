/*
 * Fills a small window from the settings, checks what was typed and writes it back. build() makes
 * the toolbar button and names the window's parts; open() copies the settings into Tk variables
 * and makes the widgets bound to them; save() reads the variables, checks them and touches the
 * settings only once the checks have passed. The variables live as long as the dialog, the widgets
 * only while the window is open, so whether Tk knows the window's path is the one record of its
 * being open. The logo is held in logo_ instead, and the action to run after saving in
 * after_save_, which close() drops.
 */
#include "gui/public_calendar/station_dialog.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "public/program_pictures.h"
#include "public/public_calendar_config.h"
#include "public/clock_format.h"
#include "public/page_texts.h"
#include "public/website_generator.h"
#include "source/radiodns_forms.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/text.h"
#include "util/time_zones.h"

namespace tallomar {
namespace {

using namespace public_tab;

constexpr const char* kProblemColor = "#C62828";
constexpr const char* kNoLogo = "No logo";
// The page languages as the list shows them, in PAGE_LANGUAGES' order.
constexpr const char* kLanguageNames[] = {"English (en)", "Bulgarian (bg)"};
// language_name() and language_code() walk both arrays with one index, so a language added to only
// one of them has to stop the build.
static_assert(std::size(kLanguageNames) == std::size(PAGE_LANGUAGES));

// A code outside PAGE_LANGUAGES is shown as the first name, so the read-only list never starts
// blank.
std::string language_name(const std::string& code) {
    for (std::size_t i = 0; i < std::size(PAGE_LANGUAGES); ++i)
        if (code == PAGE_LANGUAGES[i]) return kLanguageNames[i];
    return kLanguageNames[0];
}

// The way back for save(): a text that is none of the list's names gives the first language.
std::string language_code(const std::string& name) {
    for (std::size_t i = 0; i < std::size(PAGE_LANGUAGES); ++i)
        if (name == kLanguageNames[i]) return PAGE_LANGUAGES[i];
    return PAGE_LANGUAGES[0];
}

// The window's path: a child of the top-level window that holds `widget`.
std::string window_path(const tk::Widget& widget) {
    // The root window's path is "." and its children are written ".station", so its dot is
    // dropped; under ".main" the result is ".main.station".
    const std::string top = widget.interpreter().call({"winfo", "toplevel", widget.path()}).text();
    return (top == "." ? "" : top) + ".station";
}

// `value` unless it is what the settings give already (`current`), which
// leaves the key as it is: absent stays absent.
void set_unless_same(std::optional<std::string>& key, const std::string& current, const std::string& value) {
    // With no name stored, the field shows the default, and saving it untouched stores nothing.
    // Clearing a field whose key is set stores an empty string; it does not make the key absent
    // again.
    if (value != current) key = value;
}

}  // namespace

// The four widgets start with empty paths, and build() gives them their real ones, so it has to
// run before open(). The zone list is read once here and serves each opening.
StationDialog::StationDialog(TabLife& life, const tk::Widget& toolbar, SettingsStore& settings, tk::Dialogs& dialogs,
                             std::optional<std::string> host_time_zone)
    : life_(life),
      toolbar_(toolbar),
      settings_(settings),
      dialogs_(dialogs),
      host_time_zone_(std::move(host_time_zone)),
      zones_(canonical_time_zones()),
      name_var_(life.interp),
      tagline_var_(life.interp),
      zone_var_(life.interp),
      site_url_var_(life.interp),
      stream_url_var_(life.interp),
      logo_var_(life.interp, kNoLogo),
      fqdn_var_(life.interp),
      service_id_var_(life.interp),
      heading_var_(life.interp),
      clock_var_(life.interp),
      language_var_(life.interp),
      window_(life.interp, ""),
      language_combo_(life.interp, ""),
      zone_combo_(life.interp, ""),
      problem_label_(life.interp, "") {}

StationDialog::~StationDialog() {
    // The window outlives no tab; once the window system has torn the
    // widgets down there is nothing left to close.
    if (life_.destroyed) return;
    // close() runs Tk commands that may throw, and an exception that leaves a destructor ends the
    // program.
    try {
        close();
    } catch (const std::exception&) {
    }
}

// Only the button is made here. The window's parts are merely named, so that is_open() can ask for
// the window and _build_window() can later make the widgets under the same paths.
void StationDialog::build() {
    window_ = tk::Widget(life_.interp, window_path(toolbar_));
    zone_combo_ = child(child(window_, "body"), "zone");
    language_combo_ = child(child(window_, "body"), "language");
    problem_label_ = child(child(window_, "body"), "problem");
    // First in the toolbar's group of saving and publishing (PublishBar),
    // also for Tab, which follows the stacking order.
    const tk::Widget button = make(child(toolbar_, "station"), "ttk::button",
                                   {{"-text", "Station\u2026"}, {"-command", life_.command(toolbar_, [this] { open(); })}});
    // The save button has to exist by now: both -before and lower name it, and Tk raises an error
    // for a path it does not know. The new button is a child of the toolbar, yet -in packs it
    // inside the "actions" frame beside the others.
    const tk::Widget save = child(toolbar_, "save");
    button.pack({{"-in", child(toolbar_, "actions").path()}, {"-side", "left"}, {"-padx", 2}, {"-before", save.path()}});
    life_.interp.call({"lower", button.path(), save.path()});
}

// Asks Tk each time rather than keeping a flag, so the answer also holds when the window went away
// together with its parent.
bool StationDialog::is_open() const {
    return life_.interp.call({"winfo", "exists", window_.path()}).to_bool();
}

void StationDialog::open(std::function<void()> after_save) {
    // Replaced even when the window is already open: the latest call decides what follows the
    // save, and a plain open() drops the action of an earlier one.
    after_save_ = std::move(after_save);
    // An open window keeps what has been typed; the fields are filled only when the window is made
    // anew.
    if (!is_open()) {
        const Settings& settings = settings_.settings();
        name_var_.set(settings.station_name_or_default());
        tagline_var_.set(settings.station_tagline_or_default());
        zone_var_.set(settings.time_zone.value_or(""));
        site_url_var_.set(settings.site_url.value_or(""));
        stream_url_var_.set(settings.stream_url.value_or(""));
        // An absent logo is copied as absent. save() tells three states apart: no value leaves the
        // key alone, an empty choice clears it, and a picture is stored.
        logo_ = settings.logo;
        logo_var_.set(logo_ && !logo_->empty() ? logo_->source : kNoLogo);
        fqdn_var_.set(settings.radiodns_fqdn.value_or(""));
        service_id_var_.set(settings.radiodns_service_id.value_or(""));
        heading_var_.set(settings.page_heading.value_or(""));
        const std::vector<std::string> clocks = clock_choices();
        // Any format but the second selects the first choice, the 24-hour clock.
        clock_var_.set(clocks[settings.time_format_or_default() == TIME_FORMATS[1] ? 1 : 0]);
        language_var_.set(language_name(settings.page_language_or_default()));
        _build_window();
    }
    tk::Interpreter& interp = life_.interp;
    // This also serves a window that was open already: it is shown again if it was iconified, and
    // raised above the others.
    interp.call({"wm", "deiconify", window_.path()});
    interp.call({"raise", window_.path()});
    // The name selected, ready to be typed over.
    const tk::Widget name = child(child(window_, "body"), "name");
    interp.call({"focus", name.path()});
    name.call({"selection", "range", 0, "end"});
    name.call({"icursor", "end"});
}

// Lays the fields out in a grid, labels in column 0 and inputs in column 1, with `row` as the next
// free row. The inputs are made in the order they are shown, which is the order Tab visits them
// in.
void StationDialog::_build_window() {
    const tk::Widget body = make_small_window(life_.interp, window_, toolbar_, STATION_WINDOW_TITLE);

    int row = 0;
    // The caller has made `input` already; this adds its label and moves `row` on by one. The
    // label takes the field's name with "_label" added, as two children of one parent cannot share
    // a name.
    const auto field = [&](const char* name, const char* text, const tk::Widget& input) {
        grid(make(child(body, std::string(name) + "_label"), "ttk::label", {{"-text", text}}),
             {{"-row", row}, {"-column", 0}, {"-sticky", "w"}, {"-padx", pad(0, 8)}, {"-pady", 4}});
        grid(input, {{"-row", row}, {"-column", 1}, {"-sticky", "ew"}, {"-pady", 4}});
        ++row;
    };
    field("name", "Station name:",
          make(child(body, "name"), "ttk::entry", {{"-textvariable", name_var_.name()}, {"-width", 40}}));
    field("tagline", "Tagline:",
          make(child(body, "tagline"), "ttk::entry", {{"-textvariable", tagline_var_.name()}, {"-width", 40}}));
    // Typing narrows the list to the names that hold the text typed.
    make(zone_combo_, "ttk::combobox",
         {{"-textvariable", zone_var_.name()},
          {"-values", tk::Obj::list(std::vector<tk::Obj>(zones_.begin(), zones_.end()))},
          {"-postcommand", life_.command(window_, [this] {
               // Tk runs this just before the list drops down, so the names are narrowed then and
               // not at each key. Only the list is replaced; the text in the field stays.
               const std::vector<std::string> matching = matching_zones(trim(zone_var_.get()));
               zone_combo_.configure({{"-values", tk::Obj::list(std::vector<tk::Obj>(matching.begin(), matching.end()))}});
           })}});
    field("zone", "Time zone:", zone_combo_);
    // Names the zone an empty field stands for, the fallback when the computer's own is not known.
    const std::string host = host_time_zone_.value_or(FALLBACK_TIME_ZONE);
    // Hints do not go through field(), so they have to advance `row` themselves.
    grid(make(child(body, "zone_hint"), "ttk::label",
              {{"-text", "Leave the time zone empty for this computer's own (" + host + ")."}}),
         {{"-row", row++}, {"-column", 1}, {"-sticky", "w"}});
    field("site_url", "Guide address:",
          make(child(body, "site_url"), "ttk::entry", {{"-textvariable", site_url_var_.name()}, {"-width", 40}}));
    field("stream_url", "Live stream:",
          make(child(body, "stream_url"), "ttk::entry", {{"-textvariable", stream_url_var_.name()}, {"-width", 40}}));
    const tk::Widget logo = make(child(body, "logo"), "ttk::frame");
    make(child(logo, "file"), "ttk::label", {{"-textvariable", logo_var_.name()}, {"-width", 28}})
        .pack({{"-side", "left"}});
    make(child(logo, "choose"), "ttk::button",
         {{"-text", "Choose\u2026"}, {"-command", life_.command(window_, [this] { choose_logo(); })}})
        .pack({{"-side", "left"}, {"-padx", pad(8, 0)}});
    make(child(logo, "remove"), "ttk::button",
         {{"-text", "Remove"}, {"-command", life_.command(window_, [this] { remove_logo(); })}})
        .pack({{"-side", "left"}, {"-padx", pad(8, 0)}});
    field("logo", "Logo:", logo);
    field("language", "Page language:",
          make(language_combo_, "ttk::combobox",
               {{"-textvariable", language_var_.name()},
                {"-values", tk::Obj::list(std::vector<tk::Obj>(std::begin(kLanguageNames), std::end(kLanguageNames)))},
                {"-state", "readonly"}}));
    field("heading", "Page heading:",
          make(child(body, "heading"), "ttk::entry", {{"-textvariable", heading_var_.name()}, {"-width", 40}}));
    // The heading quoted is in the language stored in the settings. Picking another language in
    // the list does not reword this hint while the window is open.
    grid(make(child(body, "heading_hint"), "ttk::label",
              {{"-text", "Leave the heading empty for the page's own (" +
                             page_texts(settings_.settings().page_language_or_default()).text("heading") + ")."}}),
         {{"-row", row++}, {"-column", 1}, {"-sticky", "w"}});
    const std::vector<std::string> clocks = clock_choices();
    field("clock", "Time format:",
          make(child(body, "clock"), "ttk::combobox",
               {{"-textvariable", clock_var_.name()},
                {"-state", "readonly"},
                {"-values", tk::Obj::list(std::vector<tk::Obj>(clocks.begin(), clocks.end()))}}));
    field("fqdn", "RadioDNS domain:",
          make(child(body, "fqdn"), "ttk::entry", {{"-textvariable", fqdn_var_.name()}, {"-width", 40}}));
    field("service_id", "RadioDNS service id:",
          make(child(body, "service_id"), "ttk::entry", {{"-textvariable", service_id_var_.name()}, {"-width", 40}}));
    grid(make(child(body, "radiodns_hint"), "ttk::label",
              {{"-text", "Both, for a programme guide that car radios and apps read (radiodns/ beside the page); "
                         "neither, for none."},
               {"-wraplength", 420}}),
         {{"-row", row++}, {"-column", 1}, {"-sticky", "w"}});
    // Placed empty from the start, so that showing a problem only changes its text. A long message
    // wraps at 420 pixels instead of widening the window.
    make(problem_label_, "ttk::label", {{"-text", ""}, {"-foreground", kProblemColor}, {"-wraplength", 420}});
    grid(problem_label_, {{"-row", row++}, {"-column", 0}, {"-columnspan", 2}, {"-sticky", "w"}, {"-pady", 4}});

    // `row` is now the first one free, and the buttons take it. Cancelling by button, Escape or
    // the window's close box leads to close().
    finish_small_window(life_, window_, body, row, "save", "Save", [this] { save(); }, [this] { close(); });
}

// The action is dropped before anything else, so a cancelled window cannot run it later. save()
// has to take it out before it calls this.
void StationDialog::close() {
    after_save_ = nullptr;
    if (is_open()) window_.destroy();
}

// The label exists only together with the window, and asking Tk for an option of a missing widget
// is an error.
std::string StationDialog::problem() const {
    return is_open() ? problem_label_.cget("-text").text() : std::string();
}

// Each message replaces the one before, and save() stops at the first problem it finds, so one
// label is enough.
void StationDialog::_show_problem(const std::string& text) { problem_label_.configure({{"-text", text}}); }

// The texts also work as keys: open() picks one by its index, and save() compares the chosen text
// with them to get the format back. The sample time, five past six in the evening, is after noon,
// so the two clocks write it differently.
std::vector<std::string> StationDialog::clock_choices() const {
    const std::string language = settings_.settings().page_language_or_default();
    return {"24-hour clock (" + clock_format(language, TIME_FORMATS[0]).time_text(18, 5) + ")",
            "12-hour clock (" + clock_format(language, TIME_FORMATS[1]).time_text(18, 5) + ")"};
}

// Both sides are lowered before the search, so "sof" finds "Europe/Sofia" when the list holds it.
// An empty text is found in any name, which gives the whole list.
std::vector<std::string> StationDialog::matching_zones(const std::string& typed) const {
    const std::string wanted = unicode_lower(typed);
    std::vector<std::string> matching;
    for (const std::string& zone : zones_)
        if (unicode_lower(zone).find(wanted) != std::string::npos) matching.push_back(zone);
    return matching;
}

// The list is searched first, without regard to case, so that "europe/sofia" comes back in the
// list's spelling. Only a name that is not listed goes to is_known_time_zone(), and it is returned
// just as typed.
std::optional<std::string> StationDialog::_known_zone(const std::string& typed) const {
    const std::string wanted = unicode_lower(typed);
    const auto listed = std::find_if(zones_.begin(), zones_.end(),
                                     [&](const std::string& zone) { return unicode_lower(zone) == wanted; });
    if (listed != zones_.end()) return *listed;
    if (is_known_time_zone(typed)) return typed;
    return std::nullopt;
}

void StationDialog::choose_logo() {
    const std::string before = logo_ && !logo_->empty() ? logo_->source : "";
    // The chooser starts in the folder of the current logo, or in the home folder when there is
    // none.
    const std::string folder = before.empty() ? path_text(home_directory()) : path_text(to_path(before).parent_path());
    const std::optional<std::string> file = dialogs_.choose_file(
        folder, "Choose Station Logo", {{"Pictures", {"*.png", "*.jpg", "*.jpeg", "*.PNG", "*.JPG", "*.JPEG"}},
                                        {"All files", {"*"}}});
    // Cancelling the chooser keeps the logo the window had.
    if (!file) return;
    try {
        // When the picture is refused, the exception comes before the assignment, so logo_ and the
        // name shown both keep the earlier choice.
        logo_ = choose_picture(*file);
    } catch (const Error& error) {
        dialogs_.show_error("Logo", one_line(error.what()));
        return;
    }
    logo_var_.set(logo_->source);
}

void StationDialog::remove_logo() {
    // An empty choice rather than no value: save() would take no value to mean that the stored
    // logo stays.
    logo_ = PictureChoice{};
    logo_var_.set(kNoLogo);
}

// Past the first test the two are either both empty or both given, so with neither entered the
// form checks are skipped and the result is no problem.
std::optional<std::string> StationDialog::_radiodns_problem(const std::string& fqdn,
                                                            const std::string& service_id) const {
    if (fqdn.empty() != service_id.empty())
        return "Enter both the RadioDNS domain and the service id, or neither.";
    if (!fqdn.empty() && !is_host_name(fqdn))
        return "The RadioDNS domain must be a host name such as radio.example.org.";
    if (!service_id.empty() && !is_service_identifier(service_id))
        return "The RadioDNS service id must be 1 to 16 characters a-z or 0-9.";
    return std::nullopt;
}

bool StationDialog::save() {
    if (!is_open()) return false;
    // Trimmed first, so a field holding only spaces counts as empty in the checks below.
    const std::string name = trim(name_var_.get());
    const std::string tagline = trim(tagline_var_.get());
    std::string zone = trim(zone_var_.get());
    const std::string heading = trim(heading_var_.get());
    // The list's text is turned back into a format by comparing it with the second choice;
    // anything else means the first.
    const std::string time_format = clock_var_.get() == clock_choices()[1] ? TIME_FORMATS[1] : TIME_FORMATS[0];
    const std::string language = language_code(language_var_.get());
    if (name.empty()) {
        _show_problem("Enter the station's name.");
        return false;
    }
    if (!zone.empty()) {
        const std::optional<std::string> known = _known_zone(zone);
        if (!known) {
            _show_problem("Unknown time zone: " + one_line(zone) + ". Choose one from the list.");
            return false;
        }
        // From here on the resolved spelling is used, so that is what gets stored and not the case
        // it was typed in.
        zone = *known;
    }
    const std::string site_url = trim(site_url_var_.get());
    const std::string stream_url = trim(stream_url_var_.get());
    // Both addresses share one rule, and the words paired with each name it in the message. An
    // empty one passes, as neither is required.
    for (const auto& [what, address] : {std::pair{"guide address", site_url}, std::pair{"live stream", stream_url}}) {
        if (!address.empty() && !is_web_address(address)) {
            _show_problem(std::string("The ") + what + " must be an http:// or https:// address.");
            return false;
        }
    }
    const std::string fqdn = trim(fqdn_var_.get());
    const std::string service_id = trim(service_id_var_.get());
    if (const auto problem = _radiodns_problem(fqdn, service_id)) {
        _show_problem(*problem);
        return false;
    }
    try {
        // The changes are made together in one call. Each field is compared with the Settings
        // handed in here, not with what the window was filled from.
        settings_.save([&](Settings& settings) {
            set_unless_same(settings.station_name, settings.station_name_or_default(), name);
            set_unless_same(settings.station_tagline, settings.station_tagline_or_default(), tagline);
            set_unless_same(settings.time_zone, settings.time_zone.value_or(""), zone);
            set_unless_same(settings.site_url, settings.site_url.value_or(""), site_url);
            set_unless_same(settings.stream_url, settings.stream_url.value_or(""), stream_url);
            // An empty choice clears the key, while a logo_ without a value reaches neither branch
            // and leaves the key untouched.
            if (logo_ && !logo_->empty()) settings.logo = logo_;
            else if (logo_) settings.logo.reset();
            set_unless_same(settings.radiodns_fqdn, settings.radiodns_fqdn.value_or(""), fqdn);
            set_unless_same(settings.radiodns_service_id, settings.radiodns_service_id.value_or(""), service_id);
            set_unless_same(settings.page_heading, settings.page_heading.value_or(""), heading);
            set_unless_same(settings.time_format, settings.time_format_or_default(), time_format);
            set_unless_same(settings.page_language, settings.page_language_or_default(), language);
            // Saved on the way to a publication: the station is named from now on.
            if (after_save_ && !names_station(settings)) settings.station_name = name;
        });
    } catch (const SettingsSaveError& error) {
        // The window stays open with its fields, and after_save_ is still in place, so a second
        // try that succeeds runs it.
        dialogs_.show_error(STATION_WINDOW_TITLE,
                            "The station could not be saved in settings.json.\n\n" + describe_error(error));
        return false;
    }
    // Taken out before close(), which would drop it. It runs from this local copy once the window
    // is gone, so it may open the dialog again, and set a new action, without destroying itself
    // while running.
    const std::function<void()> then = std::move(after_save_);
    close();
    if (then) then();
    return true;
}

}  // namespace tallomar
