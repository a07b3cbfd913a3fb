#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/error.hpp"
#include "settings/settings_record.hpp"
#include "settings/ui_language.hpp"
#include "ui/appearance.hpp"

namespace brivanta::ui {
class App;
class Window;
}  // namespace brivanta::ui

// Light or dark for every window of a GUI process: one theme state that follows the `theme`
// setting and, in System mode, the desktop appearance; every widget takes the palette as an
// argument.
namespace brivanta::theme {

enum class ThemeMode : std::uint8_t { Light = 0, Dark = 1, System = 2 };

std::string_view theme_mode_label(ThemeMode mode);

// The 23 colour words of one theme. RGB words are 0xRRGGBB drawn opaque; the RGBA words
// (swatch_outline, danger_soft, overlay_*) are 0xRRGGBBAA.
struct ThemePalette {
    std::uint32_t surface, text_primary, text_muted, border, hover, selected, accent, on_accent, danger, control,
        control_hover, swatch_ring, swatch_outline, tooltip_background, tooltip_text, tooltip_muted, accent_hover,
        danger_soft, overlay_background, overlay_border, overlay_text, overlay_text_muted, overlay_tint;
};

const ThemePalette& palette_for(bool light);
bool appearance_is_light(ui::Appearance appearance);
// Light for Light, and for System when the appearance is light.
bool resolve_light(ThemeMode mode, ui::Appearance appearance);

// The process's theme state (a global of the UI application).
struct ThemeState {
    struct TitleBar {
        bool light = true;
        ui::Appearance appearance = ui::Appearance::light;
    };
    std::unordered_map<std::uint64_t, TitleBar> title_bars;
    std::uint64_t refresh_count = 0;
    std::shared_ptr<const int> change_token = std::make_shared<const int>(0);
    ThemeMode mode = ThemeMode::System;
    bool light = true;
};

// Sets the mode: false (and nothing touched) when mode and light flag are already in force.
bool apply_theme_mode(ThemeState& state, ThemeMode mode, ui::Appearance appearance);

// What the watcher reads of settings.json.
struct ThemeSettings {
    ThemeMode mode = ThemeMode::System;
    settings::UiLanguage language = settings::UiLanguage::system;
};
using ThemeSettingsReader = std::function<ThemeSettings()>;
ThemeSettings theme_settings_of(const settings::Settings& stored);

// Applies the light or dark flag to a window's frame; the window system's decoration belongs to
// the host (see docs/toolbar.md).
using FrameThemer = std::function<core::Result<void>(ui::Window&, bool light)>;

ThemeMode current_theme_mode(ui::App& app);
bool theme_is_light(ui::App& app);
const ThemePalette& theme_palette(ui::App& app);
void set_theme_mode(ThemeMode mode, ui::App& app);
void refresh_theme_state(ThemeMode mode, ui::App& app);
// Creates the state from the settings once, then starts the watcher that reads them every second.
void ensure_theme_state(ui::App& app, const ThemeSettingsReader& read_settings);
core::Result<void> apply_theme_to_window_frame(ui::Window& window, ui::App& app, const FrameThemer& themer);

}  // namespace brivanta::theme
