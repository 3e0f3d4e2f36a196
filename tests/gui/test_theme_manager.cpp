#include "gui/theme_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "gui/gui_menu.h"
#include "gui/tk/style.h"

namespace tallomar {
namespace {

using tk::Obj;

std::string role(const Theme& theme, std::string_view key) {
    for (const auto& [name, value] : theme.items())
        if (name == key) return std::string(value);
    ADD_FAILURE() << "no role " << key;
    return {};
}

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

struct MapRoles {
    const char* style;
    const char* option;
    std::vector<std::pair<std::string, std::string>> states;  // state -> role, in order
};

const MapRoles kMapRoles[] = {
    {"TButton", "-background", {{"active", "accent"}, {"pressed", "accent_hover"}}},
    {"TButton", "-foreground", {{"active", "accent_text"}, {"pressed", "accent_text"}}},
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

const std::pair<const char*, const char*> kMenuRoles[] = {
    {"-background", "surface"},       {"-foreground", "text"},   {"-activebackground", "accent"},
    {"-activeforeground", "accent_text"}, {"-selectcolor", "accent"},
};

void expect_styles(tk::Interpreter& interp, const Theme& theme, std::string_view id) {
    SCOPED_TRACE(std::string("theme ") + std::string(id));
    const tk::Style style(interp);
    EXPECT_EQ(style.theme_in_use(), "clam");
    EXPECT_EQ(interp.call({".", "cget", "-background"}).text(), role(theme, "background"));
    for (const StyleRole& row : kStyleRoles)
        EXPECT_EQ(style.lookup(row.style, row.option).text(), role(theme, row.role)) << row.style << " " << row.option;
    for (const MapRoles& row : kMapRoles) {
        const tk::StateMap states = style.map_of(row.style, row.option);
        ASSERT_EQ(states.size(), row.states.size()) << row.style << " " << row.option;
        for (std::size_t i = 0; i < states.size(); ++i) {
            EXPECT_EQ(states[i].first, row.states[i].first) << row.style << " " << row.option;
            EXPECT_EQ(states[i].second.text(), role(theme, row.states[i].second)) << row.style << " " << row.option;
        }
    }
}

void expect_menu_colors(tk::Interpreter& interp, const std::string& menu, const Theme& theme) {
    for (const auto& [option, key] : kMenuRoles)
        EXPECT_EQ(interp.call({menu, "cget", option}).text(), role(theme, key)) << menu << " " << option;
}

TEST(Themes, RecordsHaveSeventeenKeysOfUpperCaseColours) {
    const std::vector<std::pair<std::string, std::string>> expected_order = {
        {"midnight_studio", "Midnight Studio"},
        {"coastal_light", "Coastal Light"},
        {"radio_zelmora", "Radio Zelmora"},
        {"color_wave", "Color Wave"}};
    ASSERT_EQ(THEMES.size(), expected_order.size());
    const std::regex colour("#[0-9A-F]{6}");
    for (std::size_t i = 0; i < THEMES.size(); ++i) {
        EXPECT_EQ(THEMES[i].id, expected_order[i].first);
        EXPECT_EQ(THEMES[i].theme.name, expected_order[i].second);
        const auto items = THEMES[i].theme.items();
        EXPECT_EQ(items[0].first, "name");
        for (std::size_t k = 1; k < items.size(); ++k)
            EXPECT_TRUE(std::regex_match(std::string(items[k].second), colour)) << items[k].first;
    }
    // Spot checks against the design: one colour of every theme.
    EXPECT_EQ(get_theme("midnight_studio").accent, "#4EA3FF");
    EXPECT_EQ(get_theme("coastal_light").conflict_row, "#FFE1A8");
    EXPECT_EQ(get_theme("radio_zelmora").background, "#07153D");
    EXPECT_EQ(get_theme("color_wave").danger, "#FF7597");
    EXPECT_EQ(DEFAULT_THEME, "radio_zelmora");
}

TEST(Themes, UnknownIdsGiveTheDefaultTheme) {
    for (const char* id : {"", "Coastal Light", "Radio_Zelmora", "COLOR_WAVE", " radio_zelmora", "nope"})
        EXPECT_EQ(&get_theme(id), &get_theme("radio_zelmora")) << id;
    for (const ThemeEntry& entry : THEMES) EXPECT_EQ(&get_theme(entry.id), &entry.theme);
}

TEST(ApplyTheme, EverySwitchLeavesOnlyTheNewThemesColours) {
    tk::Interpreter interp;
    const tk::Widget root(interp, ".");
    for (const ThemeEntry& from : THEMES) {
        for (const ThemeEntry& to : THEMES) {
            if (from.id == to.id) continue;
            apply_theme(root, from.id);
            EXPECT_EQ(&apply_theme(root, to.id), &to.theme);
            expect_styles(interp, to.theme, to.id);
        }
    }
}

TEST(ApplyTheme, FontsPaddingAndRowHeight) {
    tk::Interpreter interp;
    apply_theme(tk::Widget(interp, "."), "coastal_light");
    const tk::Style style(interp);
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
    const Theme& theme = apply_theme(tk::Widget(interp, "."), "midnight_studio");
    const tk::Style style(interp);
    EXPECT_EQ(style.lookup("TButton", "-background", "active").text(), theme.accent);
    EXPECT_EQ(style.lookup("TButton", "-foreground", "active").text(), theme.accent_text);
    EXPECT_EQ(style.lookup("Accent.TButton", "-background", "active").text(), theme.accent_hover);
    EXPECT_EQ(style.lookup("Accent.TButton", "-foreground", "active").text(), theme.accent_text);
    EXPECT_EQ(style.lookup("Accent.TButton", "-padding").text(), "10 6");  // from TButton
}

TEST(ApplyTheme, WithoutMenuBarSetsOnlyTheOptionDatabase) {
    tk::Interpreter interp;
    const Theme& theme = apply_theme(tk::Widget(interp, "."), "color_wave");
    EXPECT_EQ(interp.call({".", "cget", "-menu"}).text(), "");
    // Menus created afterwards start in the theme's colours.
    interp.call({"menu", ".later"});
    expect_menu_colors(interp, ".later", theme);
}

TEST(ApplyTheme, RecoloursTheMenuBarAndAllItsMenus) {
    tk::Interpreter interp;
    const tk::Widget root(interp, ".");
    apply_theme(root, "midnight_studio");
    const tk::StringVar theme_var(interp, "midnight_studio");
    const Menus menus = create_menu(root, [] {}, theme_var, [] {}, THEMES);
    // An extra check entry and a tear-off menu are passed over as well.
    menus.view_menu.call({"add", "checkbutton", "-label", "Check"});
    interp.update();
    for (const ThemeEntry& entry : THEMES) {
        apply_theme(root, entry.id);
        for (const tk::Widget& menu : {menus.menubar, menus.file_menu, menus.view_menu, menus.theme_menu})
            expect_menu_colors(interp, menu.path(), entry.theme);
        // The copies that Tk shows as the window's menu bar follow their originals.
        const std::vector<Obj> clones = interp.call({"info", "commands", ".#*"}).elements();
        EXPECT_FALSE(clones.empty());
        for (const Obj& clone : clones) expect_menu_colors(interp, clone.text(), entry.theme);
    }
}

TEST(ApplyMenuColors, EmptyMenuGetsItsOwnColours) {
    tk::Interpreter interp;
    interp.call({"menu", ".empty", "-tearoff", 0});
    interp.call({"menu", ".torn"});  // only its tear-off entry
    const Theme& theme = get_theme("coastal_light");
    _apply_menu_colors(tk::Widget(interp, ".empty"), theme);
    _apply_menu_colors(tk::Widget(interp, ".torn"), theme);
    expect_menu_colors(interp, ".empty", theme);
    expect_menu_colors(interp, ".torn", theme);
}

TEST(ApplyMenuColors, ABrokenSubMenuDoesNotStopTheOthers) {
    tk::Interpreter interp;
    interp.call({"menu", ".bar", "-tearoff", 0});
    interp.call({"menu", ".bar.good", "-tearoff", 0});
    interp.call({".bar", "add", "cascade", "-label", "Gone", "-menu", ".bar.gone"});  // never created
    interp.call({".bar", "add", "cascade", "-label", "Good", "-menu", ".bar.good"});
    const Theme& theme = get_theme("color_wave");
    _apply_menu_colors(tk::Widget(interp, ".bar"), theme);
    expect_menu_colors(interp, ".bar", theme);
    expect_menu_colors(interp, ".bar.good", theme);
}

}  // namespace
}  // namespace tallomar
