#pragma once

#include <optional>

#include "core/bilingual_text.hpp"
#include "settings/immediate_choices.hpp"
#include "ui/app.hpp"

// Probes of the pin and settings scenarios that read what a window's status line says. A status
// is held as its bilingual pair, so the probes test its Chinese half: the answer does not depend
// on the interface language the scenario happens to run in.
namespace brivanta::selftest {

// What a pin window shows and does about its workspace record and output.
struct PinSaveStatus {
    bool workspace_bound = false;           // the pin holds a workspace record
    bool workspace_save_in_flight = false;  // a workspace save of the pin was submitted, not done
    bool output_in_progress = false;        // the pin is generating its output
    core::BilingualText status;
};

// What a pin window's view says about its record and output, read through its window; none when
// the window is gone or shows no pin.
std::optional<PinSaveStatus> read_pin_save_status(ui::App& app, ui::WindowHandle window);

// False while a bound pin's workspace save is still in flight; else whether the status shows the
// pin's workspace-save failure ("工作区保存失败：…").
bool workspace_save_failed_shown(const PinSaveStatus& pin);
// False while the pin generates its output; else the same status test.
bool workspace_save_failed_shown_after_output(const PinSaveStatus& pin);

// True exactly when the draft's wheel-zoom anchor is the pointer and the settings page shows a
// status that is not a saved notice ("已保存…"); false with no status or an empty one.
bool pointer_anchor_status_not_saved(const settings::SettingsDraft& draft);

}  // namespace brivanta::selftest
