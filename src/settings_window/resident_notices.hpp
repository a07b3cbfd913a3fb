#pragma once

#include "core/environment.hpp"
#include "platform/types.hpp"

// What the settings window tells the resident program: that the settings changed (it reloads its
// bindings and quick actions), and that a hotkey recording starts or ends (it gives up its global
// hotkeys meanwhile, so the keys reach the window). A missing resident or a failed post is not an
// error, and nothing is sent when the environment asks for no notices.
namespace brivanta::settings_window {

void notify_resident_settings_changed(const core::Environment& environment);
void notify_resident_hotkey_recording(const core::Environment& environment, platform::NativeWindow window, bool start);

}  // namespace brivanta::settings_window
