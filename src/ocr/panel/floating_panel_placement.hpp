#pragma once

#include <optional>
#include <span>

// Where a floating result panel goes next to the recognised area: beside or across from it,
// 8 px away from the area and from every obstacle, as close as it can to the preferred place.
namespace brivanta::ocr {

struct PanelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct PanelPosition {
    float x = 0, y = 0;
    friend bool operator==(const PanelPosition&, const PanelPosition&) = default;
};

// Nothing when a rectangle is not finite or not of positive size, the anchor lies outside the
// bounds, the panel does not fit the bounds, or no free place exists.
std::optional<PanelPosition> place_floating_panel(const PanelRect& bounds, const PanelRect& anchor, float width,
                                                  float height, float preferred_x, bool prefer_below,
                                                  std::span<const PanelRect> obstacles);

}  // namespace brivanta::ocr
