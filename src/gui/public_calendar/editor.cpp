/*
 * Runs the form that edits one program of the public calendar at a time. The fields live in Tk
 * variables and widgets, and current_row_ points at the row they belong to, which is owned
 * elsewhere. select_row first stores the fields in the row being left, then fills them from the
 * new one. The way back goes through _stored(), which reads and checks the fields; apply_editor
 * writes its result to the row, as_applied to a copy. Edits of the name or the minutes are stored
 * after a pause, choices of length, colour or picture at once. build must run before a row is
 * selected.
 */
#include "gui/public_calendar/editor.h"

#include <utility>

#include "public/program_pictures.h"
#include "public/public_colors.h"
#include "util/errors.h"
#include "util/file_io.h"
#include "util/sha256.h"
#include "util/text.h"

namespace tallomar {
namespace {

using namespace public_tab;

constexpr const char* kColorDialogTitle = "Choose Public Calendar Color";

// Base64 with its "=" padding, as Tk's photo images read -data.
std::string base64(std::string_view bytes) {
    // Four characters stand for three bytes, so the length has to be a multiple of four: 4 bytes
    // encode to 6 characters, and two "=" bring them to 8. Empty input stays empty.
    std::string text = base64_unpadded(bytes);
    while (text.size() % 4 != 0) text += '=';
    return text;
}

// The link as stored, or `before` (and the link named in `refused`) when it
// is not a web address.
std::string checked_link(const std::string& typed, const std::string& before, const char* what,
                         std::vector<std::string>& refused) {
    // Spaces around a pasted address are dropped before the check, so they neither fail it nor get
    // stored.
    const std::string link = trim(typed);
    // An empty field passes, which is how a stored link is removed.
    if (link.empty() || is_web_address(link)) return link;
    refused.push_back(std::string(what) + " \"" + one_line(link) + "\"");
    // Only the stored value falls back; the field keeps the typed text, so that it can be
    // corrected.
    return before;
}

}  // namespace

// Sets up variables and widget paths only; build() makes the widgets at these paths. The frame
// names "color_frame", "length_frame" and "picture_frame" must match those used there, since a Tk
// widget can only be made below a parent that exists. The row pointer is not set here: the form
// starts without a program.
ProgramEditor::ProgramEditor(TabLife& life, const tk::Widget& pane, tk::Callback applied)
    : life_(life),
      interp_(life.interp),
      applied_(std::move(applied)),
      name_var_(interp_),
      color_var_(interp_, DEFAULT_PUBLIC_COLOR),
      length_var_(interp_, LENGTH_AUTOMATIC),
      minutes_var_(interp_, "60"),
      hosts_var_(interp_),
      url_var_(interp_),
      listen_again_var_(interp_),
      editor_(child(pane, "editor")),
      name_entry_(child(editor_, "name")),
      description_text_(child(editor_, "description")),
      color_button_(child(child(editor_, "color_frame"), "color")),
      contrast_label_(child(editor_, "contrast")),
      length_box_(child(child(editor_, "length_frame"), "length")),
      minutes_box_(child(child(editor_, "length_frame"), "minutes")),
      hosts_entry_(child(editor_, "hosts")),
      url_entry_(child(editor_, "url")),
      listen_again_entry_(child(editor_, "listen_again")),
      picture_label_(child(child(editor_, "picture_frame"), "thumbnail")),
      choose_picture_button_(child(child(editor_, "picture_frame"), "choose")),
      remove_picture_button_(child(child(editor_, "picture_frame"), "remove")) {}

// The timer goes first, because its callback uses this object. A Tk photo image outlives the
// labels that show it, so it has to be deleted by name; the name is empty when build() never ran.
ProgramEditor::~ProgramEditor() {
    _cancel_delayed_apply();
    if (thumbnail_.empty()) return;
    try {
        interp_.call({"image", "delete", thumbnail_});
    } catch (const std::exception&) {
        // The interpreter went first, and the image with it.
    }
}

// Makes the widgets from the top row down, each frame before its children, and leaves the form
// disabled until a row is shown. `dialogs` is kept as a pointer and must outlive its use by the
// editor.
void ProgramEditor::build(tk::Dialogs& dialogs) {
    dialogs_ = &dialogs;
    make(editor_, "ttk::labelframe", {{"-text", "Public Program Editor"}});
    editor_.pack({{"-fill", "x"}, {"-padx", pad(8, 0)}, {"-pady", pad(0, 8)}});
    // Column 1 takes all spare width, so the fields with "ew" grow with the window while the
    // labels keep their size.
    interp_.call({"grid", "columnconfigure", editor_.path(), 1, "-weight", 1});

    const auto label = [&](const char* name, const char* text, int row, const char* sticky, int pady) {
        grid(make(child(editor_, name), "ttk::label", {{"-text", text}}),
             {{"-row", row}, {"-column", 0}, {"-sticky", sticky}, {"-padx", 8}, {"-pady", pady}});
    };
    label("name_label", "Public Name:", 0, "w", 6);
    make(name_entry_, "ttk::entry", {{"-textvariable", name_var_.name()}});
    grid(name_entry_, {{"-row", 0}, {"-column", 1}, {"-sticky", "ew"}, {"-padx", 8}, {"-pady", 6}});
    label("description_label", "Description:", 1, "nw", 6);
    make(description_text_, "text", {{"-height", 4}, {"-wrap", "word"}, {"-font", ui_font(10)}});
    grid(description_text_, {{"-row", 1}, {"-column", 1}, {"-sticky", "ew"}, {"-padx", 8}, {"-pady", 6}});
    label("color_label", "Color:", 2, "w", 8);
    const tk::Widget& color_frame = make(child(editor_, "color_frame"), "ttk::frame");
    grid(color_frame, {{"-row", 2}, {"-column", 1}, {"-sticky", "w"}, {"-padx", 8}, {"-pady", 8}});
    // A classic Tk button, not a ttk one: it shows the chosen colour as its own background, and
    // ttk buttons have no -background option.
    make(color_button_, "button",
         {{"-text", DEFAULT_PUBLIC_COLOR},
          {"-width", 12},
          {"-relief", "groove"},
          {"-command", life_.command(editor_, [this] { choose_editor_color(); })}})
        .pack({{"-side", "left"}});
    make(child(color_frame, "apply"), "ttk::button",
         {{"-text", "Apply"}, {"-command", life_.command(editor_, [this] { apply_editor(); })}})
        .pack({{"-side", "left"}, {"-padx", 8}});
    // How well the page's text reads on the colour; a warning does not stop
    // the colour from being used.
    make(contrast_label_, "ttk::label", {{"-text", contrast_note(DEFAULT_PUBLIC_COLOR)}});
    grid(contrast_label_, {{"-row", 3}, {"-column", 1}, {"-sticky", "w"}, {"-padx", 8}, {"-pady", pad(0, 8)}});
    _build_length();
    _build_card();

    // Tab and Shift+Tab move on from the description, as from any field,
    // instead of typing a tab: the widget's own binding moves the focus, and
    // the tag after it ends the keys' handling before the text box's class
    // binding would insert a tab.
    const char* keys_tag = "DescriptionKeys";
    const tk::Obj top = interp_.call({"winfo", "toplevel", description_text_.path()});
    // Tk runs the bindings of these tags from left to right, so the order matters: the widget's
    // own binding moves the focus, then the break on the second tag skips "Text" and also "all",
    // whose Tab binding would move the focus once more.
    interp_.call({"bindtags", description_text_.path(), tk::Obj::list({description_text_.path(), keys_tag, "Text", top, "all"})});
    // X11 reports Shift+Tab as ISO_Left_Tab, hence the third key; only plain "<Tab>" counts as
    // forward.
    for (const char* key : {"<Tab>", "<Shift-Tab>", "<ISO_Left_Tab>"}) {
        const bool forward = std::string_view(key) == "<Tab>";
        description_text_.bind(key, life_.guarded([this, forward] {
                                   const std::string next =
                                       interp_.call({forward ? "tk_focusNext" : "tk_focusPrev", description_text_.path()})
                                           .text();
                                   if (!next.empty()) interp_.call({"focus", next});
                               }));
        // With -level 0 the return command itself yields the break code, so the script works
        // without a procedure around it.
        interp_.call({"bind", keys_tag, key, tk::Obj::list({"return", "-level", 0, "-code", "break"})});
    }
    // Only the name and the minutes are traced. Description, hosts and links are stored with
    // whichever apply_editor call comes next, at the latest when another row is selected.
    name_var_.trace_write(life_.guarded([this] { _editor_changed(); }));
    minutes_var_.trace_write(life_.guarded([this] { _editor_changed(); }));
    _set_editor_state(false);
}

// "Length:" with the choice of how long the program's blocks last and the
// minutes of a fixed length.
void ProgramEditor::_build_length() {
    grid(make(child(editor_, "length_label"), "ttk::label", {{"-text", "Length:"}}),
         {{"-row", 4}, {"-column", 0}, {"-sticky", "w"}, {"-padx", 8}, {"-pady", pad(0, 8)}});
    const tk::Widget& frame = make(child(editor_, "length_frame"), "ttk::frame");
    grid(frame, {{"-row", 4}, {"-column", 1}, {"-sticky", "w"}, {"-padx", 8}, {"-pady", pad(0, 8)}});
    // Being read-only, the box offers just these three texts; _chosen_length compares against the
    // same constants, so both must change together.
    make(length_box_, "ttk::combobox",
         {{"-state", "readonly"},
          {"-width", 30},
          {"-textvariable", length_var_.name()},
          {"-values", tk::Obj::list({LENGTH_AUTOMATIC, LENGTH_UNTIL_NEXT, LENGTH_MINUTES})}})
        .pack({{"-side", "left"}});
    // The limits govern the arrows only; anything can be typed into the box, which is why
    // _chosen_length checks the text itself.
    make(minutes_box_, "ttk::spinbox",
         {{"-from", 1}, {"-to", MAX_PROGRAM_LENGTH_MINUTES}, {"-increment", 5}, {"-width", 6},
          {"-textvariable", minutes_var_.name()}})
        .pack({{"-side", "left"}, {"-padx", pad(8, 4)}});
    make(child(frame, "minutes_label"), "ttk::label", {{"-text", "minutes"}}).pack({{"-side", "left"}});
    // The minutes box is switched first, then the choice is stored without the delay that typing
    // gets.
    length_box_.bind("<<ComboboxSelected>>", life_.guarded([this] {
                         _update_minutes_state();
                         apply_editor(true);
                     }));
}

// Hosts, the show's page, its past episodes and its picture, under the length.
void ProgramEditor::_build_card() {
    const auto field = [&](const char* name, const char* text, int row, const tk::Widget& entry,
                           const tk::StringVar& var) {
        grid(make(child(editor_, name), "ttk::label", {{"-text", text}}),
             {{"-row", row}, {"-column", 0}, {"-sticky", "w"}, {"-padx", 8}, {"-pady", pad(0, 6)}});
        make(entry, "ttk::entry", {{"-textvariable", var.name()}});
        grid(entry, {{"-row", row}, {"-column", 1}, {"-sticky", "ew"}, {"-padx", 8}, {"-pady", pad(0, 6)}});
    };
    field("hosts_label", "Hosts:", 5, hosts_entry_, hosts_var_);
    field("url_label", "Programme page:", 6, url_entry_, url_var_);
    field("listen_again_label", "Listen again:", 7, listen_again_entry_, listen_again_var_);
    grid(make(child(editor_, "picture_label"), "ttk::label", {{"-text", "Picture:"}}),
         {{"-row", 8}, {"-column", 0}, {"-sticky", "nw"}, {"-padx", 8}, {"-pady", pad(0, 8)}});
    const tk::Widget& frame = make(child(editor_, "picture_frame"), "ttk::frame");
    grid(frame, {{"-row", 8}, {"-column", 1}, {"-sticky", "w"}, {"-padx", 8}, {"-pady", pad(0, 8)}});
    // One photo image serves every row: _show_picture refills it, and the destructor deletes it by
    // this name.
    thumbnail_ = interp_.call({"image", "create", "photo"}).text();
    make(picture_label_, "ttk::label", {{"-text", NO_PICTURE}, {"-compound", "left"}})
        .pack({{"-side", "left"}, {"-padx", pad(0, 8)}});
    make(choose_picture_button_, "ttk::button",
         {{"-text", "Choose Picture\u2026"}, {"-command", life_.command(editor_, [this] { choose_picture_file(); })}})
        .pack({{"-side", "left"}});
    make(remove_picture_button_, "ttk::button",
         {{"-text", "Remove Picture"}, {"-command", life_.command(editor_, [this] { remove_picture(); })}})
        .pack({{"-side", "left"}, {"-padx", pad(8, 0)}});
}

// Shows a picture, a note that there is none, or the reason it could not be read. The row is not
// changed, so a file that fails to load stays chosen.
void ProgramEditor::_show_picture(const PictureChoice& picture) {
    // The image is shared by all rows, so the previous program's pixels are wiped before anything
    // else is drawn into it.
    interp_.call({thumbnail_, "blank"});
    // A width and height of 0 let the image take its size from the data loaded next.
    interp_.call({thumbnail_, "configure", "-width", 0, "-height", 0});
    if (picture.empty()) {
        picture_label_.configure({{"-image", ""}, {"-text", NO_PICTURE}});
        return;
    }
    try {
        const std::string png = thumbnail_png(picture.source, read_picture_file(picture.source), THUMBNAIL_SIDE);
        interp_.call({thumbnail_, "configure", "-format", "png", "-data", base64(png)});
        picture_label_.configure({{"-image", thumbnail_}, {"-text", ""}});
    } catch (const Error& error) {
        // The label shows the message in the picture's place instead of opening a dialog, since
        // this also runs whenever a row is merely selected.
        picture_label_.configure({{"-image", ""}, {"-text", one_line(error.what())}});
    }
}

void ProgramEditor::choose_picture_file() {
    if (!current_row_ || !dialogs_) return;
    const std::string before = current_row_->card.image.source;
    // The dialog opens where the present picture lies, so "/music/show/a.png" leads to
    // "/music/show"; without a picture it opens in the home directory.
    const std::string folder = before.empty() ? path_text(home_directory()) : path_text(to_path(before).parent_path());
    const std::optional<std::string> file =
        dialogs_->choose_file(folder, PICTURE_TITLE,
                              {{"Pictures", {"*.png", "*.jpg", "*.jpeg", "*.PNG", "*.JPG", "*.JPEG"}},
                               {"All files", {"*"}}});
    // Checked again because events can be handled while the dialog is open, and the row may be
    // gone by the time it returns.
    if (!file || !current_row_) return;
    try {
        // The picture goes straight into the row, as no field holds it; _stored() starts from the
        // row's card and so carries it along. When choose_picture throws, the assignment does not
        // happen and the old picture stays.
        current_row_->card.image = choose_picture(*file);
    } catch (const Error& error) {
        dialogs_->show_error("Picture", one_line(error.what()));
        return;
    }
    _show_picture(current_row_->card.image);
    apply_editor(true);
}

void ProgramEditor::remove_picture() {
    if (!current_row_) return;
    current_row_->card.image = {};
    _show_picture({});
    apply_editor(true);
}

// The minutes can be typed only while the form is enabled and a fixed length is chosen. Call it
// after a change of either.
void ProgramEditor::_update_minutes_state() {
    const bool typing = editing_enabled_ && length_var_.get() == LENGTH_MINUTES;
    minutes_box_.configure({{"-state", typing ? "normal" : "disabled"}});
}

void ProgramEditor::_show_length(const ProgramLength& length) {
    switch (length.kind) {
        case ProgramLength::Kind::automatic: length_var_.set(LENGTH_AUTOMATIC); break;
        case ProgramLength::Kind::until_next: length_var_.set(LENGTH_UNTIL_NEXT); break;
        // Only a fixed length writes the minutes; for the other two kinds the box keeps its last
        // number, ready for a switch to minutes.
        case ProgramLength::Kind::minutes:
            length_var_.set(LENGTH_MINUTES);
            minutes_var_.set(std::to_string(length.minutes));
            break;
    }
    _update_minutes_state();
}

// Turns the length fields into a value. `before` is the row's present length, returned when the
// minutes cannot be read: with "automatic" stored, choosing minutes and leaving the box empty
// keeps "automatic".
ProgramLength ProgramEditor::_chosen_length(const ProgramLength& before) const {
    const std::string choice = length_var_.get();
    if (choice == LENGTH_UNTIL_NEXT) return ProgramLength::until_next();
    if (choice != LENGTH_MINUTES) return ProgramLength::automatic();
    const std::string minutes = trim(minutes_var_.get());
    // Digits only, so "-5", "1.5" and "12x" are refused. At most nine of them, since 999999999
    // still fits a 32-bit int while ten digits could make std::stoi throw.
    if (minutes.empty() || minutes.size() > 9 || minutes.find_first_not_of("0123456789") != std::string::npos)
        return before;
    return ProgramLength::fixed(std::stoi(minutes));
}

// Only the description needs this here: it is a classic Tk text box, which ttk styles do not
// reach.
void ProgramEditor::apply_theme(const Theme& theme) {
    description_text_.configure({{"-background", theme.input},
                                 {"-foreground", theme.text},
                                 {"-insertbackground", theme.text},
                                 {"-selectbackground", theme.selection},
                                 {"-selectforeground", theme.text},
                                 {"-highlightbackground", theme.border},
                                 {"-highlightcolor", theme.accent}});
}

void ProgramEditor::_set_editor_state(bool enabled) {
    const char* state = enabled ? "normal" : "disabled";
    for (const tk::Widget* widget : {&name_entry_, &description_text_, &color_button_, &hosts_entry_, &url_entry_,
                                     &listen_again_entry_, &choose_picture_button_, &remove_picture_button_})
        widget->configure({{"-state", state}});
    // Must come before _update_minutes_state, which reads it. The length box gets "readonly"
    // instead of "normal", so that its text can be picked but not typed.
    editing_enabled_ = enabled;
    length_box_.configure({{"-state", enabled ? "readonly" : "disabled"}});
    _update_minutes_state();
}

// The order matters: the fields still hold the old row's values and must be stored before the
// pointer moves. That store runs without the applied callback. The old row must still exist at
// this point, and the new one for as long as it is current.
void ProgramEditor::select_row(CandidateRow& row) {
    apply_editor(false);
    current_row_ = &row;
    show_current_row();
}

void ProgramEditor::show_current_row() {
    if (!current_row_ || life_.destroyed) return;
    CandidateRow& row = *current_row_;
    // Enabled before filling, because a disabled Tk text box ignores insert and delete.
    _set_editor_state(true);
    name_var_.set(row.public_name);
    description_text_.call({"delete", "1.0", "end"});
    description_text_.call({"insert", "1.0", row.description});
    color_var_.set(row.color);
    color_button_.configure({{"-text", row.color}});
    _apply_button_color(color_button_, row.color);
    contrast_label_.configure({{"-text", contrast_note(ascii_upper(row.color))}});
    _show_length(row.length);
    hosts_var_.set(row.card.hosts);
    url_var_.set(row.card.url);
    listen_again_var_.set(row.card.listen_again_url);
    // Forgets the refusals of the row shown before, so that a bad link in this one is reported
    // even if its text is the same.
    last_refused_.clear();
    _show_picture(row.card.image);
}

// Reads the fields as they would be stored, without changing the row or the form. Needs a current
// row; both callers check for one.
ProgramEditor::Stored ProgramEditor::_stored() const {
    const CandidateRow& row = *current_row_;
    const std::string name = limited_text(name_var_.get(), MAX_PUBLIC_NAME_CHARACTERS);
    const std::string color = trim(color_var_.get());
    // An empty name falls back to the internal one and an empty colour to the default, so neither
    // is stored empty. "end-1c" leaves out the newline that a Tk text box always keeps at its end.
    // The card starts as a copy of the row's, which preserves the picture; hosts and links are
    // then replaced.
    Stored stored{name.empty() ? limited_text(row.internal_name, MAX_PUBLIC_NAME_CHARACTERS) : name,
                  limited_text(description_text_.call({"get", "1.0", "end-1c"}).text(), MAX_DESCRIPTION_CHARACTERS),
                  color.empty() ? DEFAULT_PUBLIC_COLOR : color,
                  _chosen_length(row.length),
                  row.card,
                  {}};
    stored.card.hosts = limited_text(hosts_var_.get(), MAX_HOSTS_CHARACTERS);
    stored.card.url = checked_link(url_var_.get(), row.card.url, "Programme page", stored.refused);
    stored.card.listen_again_url =
        checked_link(listen_again_var_.get(), row.card.listen_again_url, "Listen again", stored.refused);
    return stored;
}

// Writes the fields to the current row and, with `refresh`, tells the owner through the applied
// callback. Does nothing without a row or once the tab is destroyed.
void ProgramEditor::apply_editor(bool refresh) {
    if (!current_row_ || life_.destroyed) return;
    Stored stored = _stored();
    CandidateRow& row = *current_row_;
    row.set_public_name(std::move(stored.public_name));
    row.description = std::move(stored.description);
    row.color = std::move(stored.color);
    row.length = stored.length;
    row.card = std::move(stored.card);
    if (!stored.refused.empty() && stored.refused != last_refused_ && dialogs_) {
        std::string message = "Only http:// and https:// addresses can be links of a program: ";
        for (std::size_t i = 0; i < stored.refused.size(); ++i) message += (i ? ", " : "") + stored.refused[i];
        dialogs_->show_error("Links", message + " not used.");
    }
    // An accepted set of links empties the list, so the same bad link typed later is reported
    // again.
    last_refused_ = std::move(stored.refused);
    if (refresh) applied_();
}

// Lays the unsaved fields over a copy of the row, so a caller sees what applying would give
// without storing it or opening a dialog. Rows of other events come back unchanged.
SelectionRow ProgramEditor::as_applied(SelectionRow row) const {
    if (!current_row_ || life_.destroyed || row.event_id != current_row_->event_id) return row;
    Stored stored = _stored();
    row.public_name = std::move(stored.public_name);
    row.description = std::move(stored.description);
    row.color = std::move(stored.color);
    row.length = stored.length;
    row.card = std::move(stored.card);
    return row;
}

// A change of the name: the editor is stored once the name has rested for
// PREVIEW_DELAY_MS.
void ProgramEditor::_editor_changed() {
    // Runs for the minutes as well as the name. Before the first row is selected there is nothing
    // to store.
    if (!current_row_) return;
    // A new timer cancels the one it replaces.
    delayed_apply_ = interp_.start_timer(PREVIEW_DELAY_MS, life_.guarded([this] { apply_editor(true); }));
}

void ProgramEditor::_cancel_delayed_apply() { delayed_apply_.cancel(); }

void ProgramEditor::_apply_button_color(const tk::Widget& button, std::string_view color) {
    const ButtonColors colors = button_colors(color);
    // In this case only the normal colours are set; those under the mouse pointer stay as they
    // were.
    if (!colors.readable) {
        button.configure({{"-background", colors.background}, {"-foreground", colors.foreground}});
        return;
    }
    button.configure({{"-background", colors.background},
                      {"-activebackground", colors.background},
                      {"-foreground", colors.foreground},
                      {"-activeforeground", colors.foreground}});
}

// Reached from the colour button, which is disabled until a row is shown; dialogs_ is set in
// build() before that button exists.
void ProgramEditor::choose_editor_color() {
    const std::optional<std::string> chosen = dialogs_->choose_color(color_var_.get(), kColorDialogTitle);
    if (!chosen) return;
    // Upper case gives one spelling for a colour, so "#ff8800" is shown and stored as "#FF8800".
    const std::string color = ascii_upper(*chosen);
    // The button is not tied to this variable and no trace watches it, so the text, the button's
    // colours and the contrast note are each updated here, and the row is stored explicitly.
    color_var_.set(color);
    color_button_.configure({{"-text", color}});
    _apply_button_color(color_button_, color);
    contrast_label_.configure({{"-text", contrast_note(color)}});
    apply_editor(true);
}

}  // namespace tallomar
