#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/xsettings.hpp"
#include "ui/window.hpp"

namespace brivanta::ui {

// The system's light or dark appearance, numbered as the design stores it.
enum class Appearance : std::uint8_t { light = 0, vibrant_light = 1, dark = 2, vibrant_dark = 3 };

// Dark when the desktop's theme prefers it: GTK's explicit dark preference, or a theme whose name
// says "dark". Light otherwise, and where no settings manager runs (Xvfb).
Appearance appearance_from_settings(const platform::DesktopSettings& settings);

// The current appearance: the override when one is set, else the desktop's. UI thread only.
Appearance system_appearance();
// Tests and self-tests pin the appearance here; nullopt returns to the desktop's.
void set_appearance_override(std::optional<Appearance> appearance);
// Called with the new appearance whenever it changes (override or desktop).
Subscription observe_appearance(std::function<void(Appearance)> observer);
// Reads the desktop's settings again and notifies observers of a change; the app calls this
// periodically, since X11 sends no event for a changed settings property we do not own.
void poll_system_appearance();

} // namespace brivanta::ui
