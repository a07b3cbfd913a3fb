/*
 * Pairs a press on a panel control with its release by comparing snapshots. record_ocr_panel_press
 * stores the panel state with the action, the caller keeps that press, and resolve_ocr_panel_click
 * takes it and compares it with a snapshot made at the release.
 */
#include "capture_view/recognition/ocr_panel_press.hpp"

#include <utility>

#include "capture_view/recognition/ocr_result_layer.hpp"

namespace brivanta::capture_view {

std::optional<OcrPanelTarget> ocr_panel_target(const CaptureView& view, const OcrPanelAction& action) {
    if (!view.recognised.ocr()) return std::nullopt;
    const auto& s = *view.recognised.ocr();
    // The values follow the field order of OcrPanelTarget; swapping two of the neighbouring flags
    // would still compile. The result and layer pointers serve for comparison only and keep
    // nothing alive.
    return OcrPanelTarget{action,
                          s.panel.view(),
                          s.panel.menu_open(),
                          s.panel.filter_popup_open(),
                          s.panel.show_boxes(),
                          s.shown.result.get(),
                          s.shown.layer.get(),
                          s.shown.recognised_area,
                          s.shown.document_revision,
                          s.selection.revision()};
}

bool admit_ocr_panel_click(const CaptureView& view, bool window_active) {
    return window_active && ocr_layer_takes_input(view) && !ocr_layer_dragging(view) && !view.pointer_press.active();
}

std::optional<OcrPanelPress> record_ocr_panel_press(const CaptureView& view, std::string element_id,
                                                    const OcrPanelAction& action, const ui::MouseDownEvent& down,
                                                    bool window_active) {
    if (down.button != ui::MouseButton::left || !admit_ocr_panel_click(view, window_active)) return std::nullopt;
    auto target = ocr_panel_target(view, action);
    if (!target) return std::nullopt;
    return OcrPanelPress{std::move(element_id), std::move(*target), down.click_count, down.modifiers};
}

std::optional<OcrPanelAction> resolve_ocr_panel_click(const CaptureView& view, std::optional<OcrPanelPress>& press,
                                                      std::string_view element_id, const OcrPanelAction& action,
                                                      const ui::MouseUpEvent& up, bool window_active) {
    // The press is taken before any check, so a release that fails one uses it up too and a later
    // release cannot complete it.
    const auto taken = std::exchange(press, std::nullopt);
    if (!taken || up.button != ui::MouseButton::left || taken->element_id != element_id) return std::nullopt;
    // A press with Shift held and a release without it gives no action.
    if (taken->click_count != up.click_count || taken->modifiers != up.modifiers) return std::nullopt;
    // The action is part of the target: if the control now stands for lines {4, 5} instead of {3,
    // 4}, the click is dropped.
    if (!admit_ocr_panel_click(view, window_active) || ocr_panel_target(view, action) != taken->target) {
        return std::nullopt;
    }
    return taken->target.action;
}

}  // namespace brivanta::capture_view
