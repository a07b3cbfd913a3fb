#pragma once

#include <optional>
#include <vector>

#include "core/bilingual_text.hpp"
#include "settings/quick_action.hpp"
#include "settings/settings_record.hpp"

// Whether the commands' global bindings and the enabled quick actions' hotkeys would fire on the
// same input. Every save of either list checks both together, as the resident registers both.
namespace brivanta::settings_window {

// The text naming the first conflicting pair (earlier entry first), or none.
std::optional<core::BilingualText> find_quick_action_hotkey_conflict(const std::vector<settings::QuickAction>& list,
                                                                     const settings::Settings& settings);

}  // namespace brivanta::settings_window
