#include "settings_window/settings_controls.hpp"

#include <array>
#include <variant>

#include "settings_window/translation_page_actions.hpp"

namespace brivanta::settings_window {
namespace {

using settings::ChoiceEffects;
using settings::Settings;
using settings::SettingsDraft;
using settings::SettingsPlaces;
using settings::SettingsToggles;

struct SwitchRow {
    std::string_view id;
    bool SettingsToggles::*member;
};
constexpr std::array<SwitchRow, 7> kSwitchRows{{
    {"settings-pin-restore", &SettingsToggles::restore_closed_pins},
    {"settings-magnifier", &SettingsToggles::magnifier},
    {"settings-guides", &SettingsToggles::guides},
    {"settings-auto-adsorb", &SettingsToggles::auto_adsorb},
    {"settings-text-copy-only", &SettingsToggles::text_capture_copy_only},
    {"settings-cursor", &SettingsToggles::include_cursor},
    {"settings-history", &SettingsToggles::history},
}};

// One segment of a segmented control: the value it stores.
using SegmentValue = std::variant<settings::Theme, settings::UiLanguage, settings::OcrProfile, settings::OcrWarmup,
                                  settings::RemoteDisplayMode, settings::PinZoomAnchor, settings::PinTitlePosition>;
struct Segment {
    std::string_view id;
    SegmentValue value;
};
const std::array<Segment, 19> kSegments{{
    {"settings-theme-system", settings::Theme::system},
    {"settings-theme-light", settings::Theme::light},
    {"settings-theme-dark", settings::Theme::dark},
    {"settings-language-system", settings::UiLanguage::system},
    {"settings-language-zh", settings::UiLanguage::chinese},
    {"settings-language-en", settings::UiLanguage::english},
    {"settings-ocr-profile-tiny", settings::OcrProfile::tiny},
    {"settings-ocr-profile-small", settings::OcrProfile::small},
    {"settings-ocr-warmup-off", settings::OcrWarmup::off},
    {"settings-ocr-warmup-standby", settings::OcrWarmup::standby},
    {"settings-ocr-warmup-always", settings::OcrWarmup::always},
    {"settings-remote-display-auto", settings::RemoteDisplayMode::automatic},
    {"settings-remote-display-on", settings::RemoteDisplayMode::on},
    {"settings-remote-display-off", settings::RemoteDisplayMode::off},
    {"settings-pin-anchor-top-left", settings::PinZoomAnchor::top_left},
    {"settings-pin-anchor-pointer", settings::PinZoomAnchor::pointer},
    {"settings-pin-anchor-center", settings::PinZoomAnchor::center},
    {"settings-pin-title-bottom", settings::PinTitlePosition::bottom},
    {"settings-pin-title-top", settings::PinTitlePosition::top},
}};

const Segment* find_segment(std::string_view id) {
    for (const auto& segment : kSegments)
        if (segment.id == id) return &segment;
    return nullptr;
}

const SwitchRow* find_switch(std::string_view id) {
    for (const auto& row : kSwitchRows)
        if (row.id == id) return &row;
    return nullptr;
}

constexpr std::string_view kTargetPrefix = "settings-translation-target-";
constexpr std::string_view kServicePrefix = "settings-translation-translate-option-";
constexpr std::string_view kFormulaPrefix = "settings-translation-formula-option-";

// The stored value a Translation control names: the target code, or the service's profile id.
std::optional<std::string> translation_target_of(std::string_view id) {
    if (!id.starts_with(kTargetPrefix)) return std::nullopt;
    if (id == translation_target_id("auto")) return "auto";
    for (const auto code : kTranslationTargets)
        if (id == translation_target_id(code)) return std::string(code);
    return std::nullopt;
}

std::optional<std::string> service_of(std::string_view id, std::string_view prefix) {
    if (!id.starts_with(prefix)) return std::nullopt;
    const auto rest = id.substr(prefix.size());
    return rest == "off" ? std::string() : std::string(rest);
}

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

bool store_segment(SettingsDraft& draft, const SettingsPlaces& places, const SegmentValue& value,
                   const ChoiceEffects& effects) {
    return std::visit(
        Overloaded{
            [&](settings::Theme theme) { return settings::apply_theme_choice(draft, places, theme, effects); },
            [&](settings::UiLanguage language) {
                return settings::apply_language_choice(draft, places, language, effects);
            },
            [&](settings::OcrProfile profile) {
                return settings::store_ocr_profile_choice(draft, places, profile, effects);
            },
            [&](settings::OcrWarmup warmup) { return settings::store_ocr_warmup_choice(draft, places, warmup, effects); },
            [&](settings::RemoteDisplayMode mode) {
                return settings::store_remote_display_choice(draft, places, mode, effects);
            },
            [&](settings::PinZoomAnchor anchor) {
                return settings::store_pin_zoom_anchor_choice(draft, places, anchor, effects);
            },
            [&](settings::PinTitlePosition position) {
                return settings::store_pin_title_position_choice(draft, places, position, effects);
            },
        },
        value);
}

bool segment_selected(const Settings& working, const SegmentValue& value) {
    return std::visit(Overloaded{
                          [&](settings::Theme theme) { return working.theme == theme; },
                          [&](settings::UiLanguage language) { return working.language == language; },
                          [&](settings::OcrProfile profile) { return working.ocr_profile == profile; },
                          [&](settings::OcrWarmup warmup) { return working.ocr_warmup == warmup; },
                          [&](settings::RemoteDisplayMode mode) { return working.remote_display == mode; },
                          [&](settings::PinZoomAnchor anchor) { return working.pin_zoom_anchor == anchor; },
                          [&](settings::PinTitlePosition position) { return working.pin_title_position == position; },
                      },
                      value);
}

}  // namespace

std::string translation_target_id(std::string_view code) {
    std::string id(kTargetPrefix);
    for (const char c : code) id += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return id;
}

std::string translate_service_id(std::string_view profile) {
    return std::string(kServicePrefix) + (profile.empty() ? "off" : std::string(profile));
}

std::string formula_service_id(std::string_view profile) {
    return std::string(kFormulaPrefix) + (profile.empty() ? "off" : std::string(profile));
}

std::optional<bool> run_settings_control(SettingsDraft& draft, const SettingsPlaces& places, std::string_view id,
                                         const ChoiceEffects& effects) {
    if (const auto target = translation_target_of(id)) return save_translation_target(draft, places, *target, effects);
    if (const auto profile = service_of(id, kServicePrefix))
        return choose_feature_service(draft, places, translate::ServiceKind::translate, *profile, effects);
    if (const auto profile = service_of(id, kFormulaPrefix))
        return choose_feature_service(draft, places, translate::ServiceKind::formula, *profile, effects);
    if (const auto* segment = find_segment(id)) return store_segment(draft, places, segment->value, effects);
    if (const auto* row = find_switch(id)) return settings::toggle_stored_switch(draft, places, row->member, effects);
    return std::nullopt;
}

std::optional<bool> settings_control_selected(const Settings& working, std::string_view id) {
    if (const auto target = translation_target_of(id)) return working.translate_target == *target;
    if (const auto profile = service_of(id, kServicePrefix)) return working.translate_profile == *profile;
    if (const auto profile = service_of(id, kFormulaPrefix)) return working.formula_profile == *profile;
    if (const auto* segment = find_segment(id)) return segment_selected(working, segment->value);
    if (const auto* row = find_switch(id)) return working.*(row->member);
    return std::nullopt;
}

}  // namespace brivanta::settings_window
