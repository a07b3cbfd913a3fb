/*
 * Keeps one choice for the whole process in a function-local static. The first read or the first
 * set fills it, whichever comes first, and later reads don't load the settings again.
 */
#include "capture_view/recognition/translation_show_source.hpp"

namespace brivanta::capture_view {

namespace {

// Read from the settings on first use; UI thread only.
std::optional<bool>& remembered() {
    static std::optional<bool> value;
    return value;
}

}  // namespace

bool translation_show_source(const std::optional<settings::SettingsPlaces>& places) {
    auto& value = remembered();
    // Without places the answer is true, and it sticks: a later call that does have places won't
    // load.
    if (!value) value = places ? settings::load_settings(*places).translation_show_source : true;
    return *value;
}

std::optional<core::BilingualText> set_translation_show_source(const std::optional<settings::SettingsPlaces>& places,
                                                               bool shown) {
    remembered() = shown;
    if (!places) return std::nullopt;
    // Loads afresh and changes one field, so the save carries the other settings as just loaded.
    auto stored = settings::load_settings(*places);
    if (stored.translation_show_source == shown) return std::nullopt;
    stored.translation_show_source = shown;
    if (settings::save_settings(*places, stored)) return std::nullopt;
    return core::BilingualText{"“显示原文”未能保存，下次截图会恢复原设置", "Couldn't save “Show source”; it resets next capture"};
}

}  // namespace brivanta::capture_view
