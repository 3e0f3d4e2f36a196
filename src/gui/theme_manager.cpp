/*
 * Turns a theme record into colours on screen. apply_theme looks the record up, selects the base
 * theme, then sets the ttk styles, the check box images and the option database. Those reach ttk
 * widgets and widgets made later; classic Tk widgets that already exist, such as the root window,
 * opened combo box lists and menus, are recoloured one by one. The whole sequence can run again
 * for each change of theme, because it overwrites earlier colours and creates images and elements
 * only when they are absent.
 */
#include "gui/theme_manager.h"

#include "gui/tk/style.h"
#include "util/errors.h"

namespace tallomar {
namespace {

using tk::Obj;

// Horizontal and vertical inner space.
Obj padding(int horizontal, int vertical) { return Obj::list({horizontal, vertical}); }

// Settings on "." are the defaults of all ttk styles; a dotted name such as "Surface.TFrame"
// inherits from the part after the dot whatever it does not set itself.
void configure_styles(const tk::Style& style, const Theme& t) {
    // The focus ring of buttons, check boxes and tabs in the text colour: the
    // widget the keys go to shows in every theme.
    style.configure(".", {{"-background", t.background}, {"-foreground", t.text}, {"-font", ui_font(10)},
                          {"-focuscolor", t.text}});
    style.configure("TFrame", {{"-background", t.background}});
    style.configure("Surface.TFrame", {{"-background", t.surface}});
    style.configure("TLabel", {{"-background", t.background}, {"-foreground", t.text}});
    style.configure("TLabelframe", {{"-background", t.background}, {"-foreground", t.text}, {"-bordercolor", t.border}});
    style.configure("TLabelframe.Label", {{"-background", t.background}, {"-foreground", t.text}});

    style.configure("TButton", {{"-background", t.surface_alt},
                                {"-foreground", t.text},
                                {"-bordercolor", t.border},
                                {"-padding", padding(10, 6)}});
    // In a state map the first entry that matches wins, so the order within each list matters. In
    // the foreground map below, "disabled" stands first and keeps the text muted even while the
    // pointer is on the button.
    style.map("TButton", "-background", {{"active", t.accent}, {"pressed", t.accent_hover}});
    // A disabled button (Generate Website while an upload runs) is greyed.
    style.map("TButton", "-foreground", {{"disabled", t.muted}, {"active", t.accent_text}, {"pressed", t.accent_text}});

    style.configure("Accent.TButton", {{"-background", t.accent}, {"-foreground", t.accent_text}});
    // The program list's row that is in the editor.
    style.configure("Current.TButton", {{"-background", t.selection}, {"-foreground", t.text}, {"-bordercolor", t.accent}});
    // Replaces the background map inherited from TButton: its "active" colour is the accent, which
    // is this button's resting colour, so hovering would show no change.
    style.map("Accent.TButton", "-background", {{"active", t.accent_hover}, {"pressed", t.accent}});

    style.configure("TEntry", {{"-fieldbackground", t.input},
                               {"-foreground", t.text},
                               {"-bordercolor", t.border},
                               {"-insertcolor", t.text}});
    // A field with the keyboard focus has an accent border.
    style.map("TEntry", "-bordercolor", {{"focus", t.accent}});
    // Clam draws a second line inside the border in the light colour; both are mapped so the focus
    // accent covers the full edge.
    style.map("TEntry", "-lightcolor", {{"focus", t.accent}});

    style.configure("TCombobox", {{"-fieldbackground", t.input},
                                  {"-background", t.surface_alt},
                                  {"-foreground", t.text},
                                  {"-arrowcolor", t.text},
                                  {"-bordercolor", t.border}});
    // A state map beats a configured value, and clam brings its own map for read-only combo boxes.
    // Without these entries its colours would show instead of the theme's.
    style.map("TCombobox", "-fieldbackground", {{"readonly", t.input}});
    style.map("TCombobox", "-foreground", {{"readonly", t.text}});
    // Choosing an entry leaves the text of a read-only combo box selected, so the selection
    // colours are what the user then sees.
    style.map("TCombobox", "-selectbackground", {{"readonly", t.selection}});
    style.map("TCombobox", "-selectforeground", {{"readonly", t.text}});
    style.map("TCombobox", "-bordercolor", {{"focus", t.accent}});
    style.map("TCombobox", "-lightcolor", {{"focus", t.accent}});

    style.configure("TCheckbutton", {{"-background", t.background},
                                     {"-foreground", t.text},
                                     {"-indicatorbackground", t.input},
                                     {"-indicatorforeground", t.text},
                                     {"-bordercolor", t.border}});
    // Mapped to the resting colours on purpose: otherwise the general "active" background of clam
    // would light up the row under the pointer.
    style.map("TCheckbutton", "-background", {{"active", t.background}});
    style.map("TCheckbutton", "-foreground", {{"active", t.text}});

    style.configure("TNotebook", {{"-background", t.background}, {"-bordercolor", t.border}});
    style.configure("TNotebook.Tab", {{"-background", t.surface}, {"-foreground", t.muted}, {"-padding", padding(16, 8)}});
    // "selected" comes before "active", so the open tab keeps its accent while the pointer is over
    // it.
    style.map("TNotebook.Tab", "-background", {{"selected", t.accent}, {"active", t.surface_alt}});
    style.map("TNotebook.Tab", "-foreground", {{"selected", t.accent_text}, {"active", t.text}});

    // The field background fills the space below the last row. The row height is in pixels and
    // does not follow the font, so a larger font needs a larger value here.
    style.configure("Treeview", {{"-background", t.surface},
                                 {"-fieldbackground", t.surface},
                                 {"-foreground", t.text},
                                 {"-bordercolor", t.border},
                                 {"-rowheight", 26}});
    style.map("Treeview", "-background", {{"selected", t.selection}});
    style.map("Treeview", "-foreground", {{"selected", t.text}});

    style.configure("Treeview.Heading", {{"-background", t.surface_alt},
                                         {"-foreground", t.text},
                                         {"-bordercolor", t.border},
                                         {"-font", ui_font(10, true)}});
    style.map("Treeview.Heading", "-background", {{"active", t.accent}});
    style.map("Treeview.Heading", "-foreground", {{"active", t.accent_text}});

    // Light and dark edges get the same colour as the bar itself, which makes the bevel disappear.
    style.configure("TScrollbar", {{"-background", t.surface_alt},
                                   {"-troughcolor", t.background},
                                   {"-bordercolor", t.border},
                                   {"-arrowcolor", t.text},
                                   {"-lightcolor", t.surface_alt},
                                   {"-darkcolor", t.surface_alt}});
    style.map("TScrollbar", "-background", {{"active", t.accent}});
    style.configure("Status.TLabel", {{"-background", t.surface}, {"-foreground", t.muted}, {"-bordercolor", t.border}});
}

// Check boxes draw a tick: their indicator is one of two images, an empty
// box and a box with a tick, drawn in the theme's colours (made once, drawn
// again at each theme).
constexpr const char* kCheckOff = "tallomar_check_off";
constexpr const char* kCheckOn = "tallomar_check_on";
// Side of the box in pixels. The tick's coordinates in draw_check_box are fixed numbers chosen
// within it, so a new size needs new strokes too.
constexpr int kCheckSize = 14;

// The image is created on the first call only. Later calls paint over the same pixels, and check
// boxes already on screen show the new colours without being rebuilt.
void draw_check_box(tk::Interpreter& interp, const char* image, const Theme& t, bool ticked) {
    if (interp.call({"image", "names"}).text().find(image) == std::string::npos)
        interp.call({"image", "create", "photo", image, "-width", kCheckSize, "-height", kCheckSize});
    // The second corner of "-to" is not painted itself: this fills pixels 0 to 13, the next call 1
    // to 12, which leaves a border one pixel wide and wipes out any earlier tick.
    interp.call({image, "put", t.border, "-to", 0, 0, kCheckSize, kCheckSize});
    interp.call({image, "put", t.input, "-to", 1, 1, kCheckSize - 1, kCheckSize - 1});
    if (!ticked) return;
    // Two strokes two pixels thick: down to the right, then up to the right.
    for (int i = 0; i < 3; ++i) interp.call({image, "put", t.text, "-to", 3 + i, 6 + i, 5 + i, 8 + i});
    // The short stroke ends on the square at (5, 8), where this one starts; with i = 5 it reaches
    // columns 10 and 11, rows 3 and 4, still inside the border.
    for (int i = 0; i < 6; ++i) interp.call({image, "put", t.text, "-to", 5 + i, 8 - i, 7 + i, 10 - i});
}

// Both images have to exist before the element that names them is created. Elements and layouts
// belong to the current ttk theme, so theme_use must come before this.
void use_tick_indicator(tk::Interpreter& interp, const Theme& t) {
    draw_check_box(interp, kCheckOff, t, false);
    draw_check_box(interp, kCheckOn, t, true);
    const tk::Obj names = interp.call({"ttk::style", "element", "names"});
    // Creating an element name twice is an error in ttk, hence the look first. In the image list
    // the first name is the default and "selected" switches to the ticked one.
    if (names.text().find("Tick.indicator") == std::string::npos)
        interp.call({"ttk::style", "element", "create", "Tick.indicator", "image", Obj::list({kCheckOff, "selected", kCheckOn}),
                     "-padding", Obj::list({0, 0, 6, 0}), "-sticky", "w"});
    // The label sits inside the focus element, so the focus ring surrounds the text and not the
    // tick box.
    interp.call({"ttk::style", "layout", "TCheckbutton",
                 Obj::list({"Checkbutton.padding", "-sticky", "nswe", "-children",
                            Obj::list({"Tick.indicator", "-side", "left", "-sticky", "", "Checkbutton.focus", "-side",
                                       "left", "-sticky", "w", "-children",
                                       Obj::list({"Checkbutton.label", "-sticky", "nswe"})})})});
}

// Among options of equal priority the one added last wins, so a later theme overrides an earlier
// one without the old entries being removed.
void add_menu_options(tk::Interpreter& interp, const Theme& t) {
    interp.option_add("*Menu.background", t.surface);
    interp.option_add("*Menu.foreground", t.text);
    interp.option_add("*Menu.activeBackground", t.accent);
    interp.option_add("*Menu.activeForeground", t.accent_text);
    interp.option_add("*Menu.selectColor", t.accent);
    // The lists that drop down from combo boxes (Group, View).
    interp.option_add("*TCombobox*Listbox.background", t.input);
    interp.option_add("*TCombobox*Listbox.foreground", t.text);
    interp.option_add("*TCombobox*Listbox.selectBackground", t.selection);
    interp.option_add("*TCombobox*Listbox.selectForeground", t.text);
}

}  // namespace

// The array's size is fixed at 17: a new field in Theme needs its pair here and a new size in both
// declaration and definition.
std::array<std::pair<std::string_view, std::string_view>, 17> Theme::items() const {
    return {{{"name", name},
             {"background", background},
             {"surface", surface},
             {"surface_alt", surface_alt},
             {"input", input},
             {"border", border},
             {"text", text},
             {"muted", muted},
             {"accent", accent},
             {"accent_hover", accent_hover},
             {"accent_text", accent_text},
             {"selection", selection},
             {"calendar_header", calendar_header},
             {"calendar_cell", calendar_cell},
             {"calendar_grid", calendar_grid},
             {"conflict_row", conflict_row},
             {"danger", danger}}};
}

const Theme& get_theme(std::string_view theme_id) {
    for (const ThemeEntry& entry : THEMES)
        if (entry.id == theme_id) return entry.theme;
    // Ends after one more round because the default id is in THEMES; it has to stay there, or this
    // call would repeat without end.
    return get_theme(DEFAULT_THEME);
}

const Theme& apply_theme(const tk::Widget& root, std::string_view theme_id) {
    const Theme& theme = get_theme(theme_id);
    tk::Interpreter& interp = root.interpreter();
    // The base theme is chosen before anything is styled, since ttk keeps style settings per theme
    // and would leave them behind on a later switch.
    const tk::Style style(interp);
    try {
        style.theme_use("clam");
    } catch (const ToolkitError&) {
        // Without "clam" the current base theme stays; the styles below still apply.
    }
    // The root is a classic Tk window that ttk styles do not reach, so it takes its background
    // directly.
    root.configure({{"-background", theme.background}});
    configure_styles(style, theme);
    use_tick_indicator(interp, theme);
    add_menu_options(interp, theme);
    _recolour_combobox_lists(root, theme);
    try {
        const std::string menubar = root.cget("-menu").text();
        if (!menubar.empty()) _apply_menu_colors(tk::Widget(interp, menubar), theme);
    } catch (const std::exception&) {
        // A menu bar that cannot be recoloured keeps its colours.
    }
    return theme;
}

// The option database only reaches lists made after it changed: a combo
// box's drop-down list, made when first opened, is recoloured here.  The
// windows are walked with a list of their own, not by recursion.
void _recolour_combobox_lists(const tk::Widget& root, const Theme& theme) {
    tk::Interpreter& interp = root.interpreter();
    std::vector<tk::Obj> windows{tk::Obj(root.path())};
    while (!windows.empty()) {
        // A copy, not a reference: the pop and the pushes that follow would leave a reference into
        // the vector dangling.
        const tk::Obj window = windows.back();
        windows.pop_back();
        for (const tk::Obj& child : interp.call({"winfo", "children", window}).elements()) windows.push_back(child);
        if (interp.call({"winfo", "class", window}).text() != "TCombobox") continue;
        // The path ttk itself gives the list inside a combo box's drop-down window. Until the
        // first opening it does not exist, and it will then take its colours from the option
        // database.
        const std::string list = window.text() + ".popdown.f.l";
        if (!interp.call({"winfo", "exists", list}).to_bool()) continue;
        interp.call({list, "configure", "-background", tk::Obj(theme.input), "-foreground", tk::Obj(theme.text),
                     "-selectbackground", tk::Obj(theme.selection), "-selectforeground", tk::Obj(theme.text)});
    }
}

void _apply_menu_colors(const tk::Widget& menu, const Theme& theme) {
    menu.configure({{"-background", theme.surface},
                    {"-foreground", theme.text},
                    {"-activebackground", theme.accent},
                    {"-activeforeground", theme.accent_text},
                    {"-selectcolor", theme.accent}});
    // An empty menu answers "none", which is no number and must be caught before the conversion.
    const tk::Obj last = menu.call({"index", "end"});
    if (last.text() == "none") return;
    const std::int64_t count = last.to_int();
    // "end" is the index of the last entry, not how many there are: a menu with three entries
    // gives 2, so the loop includes the bound.
    for (std::int64_t index = 0; index <= count; ++index) {
        std::string submenu;
        try {
            submenu = menu.call({"entrycget", index, "-menu"}).text();
        } catch (const ToolkitError&) {
            continue;  // commands, separators, check and radio entries have no sub-menu
        }
        if (submenu.empty()) continue;
        try {
            _apply_menu_colors(tk::Widget(menu.interpreter(), submenu), theme);
        } catch (const std::exception&) {
            // One sub-menu that cannot be recoloured does not stop the others.
        }
    }
}

// Built as a list because the family name contains a space; in plain text Tk would take "UI" for
// the size.
Obj ui_font(int size, bool bold) {
    constexpr const char* kFamily = "Segoe UI";
    return bold ? Obj::list({kFamily, size, "bold"}) : Obj::list({kFamily, size});
}

}  // namespace tallomar
