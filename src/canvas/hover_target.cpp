#include "canvas/hover_target.hpp"

#include "settings/ui_language.hpp"

namespace brivanta::canvas {

HoverDecision decide_hover_target(const HoverInput& in) {
    const bool plain = !in.view_transform && !in.pin_editing;
    if (in.pending_area && plain && in.editor_idle && !in.ocr_result_shown && !in.has_selection &&
        core::fits_within(*in.pending_area, in.canvas_width, in.canvas_height)) {
        return {HoverTarget{std::string(settings::pick_ui_text("屏幕范围", "Screen area")), *in.pending_area}, true,
                false};
    }
    if (!plain || !in.editor_idle || in.ocr_result_shown || in.has_selection || in.text_edit || in.area_assist)
        return {std::nullopt, true, false};
    HoverDecision decision{std::nullopt, false, true};
    if (in.detected && core::fits_within(in.detected->rect, in.canvas_width, in.canvas_height))
        decision.target = in.detected;
    return decision;
}

std::optional<std::chrono::steady_clock::time_point> control_probe_next_deadline(
    std::optional<std::chrono::steady_clock::time_point> probe, const std::optional<ControlHoverTimes>& hover) {
    using std::chrono::milliseconds;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (probe) deadline = *probe + std::chrono::seconds(1);
    if (hover) {
        const auto first = hover->first + milliseconds(100), second = hover->second + milliseconds(32);
        const auto earlier = second < first ? second : first;
        if (!deadline || earlier < *deadline) deadline = earlier;
    }
    return deadline;
}

QrScanStep qr_auto_scan_step(const image::PixelRect& selection, const std::optional<image::PixelRect>& scanned,
                             bool state_exists) {
    const bool scannable = selection.width > 20 && selection.height > 20 &&
                           std::uint64_t{selection.width} * selection.height <= 9'000'000;
    if (!scannable) return state_exists ? QrScanStep::clear : QrScanStep::keep;
    return scanned == selection ? QrScanStep::keep : QrScanStep::start;
}

bool hover_target_usable(const HoverUsableFacts& f) {
    return !f.busy && !f.text_result && !f.menu_open && !f.has_selection && !f.objects_selected && f.pending_idle &&
           !f.pin_editing && !f.view_transform && f.probing && f.candidates > 0;
}

void on_hover_modifiers(HoverModifierState& state, const ModifierKeys& keys) {
    const bool command = keys.control || keys.alt || keys.platform || keys.function;
    if ((command || keys.shift) && state.deadline) state.deadline_modifier = true;
    if (command) {
        state.hover_state = 4;
        state.hold = false;
    } else if (state.hold) {
        return;
    }
    state.probe_job = false;
}

}  // namespace brivanta::canvas
