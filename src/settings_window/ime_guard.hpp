#pragma once

#include "core/bilingual_text.hpp"

namespace brivanta::settings_window {

// What an action of the settings window says instead of running while one of its text inputs
// holds an open input-method composition.
core::BilingualText ime_guard_text();

}  // namespace brivanta::settings_window
