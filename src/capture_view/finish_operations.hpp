#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "capture_view/capture_view.hpp"
#include "selection_finish/style.hpp"

// The capture view's finish operations: what the finish rail and the selection bar's looks change.
// Every change goes through one command, which clamps the style, infers a preset for a plain
// style that gained an effect, remembers the look in its preset's slot and re-renders.
namespace brivanta::capture_view {

using selection_finish::FinishParameterKind;

namespace finish_command {
struct SelectPreset { std::uint8_t preset = 0; };
struct SetValue { FinishParameterKind kind = FinishParameterKind::CornerRadius; float value = 0; };
struct BorderSide { bool inside = false; };
// part 0 shadow, 1 border; 0xAARRGGBB.
struct SetColor { int part = 0; std::uint32_t argb = 0; };
struct Reset {};
}  // namespace finish_command
using FinishCommand = std::variant<finish_command::SelectPreset, finish_command::SetValue, finish_command::BorderSide,
                                   finish_command::SetColor, finish_command::Reset>;

// The largest value an inline control may set: 60, 48, 100 (percent) and 8.
float finish_parameter_maximum(FinishParameterKind kind);

// Finish edits apply only in the plain editing state: no gesture, text edit or watermark input,
// no lasso outline or lasso selection, and no job or close under way.
bool selection_finish_editable(const CaptureView& view);

// True when the style or the preset changed (the scene then needs a new frame).
bool apply_selection_finish_command(CaptureView& view, const FinishCommand& command);

bool select_selection_finish_preset(CaptureView& view, std::uint8_t preset);
// False when edits are refused now, or the value is not finite or lies outside 0 … maximum.
bool set_selection_finish_parameter(CaptureView& view, FinishParameterKind kind, float value);
bool set_selection_finish_border_side(CaptureView& view, bool inside);
bool set_selection_finish_color(CaptureView& view, int part, std::uint32_t argb);
bool reset_selection_finish_preset(CaptureView& view);

// Hovered true previews the preset; false ends the preview only when it is this preset's. True
// when the previewed preset changed.
bool set_selection_finish_hover_preset(CaptureView& view, std::uint8_t preset, bool hovered);

// Any key ends the preview of a hovered look; true when one was shown.
bool end_selection_finish_preview(CaptureView& view);

// Wheel steps (notches, positive towards Raw) over the looks: the fraction waits for the next
// turn, a change of direction drops it. True when a whole step was taken (it also ends a preview).
bool step_selection_finish_preset_by_wheel(CaptureView& view, float steps);

// The look of the hovered preset while it differs from the current one and edits apply.
std::optional<settings::SelectionFinishStyle> finish_preset_preview_look(const CaptureView& view);

}  // namespace brivanta::capture_view
