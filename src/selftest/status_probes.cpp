/*
 * Takes a snapshot of a pin window's record, save and output state within one root update, then
 * judges that snapshot without touching the window again. The two pin tests share one prefix match
 * and differ in which running job makes them answer false first. The settings test reads a draft
 * instead of a window.
 */
#include "selftest/status_probes.hpp"

#include <string_view>

#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_view.hpp"

namespace brivanta::selftest {

namespace {

bool shows_save_failure(const PinSaveStatus& pin) {
    return std::string_view(pin.status.zh).starts_with("工作区保存失败：");
}

}  // namespace

std::optional<PinSaveStatus> read_pin_save_status(ui::App& app, ui::WindowHandle window) {
    auto read = app.update_root<pin_window::PinView>(window, [](pin_window::PinView& view, ui::Window&) {
        return PinSaveStatus{view.link().record() != nullptr, pin_window::pin_workspace_save_in_flight(view),
                             view.jobs().output(), view.status().text()};
    });
    if (!read) return std::nullopt;
    return std::move(*read);
}

bool workspace_save_failed_shown(const PinSaveStatus& pin) {
    // An unbound pin skips this wait, so its status is tested even with the in-flight flag set.
    if (pin.workspace_bound && pin.workspace_save_in_flight) return false;
    return shows_save_failure(pin);
}

bool workspace_save_failed_shown_after_output(const PinSaveStatus& pin) {
    if (pin.output_in_progress) return false;
    return shows_save_failure(pin);
}

bool pointer_anchor_status_not_saved(const settings::SettingsDraft& draft) {
    if (draft.working.pin_zoom_anchor != settings::PinZoomAnchor::pointer || !draft.status) return false;
    const std::string_view status = draft.status->zh;
    return !status.empty() && !status.starts_with("已保存");
}

}  // namespace brivanta::selftest
