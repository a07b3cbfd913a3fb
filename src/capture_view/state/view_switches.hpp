#pragma once

#include <optional>
#include <string>
#include <utility>

#include "settings/preferences.hpp"
#include "settings/settings_record.hpp"

// The view's switches from the settings: the magnifier, the crosshair guides with the Alt tap that
// flips them, snapping to controls, the appearance, the shortcut card's stored switch and the
// hand-over trace, and where settings.json lives for the switches the view stores itself.
namespace brivanta::capture_view {

class ViewSwitches {
public:
    // The switches as the settings have them when the view is built.
    void load(const settings::Settings& settings, std::optional<settings::SettingsPlaces> places) {
        magnifier_ = settings.magnifier;
        guides_enabled_ = settings.guides;
        guides_shown_ = settings.guides;
        snap_to_controls_ = settings.auto_adsorb;
        light_appearance_ = settings.theme != settings::Theme::dark;
        key_hints_setting_ = settings.capture_key_hints;
        settings_places_ = std::move(places);
    }

    // The capture toolbar, hidden by Space over a settled area until Space shows it again.
    bool toolbar_hidden() const { return toolbar_hidden_; }
    void set_toolbar_hidden(bool hidden) { toolbar_hidden_ = hidden; }

    bool magnifier() const { return magnifier_; }
    void set_magnifier(bool on) { magnifier_ = on; }

    // Whether the guides are switched on, and whether the drawing shows them.
    bool guides_enabled() const { return guides_enabled_; }
    bool guides_shown() const { return guides_shown_; }
    void show_guides(bool shown) { guides_shown_ = shown; }
    // Flips the guides and shows them as they now are; an Alt tap under way would flip them back
    // at its release, so it is dropped.
    void flip_guides() {
        guides_enabled_ = !guides_enabled_;
        guides_shown_ = guides_enabled_;
        guides_tap_key_.reset();
    }
    // The Alt tap that flips the guides: Alt as the last keyboard change left it (`hold_alt`
    // stores it and tells whether it was held before), and the key whose press began a tap still
    // pending.
    bool hold_alt(bool held) { return std::exchange(guides_alt_held_, held); }
    const std::optional<std::string>& guides_tap_key() const { return guides_tap_key_; }
    void begin_guides_tap(std::optional<std::string> key) { guides_tap_key_ = std::move(key); }
    void drop_guides_tap() { guides_tap_key_.reset(); }

    bool snap_to_controls() const { return snap_to_controls_; }

    bool light_appearance() const { return light_appearance_; }
    void set_light_appearance(bool light) { light_appearance_ = light; }

    // The shortcut card's stored switch as the view was built; the process-wide switch starts from
    // it (`shortcut_hints_visible`).
    bool key_hints_setting() const { return key_hints_setting_; }
    void set_key_hints_setting(bool shown) { key_hints_setting_ = shown; }

    // BRIVANTA_PIN_HANDOFF_QA is "1": hand-overs to pins write their trace record.
    bool pin_handoff_traced() const { return pin_handoff_qa_; }
    void trace_pin_handoffs(bool traced) { pin_handoff_qa_ = traced; }

    // Where settings.json lives; none: nothing is stored.
    const std::optional<settings::SettingsPlaces>& settings_places() const { return settings_places_; }
    void store_settings_in(std::optional<settings::SettingsPlaces> places) { settings_places_ = std::move(places); }

private:
    bool toolbar_hidden_ = false;
    bool magnifier_ = true;
    bool guides_enabled_ = false;
    bool guides_shown_ = false;
    bool guides_alt_held_ = false;
    std::optional<std::string> guides_tap_key_;
    bool snap_to_controls_ = true;
    bool light_appearance_ = true;
    bool key_hints_setting_ = true;
    std::optional<settings::SettingsPlaces> settings_places_;
    bool pin_handoff_qa_ = false;
};

}  // namespace brivanta::capture_view
