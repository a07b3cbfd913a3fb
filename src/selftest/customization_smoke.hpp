#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "capture/prepared_capture.hpp"
#include "core/environment.hpp"
#include "settings/settings_record.hpp"
#include "ui/window.hpp"

// The customisation self-test (`--customization-smoke`, capture mode 7): inside the capture
// window's process it drives the real Settings window — recording PrintScreen as the capture
// hotkey, cancelling a recording with Esc, disabling the hotkey with Backspace, closing and
// reopening the window, restoring the default toolbar and moving the shape group to the end —
// and checks that each result reached settings.json or toolbar.json and the windows' models.
// Input is posted to the windows with the self-test's marker; unmarked pointer moves are dropped
// from every window it drives, so a stray mouse cannot steer it.
namespace brivanta::selftest {

// target/qa/customization/settings-<pid>, relative to the working folder.
std::filesystem::path customization_data_dir(std::int32_t pid);

// The environment the self-test's process runs with: its own data folder and no notices to the
// resident program. Set up before any thread starts, never by changing the process environment.
core::Environment customization_environment(core::Environment environment, std::int32_t pid);

// The notice switch is exactly "1" and the data folder in effect is this process's own.
bool customization_isolated(const core::Environment& environment, const std::optional<std::filesystem::path>& data_dir,
                            std::int32_t pid);

// The registration form of the capture hotkey: the modifier mask (no-repeat 0x4000, Alt 1,
// Ctrl 2, Shift 4, Win 8) and the virtual key; none unless the binding is a plain hotkey.
std::optional<std::pair<std::uint32_t, std::uint32_t>> capture_hotkey_registration(const settings::Settings& settings);

// Starts the scenario in the capture window that just showed: `cell` holds the not-finished
// text until the scenario ends, then nothing (passed) or the failure; the app quits either way,
// at the latest after the 60 s watchdog.
void run_customization_smoke(ui::Window& capture_window, capture::CaptureErrorText& cell,
                             const core::Environment& environment);

}  // namespace brivanta::selftest
