#pragma once

#include <optional>
#include <string>

#include "capture_view/capture_view.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "ui/input.hpp"

// A click on the recognition panel counts only as the completion of a left press on the same
// control while the panel and the result looked exactly as they do at the release: a result that
// changed under the pointer, a selection that moved or a window that lost the activation between
// press and release make the click do nothing.
namespace brivanta::capture_view {

// What a control's action was armed in.
struct OcrPanelTarget {
    OcrPanelAction action;
    OcrPanelView view = OcrPanelView::Paragraphs;
    bool menu_open = false;
    bool filter_popup_open = false;
    bool show_boxes = false;
    const void* result = nullptr;
    const void* layer = nullptr;
    PixelRect area{};
    std::uint64_t document_revision = 0;
    std::uint64_t selection_revision = 0;
    friend bool operator==(const OcrPanelTarget&, const OcrPanelTarget&) = default;
};

// None without a shown result.
std::optional<OcrPanelTarget> ocr_panel_target(const CaptureView& view, const OcrPanelAction& action);

struct OcrPanelPress {
    std::string element_id;
    OcrPanelTarget target;
    int click_count = 1;
    ui::Modifiers modifiers;
};

// Whether the panel takes a press or a click now: the window is active and the text layer takes
// input with the result it was made for.
bool admit_ocr_panel_click(const CaptureView& view, bool window_active);

// The press to keep for the control, or none (a refused press also drops the one kept before).
std::optional<OcrPanelPress> record_ocr_panel_press(const CaptureView& view, std::string element_id,
                                                    const OcrPanelAction& action, const ui::MouseDownEvent& down,
                                                    bool window_active);

// The action to run for a release on the control: the kept press's, when it was made on the same
// control with the same buttons and keys and the target is still the same. Takes the press.
std::optional<OcrPanelAction> resolve_ocr_panel_click(const CaptureView& view, std::optional<OcrPanelPress>& press,
                                                      std::string_view element_id, const OcrPanelAction& action,
                                                      const ui::MouseUpEvent& up, bool window_active);

}  // namespace brivanta::capture_view
