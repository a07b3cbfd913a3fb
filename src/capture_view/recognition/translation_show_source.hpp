#pragma once

#include <optional>

#include "core/bilingual_text.hpp"
#include "settings/preferences.hpp"

// Whether the translation view shows each source paragraph above its translation: one choice for
// the process, read once from the settings and written back when the user changes it.
namespace brivanta::capture_view {

bool translation_show_source(const std::optional<settings::SettingsPlaces>& places);

// Takes the choice at once; the message to show when it could not be saved (it still holds for
// this process).
std::optional<core::BilingualText> set_translation_show_source(const std::optional<settings::SettingsPlaces>& places,
                                                               bool shown);

}  // namespace brivanta::capture_view
