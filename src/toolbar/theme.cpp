/*
 * Holds the application's single theme state and turns a mode plus the desktop appearance into a
 * light or dark palette. ensure_theme_state reads the settings once, creates the state and then
 * starts a one-second timer that repeats the read in the background. Results of those reads,
 * appearance changes and direct requests meet in set_theme_mode, which redraws the windows only
 * when something differs. Window frames are themed separately, with the last applied look
 * remembered per window in title_bars.
 */
#include "toolbar/theme.hpp"

#include <algorithm>

#include "core/environment.hpp"
#include "ui/app.hpp"
#include "ui/executor.hpp"

namespace brivanta::theme {
namespace {

// Both palettes are positional, so their values must stay in the field order of ThemePalette. Word
// 13 and words 18 to 23 carry alpha in the low byte: 0x00000029 here is black at 41/255, about 16
// percent.
constexpr ThemePalette kLight{0xFAFCFE, 0x374351, 0x667482, 0xDCE3E9, 0xEAF0F3, 0xDCEFE7, 0x126D4E, 0xFFFFFF,
                              0xC62828, 0xEEF2F5, 0xE1E8ED, 0x374351, 0x00000029, 0x2B333C, 0xF4F7F9, 0xB3BEC9,
                              0x0E5A40, 0xC628281A, 0xFBFBFBE6, 0x00000014, 0x1C1C1CFF, 0x1C1C1C8F, 0x0000000F};
constexpr ThemePalette kDark{0x1D222A, 0xD9E2E9, 0x8997A6, 0x3D4651, 0x303A45, 0x28473D, 0x40CE9D, 0x10231C,
                             0xFF737F, 0x262C35, 0x323B47, 0xE6EDF3, 0xFFFFFF33, 0x0B0E12, 0xE6EDF3, 0x8F9CAB,
                             0x5BD8AC, 0xFF737F24, 0x262628DC, 0xFFFFFF12, 0xF3F3F3FF, 0xF3F3F394, 0xFFFFFF1A};

// The watcher of settings.json and of the desktop appearance, kept as a global of the application
// so it lives as long as the application does.
struct ThemeWatcher {
    ThemeSettingsReader read;
    ui::Task timer;
    ui::Task read_task;
    ui::Subscription appearance;
};

// The stored language resolved as the program's entry resolves it: "system" follows this
// process's locale and BRIVANTA_LANGUAGE. An empty environment would read as an English locale
// and turn a Chinese desktop's windows English.
bool resolve_stored_language(settings::UiLanguage language) {
    return settings::resolve_ui_language(language, settings::language_environment(core::Environment::from_process()));
}

// Drops the mode of a read that was overtaken. If the read began at count 4 and
// refresh_theme_state has since raised it to 5, the file's mode may be older than the one in
// force, so only the language is applied.
void apply_watched_theme_settings(ui::App& app, std::uint64_t count_at_read, const ThemeSettings& read) {
    if (!app.has_global<ThemeState>()) return;
    if (app.global<ThemeState>().refresh_count == count_at_read) set_theme_mode(read.mode, app);
    if (resolve_stored_language(read.language)) app.refresh_windows();
    auto& state = app.global<ThemeState>();
    const auto open = app.windows();
    const auto is_open = [&](std::uint64_t id) {
        return std::any_of(open.begin(), open.end(), [&](ui::WindowHandle h) { return h.id == id; });
    };
    // Entries of closed windows are dropped here, so title_bars does not grow with each window
    // ever opened.
    std::erase_if(state.title_bars, [&](const auto& entry) { return !is_open(entry.first); });
}

}  // namespace

std::string_view theme_mode_label(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::Light: return settings::pick_ui_text("浅色", "Light");
        case ThemeMode::Dark: return settings::pick_ui_text("深色", "Dark");
        // System shares the final return, which also gives a label to a value outside the enum.
        case ThemeMode::System: break;
    }
    return settings::pick_ui_text("跟随系统", "System");
}

const ThemePalette& palette_for(bool light) { return light ? kLight : kDark; }

// Depends on the numeric values of ui::Appearance: 0 and 1 count as light, anything higher as
// dark, so reordering that enum would change the result.
bool appearance_is_light(ui::Appearance appearance) { return static_cast<std::uint8_t>(appearance) < 2; }

bool resolve_light(ThemeMode mode, ui::Appearance appearance) {
    return mode == ThemeMode::Light || (mode == ThemeMode::System && appearance_is_light(appearance));
}

bool apply_theme_mode(ThemeState& state, ThemeMode mode, ui::Appearance appearance) {
    const bool light = resolve_light(mode, appearance);
    // Both fields are compared because either can change alone. Going from System to Light on a
    // light desktop leaves the flag as it is but still counts as a change.
    if (state.mode == mode && state.light == light) return false;
    state.mode = mode;
    state.light = light;
    // The new object is allocated before the old one is released, so the pointer differs from the
    // previous token although the value is 0 both times.
    state.change_token = std::make_shared<const int>(0);
    return true;
}

ThemeSettings theme_settings_of(const settings::Settings& stored) {
    // The stored number is cast directly, so the values of ThemeMode are part of the settings
    // format.
    return {static_cast<ThemeMode>(stored.theme), stored.language};
}

ThemeMode current_theme_mode(ui::App& app) {
    return app.has_global<ThemeState>() ? app.global<ThemeState>().mode : ThemeMode::System;
}

bool theme_is_light(ui::App& app) {
    return app.has_global<ThemeState>() ? app.global<ThemeState>().light
                                        : appearance_is_light(ui::system_appearance());
}

const ThemePalette& theme_palette(ui::App& app) { return palette_for(theme_is_light(app)); }

// Creates the state on first use and updates it afterwards. It leaves refresh_count alone, so the
// watcher's own updates do not look like a change made during a read.
void set_theme_mode(ThemeMode mode, ui::App& app) {
    const auto appearance = ui::system_appearance();
    if (!app.has_global<ThemeState>()) {
        ThemeState state;
        state.mode = mode;
        state.light = resolve_light(mode, appearance);
        app.set_global(std::move(state));  // redraws every window
        return;
    }
    if (apply_theme_mode(app.global<ThemeState>(), mode, appearance)) app.refresh_windows();
}

void refresh_theme_state(ThemeMode mode, ui::App& app) {
    // The count rises even when the mode turns out to be the same, which makes a read already in
    // flight lose its claim to set the mode.
    if (app.has_global<ThemeState>()) ++app.global<ThemeState>().refresh_count;
    set_theme_mode(mode, app);
}

// The first read runs directly in the caller, and the state exists before the timer starts because
// the timer callback uses it without checking. A later call returns at once, so its reader is
// ignored.
void ensure_theme_state(ui::App& app, const ThemeSettingsReader& read_settings) {
    if (app.has_global<ThemeState>()) return;
    const auto initial = read_settings();
    resolve_stored_language(initial.language);
    refresh_theme_state(initial.mode, app);
    // A second read is not started while one is in flight; the refresh count guards a change the
    // user made meanwhile. Appearance changes reach every window while the mode is System.
    app.set_global(ThemeWatcher{read_settings, {}, {}, {}});
    // The timer and subscription are assigned into the stored global, the same object in which the
    // timer callback looks for read_task.
    auto& watcher = app.global<ThemeWatcher>();
    watcher.timer = ui::timer_repeat(1000, [&app] {
        auto& watching = app.global<ThemeWatcher>();
        if (watching.read_task.is_pending()) return;
        // The count is taken before the read starts, so any refresh from here on is noticed when
        // the result arrives.
        const auto count = app.global<ThemeState>().refresh_count;
        watching.read_task = app.background().spawn<ThemeSettings>(
            [read = watching.read] { return read(); },
            [&app, count](ThemeSettings read) { apply_watched_theme_settings(app, count, read); });
    });
    watcher.appearance =
        ui::observe_appearance([&app](ui::Appearance) { set_theme_mode(current_theme_mode(app), app); });
}

core::Result<void> apply_theme_to_window_frame(ui::Window& window, ui::App& app, const FrameThemer& themer) {
    const bool light = theme_is_light(app);
    const auto key = window.handle().id;
    const auto appearance = ui::system_appearance();
    if (app.has_global<ThemeState>()) {
        const auto& bars = app.global<ThemeState>().title_bars;
        // The appearance is compared as well as the flag, so a frame is themed again after a
        // desktop change even if the window stays light.
        if (const auto at = bars.find(key);
            at != bars.end() && at->second.light == light && at->second.appearance == appearance)
            return {};
    }
    // A failure returns before the entry is written, so the next call tries this frame again.
    if (auto applied = themer(window, light); !applied) return applied;
    if (app.has_global<ThemeState>()) app.global<ThemeState>().title_bars[key] = {light, appearance};
    return {};
}

}  // namespace brivanta::theme
