#pragma once

#include <optional>
#include <string>

#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The card the pin's panels over its image are drawn on (find bar, sensitive review, line-retry
// popup): a column on the surface colour with a 1 px border and round corners, placed at
// (left, top) or (left, from the bottom), by default the image's top-left corner. A press on it stops there: it never starts
// a drag or a new text selection on the image below.
namespace brivanta::pin_window {

struct PinCardPlace {
    float left = 8;
    float top = 8;
    // When set, the card hangs this far above the bottom edge instead of sitting at `top`.
    std::optional<float> bottom;
};

ui::Element pin_corner_card(std::string id, const theme::ThemePalette& p, float padding, float gap, PinCardPlace place = {});

}  // namespace brivanta::pin_window
