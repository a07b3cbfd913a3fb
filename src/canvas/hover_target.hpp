#pragma once

#include <optional>

#include "canvas/capture_canvas.hpp"

// What a click would select before an area is chosen, decided once per frame from the view's
// state: the screen the view proposes, else what control detection finds under the pointer.
namespace brivanta::canvas {

struct HoverInput {
    std::optional<image::PixelRect> pending_area{};  // the screen rectangle the view proposes
    bool view_transform = false;
    bool pin_editing = false;
    bool editor_idle = true;
    bool ocr_result_shown = false;
    bool has_selection = false;
    bool text_edit = false;
    bool area_assist = false;
    // The target control detection reports at the pointer (window, window control or UI control).
    std::optional<HoverTarget> detected{};
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
};

struct HoverDecision {
    std::optional<HoverTarget> target;
    bool reset_control_hover = false;  // the view resets control detection's hover state
    bool ask_detection = false;        // control detection is asked for the target at the pointer
};

HoverDecision decide_hover_target(const HoverInput& input);

}  // namespace brivanta::canvas
