#include "toolbar/popup_placement.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::toolbar {
namespace {

constexpr float kGap = 8;

float popup_side(float wanted, float available) {
    return std::isfinite(wanted) ? std::clamp(wanted, 0.0f, available) : available;
}

}  // namespace

core::RectF place_popup_beside_anchor(const core::RectF& anchor, const core::RectF& area, float wanted_width,
                                      float wanted_height) {
    const float width = popup_side(wanted_width, area.width);
    const float height = popup_side(wanted_height, area.height);
    const float right_x = anchor.x + anchor.width + kGap;
    const float left_x = anchor.x - width - kGap;
    float x = 0;
    if (right_x + width <= area.x + area.width) {
        x = right_x;
    } else if (left_x >= area.x) {
        x = left_x;
    } else {
        x = std::min(std::max(area.x, right_x), std::max(area.x, area.x + area.width - width));
    }
    const float centred = anchor.y + anchor.height * 0.5f - height * 0.5f;
    const float y = std::min(std::max(area.y, centred), std::max(area.y, area.y + area.height - height));
    return {x, y, width, height};
}

}  // namespace brivanta::toolbar
