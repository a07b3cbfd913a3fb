#pragma once

#include <optional>

#include "core/bilingual_text.hpp"
#include "core/geometry.hpp"
#include "long_capture/editor/long_editor_view.hpp"

namespace brivanta::long_capture {

// What the long editor lays over its canvas besides the image: the hint chips, the selected
// band's action bar and the pointer's guide line. Positions are logical pixels from the canvas's
// top-left corner.
struct OverlayChip {
    core::PointF at;
    core::BilingualText text;
};

struct LongEditorOverlay {
    std::optional<OverlayChip> trim_chip;    // while an edge is dragged
    std::optional<OverlayChip> length_chip;  // while a band is dragged
    std::optional<core::PointF> action_bar;  // a selected band at rest: its 268 × 36 bar
    core::BilingualText selected_length;     // the bar's first text
    std::optional<OverlayChip> hint;         // under the idle pointer
    std::optional<float> guide;              // along position of the line across the image
    std::optional<ImageEdge> hovered_edge;
};

inline constexpr float kActionBarWidth = 268;
inline constexpr float kActionBarHeight = 36;

LongEditorOverlay long_editor_overlay(const LongEditor& editor);

}  // namespace brivanta::long_capture
