#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/geometry.hpp"

// Where recognition results go beside the selection: the side panels (formula, text recognition)
// and the QR result card. Pure functions of rectangles in window points, run while drawing.
namespace brivanta::canvas {

enum class PanelSide : std::uint8_t { right = 0, left = 1, inside = 2 };

struct PanelPlacement {
    core::RectF rect;
    PanelSide side = PanelSide::right;
    friend bool operator==(const PanelPlacement&, const PanelPlacement&) = default;
};

// A side panel of the preferred size beside `target` (the selection) inside `container` (the
// window's content), 8 points inside it and 12 from the target: to the right when it fits, else
// to the left, else inside the container at its right edge; moved or shortened to keep clear of
// `obstacle` (the toolbar) when one is shown.
PanelPlacement place_result_panel(const core::RectF& container, const core::RectF& target,
                                  const std::optional<core::RectF>& obstacle, float preferred_width,
                                  float preferred_height);

// The formula panel: 480 × 480.
PanelPlacement place_formula_panel(const core::RectF& container, const core::RectF& target,
                                   const std::optional<core::RectF>& obstacle);

// A box of the preferred size next to `target`, inside `container` shrunk by 8 on every side and
// clear of every obstacle: 12 points to the right of the target, else to its left (both aligned
// with its top), else below it, else above it (aligned with its left edge), its free coordinate
// kept inside the shrunk container. None when a coordinate, size or far edge is not finite, the
// container, the target or the preferred size is empty, or no place is clear. Below and above
// count as placed without a side.
std::optional<PanelPlacement> place_result_panel_inset(const core::RectF& container, const core::RectF& target,
                                                       float preferred_width, float preferred_height,
                                                       std::span<const core::RectF> obstacles);

inline constexpr float kQrCardWidth = 280;

// The top-left corner of the QR result card of `height` for a code at (anchor_x, anchor_y): beside
// the anchor (right, else left), else centred over or under it; 8 points inside the container.
core::PointF place_qr_popup(float anchor_x, float anchor_y, float height, float container_width,
                            float container_height);

}  // namespace brivanta::canvas
