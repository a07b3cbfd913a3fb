#pragma once

#include <optional>
#include <string>
#include <vector>

#include "capture_view/capture_action.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/box_model.hpp"

// A minimal toolbar under the selection until the capture toolbar takes its place: the two drawing
// tools the capture window offers without the toolbar (rectangle and arrow), undo and redo, and the
// finishing actions. Each button sends its action to the dispatcher, as the toolbar's will.
namespace brivanta::capture_window {

struct StandInButton {
    ui::Bounds bounds;  // logical pixels
    std::string label;
    capture_view::CaptureAction action;
    bool active = false;
};

inline constexpr float kStandInButtonSize = 32;

// The buttons for the view's selection: right-aligned under it, or above it when the screen ends
// below; none without a selection.
std::vector<StandInButton> stand_in_toolbar(const capture_view::CaptureView& view);

// The button under a logical point.
std::optional<capture_view::CaptureAction> stand_in_toolbar_hit(const std::vector<StandInButton>& buttons, ui::Point point);

}  // namespace brivanta::capture_window
