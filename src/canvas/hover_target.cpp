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

}  // namespace brivanta::canvas
