/*
 * Sizes a property popup and places it beside the control that asked for it, converting between
 * logical and physical pixels. The window rectangle is the content plus a margin, laid out by
 * place_panel_in_work_area in physical pixels and then divided back by the scale. Positions are
 * computed in 64 bits and narrowed at the end, and no state is kept between calls.
 */
#include "annotation/editor/parameter_popup.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace brivanta::annotation {

namespace {

constexpr core::SizeF kLargePanel{300, 232};
constexpr float kWindowMargin = 24;
constexpr float kReferenceOffset = 28;
constexpr float kAnchorGap = 6;

bool radius_tool(Tool tool) {
    return tool == Tool::Rectangle || tool == Tool::Mosaic || tool == Tool::HighlighterRect ||
           tool == Tool::Blur || tool == Tool::Spotlight;
}

bool large_panel(PropertyMenu kind, Tool tool) {
    switch (kind) {
    case PropertyMenu::Width:
    case PropertyMenu::Font:
    case PropertyMenu::Opacity:
    case PropertyMenu::Block:
        return true;
    case PropertyMenu::Radius:
        return radius_tool(tool);
    case PropertyMenu::TextOutline:
        return tool == Tool::Text || tool == Tool::Watermark;
    case PropertyMenu::TextBackgroundAlpha:
    case PropertyMenu::TextBackgroundRadius:
        return tool == Tool::Text;
    default:
        return false;
    }
}

// Physical pixels of a logical length: negative and NaN give 0, too large the largest extent.
std::uint32_t physical_extent(double logical, double scale) {
    const double value = std::ceil(logical * scale);
    // The test is negated so that NaN also ends here. The range check below has to come before the
    // cast, because casting a double beyond the target's range is undefined.
    if (!(value > 0)) return 0;
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    return value >= kMax ? std::numeric_limits<std::uint32_t>::max()
                         : static_cast<std::uint32_t>(value);
}

std::int32_t clamp_to_i32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A zero, negative or non-finite scale counts as 1, since lengths are both multiplied and divided
// by it.
float usable_scale(float scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0F; }

} // namespace

core::SizeF parameter_popup_content_size(PropertyMenu kind, Tool tool,
                                         std::optional<core::SizeF> fixed_size) {
    if (large_panel(kind, tool)) return kLargePanel;
    if (fixed_size) return *fixed_size;
    return kind == PropertyMenu::Radius ? core::SizeF{152, 48} : core::SizeF{240, 48};
}

core::DesktopRect place_panel_in_work_area(const PanelAnchor& anchor,
                                           const std::optional<core::DesktopRect>& work_area,
                                           float width, float height, float reference_offset) {
    const core::DesktopRect work = work_area.value_or(kFallbackWorkArea);
    const double scale = usable_scale(anchor.scale);
    // Capping w and h at the work area keeps the upper bound of both clamps below from falling
    // under the lower one, which std::clamp requires. At scale 1.5 a width of 324 becomes 486.
    const std::uint32_t w = std::min(work.width, physical_extent(width, scale));
    const std::uint32_t h = std::min(work.height, physical_extent(height, scale));
    const std::int64_t work_left = work.x, work_top = work.y;
    const std::int64_t work_right = work_left + work.width, work_bottom = work_top + work.height;

    std::int64_t x = anchor.rect.x;
    if (anchor.reference) {
        const double shift = std::round((*anchor.reference - reference_offset) * scale);
        // A non-finite reference causes no shift; the bound keeps the cast to 64 bits in range.
        if (std::isfinite(shift)) x += static_cast<std::int64_t>(std::clamp(shift, -4.0e9, 4.0e9));
    }
    x = std::clamp(x, work_left, work_right - w);

    const std::int64_t gap = static_cast<std::int64_t>(std::ceil(kAnchorGap * scale));
    std::int64_t y = std::int64_t{anchor.rect.y} + anchor.rect.height + gap;
    // At scale 1 with a work area 0 to 720, an anchor at 600 of height 30 and a panel of 256 give
    // 636, which would end at 892, so the panel moves up to 600 - 256 - 6 = 338. When neither side
    // fits, the clamp decides and the panel may cover the anchor.
    if (y + h > work_bottom) y = std::int64_t{anchor.rect.y} - h - gap;
    y = std::clamp(y, work_top, work_bottom - h);
    return {clamp_to_i32(x), clamp_to_i32(y), w, h};
}

core::RectF parameter_popup_window_rect(const PanelAnchor& anchor,
                                        const std::optional<core::DesktopRect>& work_area,
                                        core::SizeF content) {
    const core::DesktopRect placed =
        place_panel_in_work_area(anchor, work_area, content.width + kWindowMargin,
                                 content.height + kWindowMargin, kReferenceOffset);
    const float scale = usable_scale(anchor.scale);
    return {static_cast<float>(placed.x) / scale, static_cast<float>(placed.y) / scale,
            static_cast<float>(placed.width) / scale, static_cast<float>(placed.height) / scale};
}

} // namespace brivanta::annotation
