/*
 * Checks the theme records, and the colours that apply_theme() and _apply_menu_colors() leave on
 * live Tk widgets, against tables written out here. kThemeTable holds the values by key and theme,
 * while kStyleRoles, kMapRoles and kMenuRoles name the key that colours an option. expected()
 * turns a key into the colour of one theme, and expect_styles() and expect_menu_colors() compare
 * it with what Tk reports. Tests that need Tk make their own interpreter, so styles and option
 * database entries do not carry over. Several apply one theme after another to the same window,
 * where a colour left from the one before would show.
 */
#include "gui/theme_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <algorithm>
#include <array>
#include <cstdio>

#include "gui/gui_menu.h"
#include "gui/tk/style.h"

namespace tallomar {
namespace {

using tk::Obj;

// The theme table as designed, written out here apart from the code: one row
// per key in the record's order, one column per theme in the menu's order.
const char* const kThemeIds[] = {"midnight_studio", "coastal_light", "radio_zelmora", "color_wave"};

// `values` is indexed like kThemeIds, so a further theme needs an id there, a wider array here,
// one more value in each row and a higher bound in expected().
struct ThemeRow {
    const char* key;
    std::array<const char*, 4> values;
};

const ThemeRow kThemeTable[] = {
    {"name", {"Midnight Studio", "Coastal Light", "Radio Zelmora", "Color Wave"}},
    {"background", {"#151A22", "#E8F0F5", "#07153D", "#201A3D"}},
    {"surface", {"#202733", "#F7FAFC", "#0B2455", "#30245A"}},
    {"surface_alt", {"#293342", "#D7E5EE", "#12346F", "#46357A"}},
    {"input", {"#11161D", "#FFFFFF", "#06122F", "#17132D"}},
    {"border", {"#3B4656", "#9CB6C7", "#31558C", "#6B55A0"}},
    {"text", {"#F2F5F8", "#173247", "#F7FAFF", "#FFF9FF"}},
    {"muted", {"#B7C0CC", "#526D80", "#B9CBE5", "#D8CBE8"}},
    {"accent", {"#4EA3FF", "#287FA8", "#FF9F43", "#2FD4C6"}},
    {"accent_hover", {"#72B7FF", "#3697C3", "#FFB466", "#64E5D9"}},
    {"accent_text", {"#FFFFFF", "#FFFFFF", "#17213A", "#102D32"}},
    {"selection", {"#315C88", "#B9DDF0", "#245BA0", "#7650B7"}},
    {"calendar_header", {"#252E3A", "#C9DFEA", "#102D64", "#3A286B"}},
    {"calendar_cell", {"#1B222C", "#F2F7FA", "#0A1D48", "#291F4B"}},
    {"calendar_grid", {"#3A4554", "#ACC4D1", "#2A4B7D", "#604C8B"}},
    {"conflict_row", {"#5A431C", "#FFE1A8", "#6A451D", "#70442B"}},
    {"danger", {"#FF6B6B", "#B3261E", "#FF6B5E", "#FF7597"}},
};

// The designed value of a key of the theme with the given id.
std::string expected(std::string_view theme_id, std::string_view key) {
    // An unknown id makes std::find return the end, so `column` becomes 4 and no row is accepted.
    // "coastal_light" gives 1, which together with the key "accent" leads to "#287FA8".
    const auto column = std::find(std::begin(kThemeIds), std::end(kThemeIds), theme_id) - std::begin(kThemeIds);
    // `key` is a string_view, so the comparison is by characters and not by pointer. The bound on
    // `column` keeps the index inside the array.
    for (const ThemeRow& row : kThemeTable)
        if (row.key == key && column < 4) return row.values[static_cast<std::size_t>(column)];
    // Records the failure without ending the test; the caller carries on with an empty string.
    ADD_FAILURE() << "no key " << key << " in theme " << theme_id;
    return {};
}

// `role` is a key of kThemeTable and not a colour, so one row holds for all four themes:
// "surface_alt" as the background of TButton means #293342 in midnight_studio and #D7E5EE in
// coastal_light.
struct StyleRole {
    const char* style;
    const char* option;
    const char* role;
};

// Which role colours which option of which style.
const StyleRole kStyleRoles[] = {
    {".", "-background", "background"},           {".", "-foreground", "text"},
    {"TFrame", "-background", "background"},      {"Surface.TFrame", "-background", "surface"},
    {"TLabel", "-background", "background"},      {"TLabel", "-foreground", "text"},
    {"TLabelframe", "-background", "background"}, {"TLabelframe", "-foreground", "text"},
    {"TLabelframe", "-bordercolor", "border"},    {"TLabelframe.Label", "-background", "background"},
    {"TLabelframe.Label", "-foreground", "text"}, {"TButton", "-background", "surface_alt"},
    {"TButton", "-foreground", "text"},           {"TButton", "-bordercolor", "border"},
    {"Accent.TButton", "-background", "accent"},  {"Accent.TButton", "-foreground", "accent_text"},
    {"TEntry", "-fieldbackground", "input"},      {"TEntry", "-foreground", "text"},
    {"TEntry", "-bordercolor", "border"},         {"TEntry", "-insertcolor", "text"},
    {"TCombobox", "-fieldbackground", "input"},   {"TCombobox", "-background", "surface_alt"},
    {"TCombobox", "-foreground", "text"},         {"TCombobox", "-arrowcolor", "text"},
    {"TCombobox", "-bordercolor", "border"},      {"TCheckbutton", "-background", "background"},
    {"TCheckbutton", "-foreground", "text"},      {"TNotebook", "-background", "background"},
    {"TNotebook", "-bordercolor", "border"},      {"TNotebook.Tab", "-background", "surface"},
    {"TNotebook.Tab", "-foreground", "muted"},    {"Treeview", "-background", "surface"},
    {"Treeview", "-fieldbackground", "surface"},  {"Treeview", "-foreground", "text"},
    {"Treeview", "-bordercolor", "border"},       {"Treeview.Heading", "-background", "surface_alt"},
    {"Treeview.Heading", "-foreground", "text"},  {"Treeview.Heading", "-bordercolor", "border"},
    {"TScrollbar", "-background", "surface_alt"}, {"TScrollbar", "-troughcolor", "background"},
    {"TScrollbar", "-bordercolor", "border"},     {"TScrollbar", "-arrowcolor", "text"},
    {"Status.TLabel", "-background", "surface"},  {"Status.TLabel", "-foreground", "muted"},
    {"Status.TLabel", "-bordercolor", "border"},
};

// The order of the states is part of the expectation, as ttk takes the first entry that matches. A
// selected tab under the pointer fits both "selected" and "active", and keeps the accent colour
// because "selected" comes first.
struct MapRoles {
    const char* style;
    const char* option;
    std::vector<std::pair<std::string, std::string>> states;  // state -> role, in order
};

const MapRoles kMapRoles[] = {
    {"TButton", "-background", {{"active", "accent"}, {"pressed", "accent_hover"}}},
    {"TButton", "-foreground", {{"disabled", "muted"}, {"active", "accent_text"}, {"pressed", "accent_text"}}},
    {"Accent.TButton", "-background", {{"active", "accent_hover"}, {"pressed", "accent"}}},
    {"TCombobox", "-fieldbackground", {{"readonly", "input"}}},
    {"TCombobox", "-foreground", {{"readonly", "text"}}},
    {"TCombobox", "-selectbackground", {{"readonly", "selection"}}},
    {"TCombobox", "-selectforeground", {{"readonly", "text"}}},
    {"TCheckbutton", "-background", {{"active", "background"}}},
    {"TCheckbutton", "-foreground", {{"active", "text"}}},
    {"TNotebook.Tab", "-background", {{"selected", "accent"}, {"active", "surface_alt"}}},
    {"TNotebook.Tab", "-foreground", {{"selected", "accent_text"}, {"active", "text"}}},
    {"Treeview", "-background", {{"selected", "selection"}}},
    {"Treeview", "-foreground", {{"selected", "text"}}},
    {"Treeview.Heading", "-background", {{"active", "accent"}}},
    {"Treeview.Heading", "-foreground", {{"active", "accent_text"}}},
};

// Menus are classic Tk widgets without ttk styles, so their colours are plain widget options, read
// with cget.
const std::pair<const char*, const char*> kMenuRoles[] = {
    {"-background", "surface"},       {"-foreground", "text"},   {"-activebackground", "accent"},
    {"-activeforeground", "accent_text"}, {"-selectcolor", "accent"},
};

// Every style and state map of the table above holds the designed colours of the theme.
void expect_styles(tk::Interpreter& interp, std::string_view id) {
    // Names the theme in failures from the loops below, whose own messages give just the style and
    // the option.
    SCOPED_TRACE(std::string("theme ") + std::string(id));
    const tk::Style style(interp);
    // Style settings belong to the ttk theme in use, so the look-ups below read those of clam.
    EXPECT_EQ(style.theme_in_use(), "clam");
    // The root window is a classic widget that no ttk style reaches, so its own option is checked.
    EXPECT_EQ(interp.call({".", "cget", "-background"}).text(), expected(id, "background"));
    for (const StyleRole& row : kStyleRoles)
        EXPECT_EQ(style.lookup(row.style, row.option).text(), expected(id, row.role)) << row.style << " " << row.option;
    for (const MapRoles& row : kMapRoles) {
        const tk::StateMap states = style.map_of(row.style, row.option);
        // On a different number of states ASSERT leaves this helper, since the loop would
        // otherwise index past the shorter list. The calling test still goes on to its next theme.
        ASSERT_EQ(states.size(), row.states.size()) << row.style << " " << row.option;
        for (std::size_t i = 0; i < states.size(); ++i) {
            EXPECT_EQ(states[i].first, row.states[i].first) << row.style << " " << row.option;
            EXPECT_EQ(states[i].second.text(), expected(id, row.states[i].second)) << row.style << " " << row.option;
        }
    }
}

// Takes a path rather than a widget, so the copies that Tk makes of a menu, which a test knows by
// command name alone, can be checked too.
void expect_menu_colors(tk::Interpreter& interp, const std::string& menu, std::string_view id) {
    for (const auto& [option, key] : kMenuRoles)
        EXPECT_EQ(interp.call({menu, "cget", option}).text(), expected(id, key)) << menu << " " << option << " " << id;
}

TEST(Themes, RecordsAreTheDesignedTable) {
    // Has to hold before the loop, which uses one index for THEMES, kThemeIds and the table's
    // columns. The order of THEMES is thereby checked as well.
    ASSERT_EQ(THEMES.size(), std::size(kThemeIds));
    for (std::size_t column = 0; column < THEMES.size(); ++column) {
        SCOPED_TRACE(kThemeIds[column]);
        EXPECT_EQ(THEMES[column].id, kThemeIds[column]);
        const auto items = THEMES[column].theme.items();
        ASSERT_EQ(items.size(), std::size(kThemeTable));
        // Compared position by position, so a key that moves within the record fails even when its
        // colour is right. The size check above keeps `k` inside both lists.
        for (std::size_t k = 0; k < items.size(); ++k) {
            EXPECT_EQ(items[k].first, kThemeTable[k].key);
            EXPECT_EQ(items[k].second, kThemeTable[k].values[column]) << kThemeTable[k].key;
        }
        // The named fields are the ones items() lists.
        const Theme& theme = THEMES[column].theme;
        EXPECT_EQ(theme.name, expected(kThemeIds[column], "name"));
        EXPECT_EQ(theme.accent, expected(kThemeIds[column], "accent"));
        EXPECT_EQ(theme.conflict_row, expected(kThemeIds[column], "conflict_row"));
        EXPECT_EQ(theme.danger, expected(kThemeIds[column], "danger"));
    }
    EXPECT_EQ(DEFAULT_THEME, "radio_zelmora");
}

TEST(Themes, UnknownIdsGiveTheDefaultTheme) {
    // Ids match exactly: a display name, other capitals or a leading space all fall back to
    // radio_zelmora.
    for (const char* id : {"", "Coastal Light", "Radio_Zelmora", "COLOR_WAVE", " radio_zelmora", "nope"})
        EXPECT_EQ(&get_theme(id), &get_theme("radio_zelmora")) << id;
    // Equal addresses show that get_theme() refers to the record inside THEMES and not to a copy.
    for (const ThemeEntry& entry : THEMES) EXPECT_EQ(&get_theme(entry.id), &entry.theme);
}

TEST(ApplyTheme, EverySwitchLeavesOnlyTheNewThemesColours) {
    tk::Interpreter interp;
    const tk::Widget root(interp, ".");
    // Goes through all ordered pairs of different themes, 4 * 3 = 12. `from` is applied just to
    // leave its colours behind, so an option that `to` fails to set again shows the old value.
    for (const ThemeEntry& from : THEMES) {
        for (const ThemeEntry& to : THEMES) {
            if (from.id == to.id) continue;
            apply_theme(root, from.id);
            // The result is a reference to the record that was applied, again the one inside
            // THEMES.
            EXPECT_EQ(&apply_theme(root, to.id), &to.theme);
            expect_styles(interp, to.id);
        }
    }
}

// Check boxes show a tick (not a cross), in each theme's colours.
TEST(ApplyTheme, CheckBoxesShowATickInTheThemesColours) {
    tk::Interpreter interp;
    const tk::Widget root(interp, ".");
    // Tk's image command returns red, green and blue as numbers from 0 to 255. Each becomes two
    // upper-case digits, as the theme table writes them: 7, 21, 61 gives "#07153D".
    const auto pixel = [&](const char* image, int x, int y) {
        std::string hex = "#";
        for (const tk::Obj& part : interp.call({image, "get", x, y}).elements()) {
            // Room for two digits and the terminating zero, which is enough for values up to 255.
            char buffer[3];
            std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>(part.to_int()));
            hex += buffer;
        }
        return hex;
    };
    for (const ThemeEntry& entry : THEMES) {
        apply_theme(root, entry.id);
        // Right pixels alone would not show that check boxes use the tick: the layout of their
        // style has to name its element too.
        EXPECT_NE(interp.call({"ttk::style", "layout", "TCheckbutton"}).text().find("Tick.indicator"), std::string::npos);
        // A pixel of the tick's first stroke, the box's inside and its border.
        EXPECT_EQ(pixel("tallomar_check_on", 6, 9), entry.theme.text) << entry.id;
        // The same point (6, 9) lies on the stroke in the ticked image and on the plain inside in
        // this one, which tells the two apart. In the corner, (0, 0) is border and (1, 1) already
        // inside.
        EXPECT_EQ(pixel("tallomar_check_off", 6, 9), entry.theme.input) << entry.id;
        EXPECT_EQ(pixel("tallomar_check_on", 1, 1), entry.theme.input) << entry.id;
        EXPECT_EQ(pixel("tallomar_check_on", 0, 0), entry.theme.border) << entry.id;
    }
    // A check box drawn with it.
    interp.call({"ttk::checkbutton", ".check", "-text", "Only Conflicts"});
    interp.call({"pack", ".check"});
    // Packing just schedules the layout. Without update() the check box would have no size yet,
    // and identify would find no element at (3, 8).
    interp.update();
    EXPECT_EQ(interp.call({".check", "identify", "element", 3, 8}).text(), "Tick.indicator");
}

TEST(ApplyTheme, FontsPaddingAndRowHeight) {
    tk::Interpreter interp;
    apply_theme(tk::Widget(interp, "."), "coastal_light");
    const tk::Style style(interp);
    // The font comes back as a Tcl list of family and size, so a family name with a space is one
    // element. Read as text, such a list has braces round that name, as in the heading font below.
    EXPECT_EQ(style.lookup(".", "-font").elements().size(), 2u);
    EXPECT_EQ(style.lookup(".", "-font").elements()[0].text(), "Segoe UI");
    EXPECT_EQ(style.lookup(".", "-font").elements()[1].to_int(), 10);
    EXPECT_EQ(style.lookup("Treeview.Heading", "-font").text(), "{Segoe UI} 10 bold");
    EXPECT_EQ(style.lookup("TButton", "-padding").text(), "10 6");
    EXPECT_EQ(style.lookup("TNotebook.Tab", "-padding").text(), "16 8");
    EXPECT_EQ(style.lookup("Treeview", "-rowheight").text(), "26");
}

TEST(ApplyTheme, ButtonsUnderThePointer) {
    tk::Interpreter interp;
    apply_theme(tk::Widget(interp, "."), "midnight_studio");
    const tk::Style style(interp);
    // With a state given, the look-up consults the style map first: "active" leads to accent,
    // #4EA3FF, where the plain background would be surface_alt, #293342.
    EXPECT_EQ(style.lookup("TButton", "-background", "active").text(), "#4EA3FF");
    EXPECT_EQ(style.lookup("TButton", "-foreground", "active").text(), "#FFFFFF");
    // This button has the accent colour at rest, so under the pointer it changes to accent_hover.
    EXPECT_EQ(style.lookup("Accent.TButton", "-background", "active").text(), "#72B7FF");
    EXPECT_EQ(style.lookup("Accent.TButton", "-foreground", "active").text(), "#FFFFFF");
    EXPECT_EQ(style.lookup("Accent.TButton", "-padding").text(), "10 6");  // from TButton
}

TEST(ApplyTheme, WithoutMenuBarSetsOnlyTheOptionDatabase) {
    tk::Interpreter interp;
    apply_theme(tk::Widget(interp, "."), "color_wave");
    // The window has no menu bar here, so apply_theme() has to cope with an empty -menu option.
    EXPECT_EQ(interp.call({".", "cget", "-menu"}).text(), "");
    // Menus created afterwards start in the theme's colours.
    interp.call({"menu", ".later"});
    // Tk consults the option database when a widget is created, so the menu has to be made after
    // apply_theme() to get these colours.
    expect_menu_colors(interp, ".later", "color_wave");
}

TEST(ApplyTheme, RecoloursTheMenuBarAndAllItsMenus) {
    tk::Interpreter interp;
    const tk::Widget root(interp, ".");
    apply_theme(root, "midnight_studio");
    const tk::StringVar theme_var(interp, "midnight_studio");
    // The menus exist before the loop starts, so new entries in the option database no longer
    // reach them; each switch has to recolour the widgets themselves.
    const Menus menus = create_menu(root, [] {}, theme_var, [] {}, THEMES);
    // An extra check entry and a tear-off menu are passed over as well.
    menus.view_menu.call({"add", "checkbutton", "-label", "Check"});
    // Lets Tk finish pending work on the menu bar before its copies are looked up.
    interp.update();
    for (const ThemeEntry& entry : THEMES) {
        apply_theme(root, entry.id);
        for (const tk::Widget& menu : {menus.menubar, menus.file_menu, menus.view_menu, menus.theme_menu})
            expect_menu_colors(interp, menu.path(), entry.id);
        // The copies that Tk shows as the window's menu bar follow their originals.
        const std::vector<Obj> clones = interp.call({"info", "commands", ".#*"}).elements();
        // Without this check the loop below would pass on an empty list, that is, if Tk had made
        // no copies at all.
        EXPECT_FALSE(clones.empty());
        for (const Obj& clone : clones) expect_menu_colors(interp, clone.text(), entry.id);
    }
}

// A combo box's drop-down list, made when first opened, takes the colours of
// each later theme too, also when it sits deep in the window.
TEST(ApplyTheme, RecoloursTheDropDownListsOfComboBoxes) {
    tk::Interpreter interp;
    const tk::Widget root(interp, ".");
    apply_theme(root, "radio_zelmora");
    // The nested frames put the combo box two levels below the root's direct children, so
    // recolouring has to walk the whole widget tree to find it.
    interp.call({"ttk::frame", ".a"});
    interp.call({"ttk::frame", ".a.b"});
    interp.call({"ttk::combobox", ".a.b.group", "-values", Obj::list({"All", "News"})});
    // Creates the list before the loop, so the later themes meet an existing widget that they have
    // to find and recolour.
    interp.call({"ttk::combobox::PopdownWindow", ".a.b.group"});  // as opening it does
    const std::string list = ".a.b.group.popdown.f.l";
    // The path is the one ttk gives to the list inside its drop-down window; without a widget
    // there, the cget calls below would have nothing to read.
    ASSERT_TRUE(interp.call({"winfo", "exists", list}).to_bool());
    for (const ThemeEntry& entry : THEMES) {
        apply_theme(root, entry.id);
        EXPECT_EQ(interp.call({list, "cget", "-background"}).text(), entry.theme.input) << entry.id;
        EXPECT_EQ(interp.call({list, "cget", "-foreground"}).text(), entry.theme.text) << entry.id;
        EXPECT_EQ(interp.call({list, "cget", "-selectbackground"}).text(), entry.theme.selection) << entry.id;
    }
}

TEST(ApplyMenuColors, EmptyMenuGetsItsOwnColours) {
    tk::Interpreter interp;
    // There are no entries at all here and just one without a sub-menu in ".torn": a menu's own
    // colours must not depend on finding a cascade in it.
    interp.call({"menu", ".empty", "-tearoff", 0});
    interp.call({"menu", ".torn"});  // only its tear-off entry
    const Theme& theme = get_theme("coastal_light");
    _apply_menu_colors(tk::Widget(interp, ".empty"), theme);
    _apply_menu_colors(tk::Widget(interp, ".torn"), theme);
    expect_menu_colors(interp, ".empty", "coastal_light");
    expect_menu_colors(interp, ".torn", "coastal_light");
}

TEST(ApplyMenuColors, ABrokenSubMenuDoesNotStopTheOthers) {
    tk::Interpreter interp;
    interp.call({"menu", ".bar", "-tearoff", 0});
    interp.call({"menu", ".bar.good", "-tearoff", 0});
    // The dead cascade stands before the good one, so giving up at the first error would leave
    // ".bar.good" in its old colours.
    interp.call({".bar", "add", "cascade", "-label", "Gone", "-menu", ".bar.gone"});  // never created
    interp.call({".bar", "add", "cascade", "-label", "Good", "-menu", ".bar.good"});
    const Theme& theme = get_theme("color_wave");
    _apply_menu_colors(tk::Widget(interp, ".bar"), theme);
    expect_menu_colors(interp, ".bar", "color_wave");
    expect_menu_colors(interp, ".bar.good", "color_wave");
}

TEST(ApplyMenuColors, EntriesWithoutSubMenuBeforeACascadeArePassedOver) {
    tk::Interpreter interp;
    // Each menu with its entries; a cascade's word is the path of its sub-menu
    // ("" for a cascade that names none, ".bar.gone" for one never created).
    // Every cascade that leads somewhere comes after entries without a sub-menu.
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> menus = {
        {".bar",
         {{"command", ""},
          {"separator", ""},
          {"radiobutton", ""},
          {"checkbutton", ""},
          {"cascade", ""},
          {"cascade", ".bar.gone"},
          {"cascade", ".bar.sub"}}},
        {".bar.sub", {{"command", ""}, {"radiobutton", ""}, {"cascade", ".bar.sub.deep"}}},
        {".bar.sub.deep", {{"separator", ""}, {"checkbutton", ""}}},
    };
    // The menus are listed parent first, since Tk can create ".bar.sub.deep" only once ".bar.sub"
    // exists. A cascade, in contrast, may name its sub-menu before that is made.
    for (const auto& [path, entries] : menus) {
        interp.call({"menu", path, "-tearoff", path == ".bar" ? 1 : 0});  // ".bar" starts with its tear-off entry
        for (const auto& [type, submenu] : entries) {
            // Entry types take different options: -menu belongs to cascades, and Tk rejects -label
            // on a separator.
            if (type == "cascade")
                interp.call({path, "add", type, "-label", "Cascade", "-menu", submenu});
            else if (type == "separator")
                interp.call({path, "add", type});
            else
                interp.call({path, "add", type, "-label", type});
        }
    }
    // Confirms that the tear-off entry takes index 0, so a walk over ".bar" meets an entry without
    // a sub-menu first and the added entries start at 1.
    ASSERT_EQ(interp.call({".bar", "type", 0}).text(), "tearoff");
    // From the second theme on, the colours of the one before have to be replaced too. Just ".bar"
    // is passed in, so ".bar.sub.deep" gets its colours only if the walk goes down through
    // ".bar.sub".
    for (const ThemeEntry& entry : THEMES) {
        _apply_menu_colors(tk::Widget(interp, ".bar"), entry.theme);
        for (const auto& [path, entries] : menus) expect_menu_colors(interp, path, entry.id);
    }
}

}  // namespace
}  // namespace tallomar
