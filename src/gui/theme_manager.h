// The four colour themes of the desktop viewer and their application to the
// running toolkit: base theme "clam", the named styles with their state maps,
// option-database colours for menus, and the menu bar with all its menus.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "gui/tk/widget.h"

namespace tallomar {

// A theme record: the display name and 16 colour roles, "#RRGGBB" each.
struct Theme {
    std::string_view name;
    std::string_view background;
    std::string_view surface;
    std::string_view surface_alt;
    std::string_view input;
    std::string_view border;
    std::string_view text;
    std::string_view muted;
    std::string_view accent;
    std::string_view accent_hover;
    std::string_view accent_text;
    std::string_view selection;
    std::string_view calendar_header;
    std::string_view calendar_cell;
    std::string_view calendar_grid;
    std::string_view conflict_row;
    std::string_view danger;

    // The 17 keys with their values, in the record's order ("name" first).
    std::array<std::pair<std::string_view, std::string_view>, 17> items() const;
};

struct ThemeEntry {
    std::string_view id;
    Theme theme;
};

inline constexpr std::string_view DEFAULT_THEME = "radio_zelmora";

// In the order of the View > Theme menu.
inline constexpr std::array<ThemeEntry, 4> THEMES{{
    {"midnight_studio",
     {"Midnight Studio", "#151A22", "#202733", "#293342", "#11161D", "#3B4656", "#F2F5F8", "#B7C0CC", "#4EA3FF",
      "#72B7FF", "#FFFFFF", "#315C88", "#252E3A", "#1B222C", "#3A4554", "#5A431C", "#FF6B6B"}},
    {"coastal_light",
     {"Coastal Light", "#E8F0F5", "#F7FAFC", "#D7E5EE", "#FFFFFF", "#9CB6C7", "#173247", "#526D80", "#287FA8",
      "#3697C3", "#FFFFFF", "#B9DDF0", "#C9DFEA", "#F2F7FA", "#ACC4D1", "#FFE1A8", "#B3261E"}},
    {"radio_zelmora",
     {"Radio Zelmora", "#07153D", "#0B2455", "#12346F", "#06122F", "#31558C", "#F7FAFF", "#B9CBE5", "#FF9F43",
      "#FFB466", "#17213A", "#245BA0", "#102D64", "#0A1D48", "#2A4B7D", "#6A451D", "#FF6B5E"}},
    {"color_wave",
     {"Color Wave", "#201A3D", "#30245A", "#46357A", "#17132D", "#6B55A0", "#FFF9FF", "#D8CBE8", "#2FD4C6",
      "#64E5D9", "#102D32", "#7650B7", "#3A286B", "#291F4B", "#604C8B", "#70442B", "#FF7597"}},
}};

// The record of the id; the default theme's for any id that is not in THEMES
// (exact comparison: no other letter case, no display names).
const Theme& get_theme(std::string_view theme_id);

// Applies the theme to the toolkit and to the window `root` with its menu bar;
// returns the record applied.  Toolkit errors while styling reach the caller.
const Theme& apply_theme(const tk::Widget& root, std::string_view theme_id);

// Recolours the drop-down lists that the combo boxes below `root` have made.
void _recolour_combobox_lists(const tk::Widget& root, const Theme& theme);
// Colours a menu and, through its cascade entries, every sub-menu below it.
void _apply_menu_colors(const tk::Widget& menu, const Theme& theme);

// The desktop's one font family, Segoe UI, at `size` points, bold when asked:
// a font value for "-font" ({Segoe UI} 10, {Segoe UI} 10 bold).
tk::Obj ui_font(int size, bool bold = false);

}  // namespace tallomar
