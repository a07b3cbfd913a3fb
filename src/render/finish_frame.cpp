/*
 * Computes where content lies once a selection finish has put margins around it. Both functions
 * plan the framed output at its natural size first and then derive scale and offsets from that
 * plan. The fit function falls back to the bare content when planning fails, whereas the pin
 * function reports unusable input as an error.
 */
#include "render/finish_frame.hpp"

#include "render/zoomed_projection.hpp"
#include "selection_finish/rendering.hpp"

namespace brivanta::render {

core::ContainFit finish_frame_fit_transform(std::uint32_t content_width, std::uint32_t content_height,
                                            std::uint32_t area_width, std::uint32_t area_height,
                                            const std::optional<SelectionFinishStyle>& style) {
    if (!style) return core::fit_contain_centered(content_width, content_height, area_width, area_height);
    std::uint32_t width = content_width;
    std::uint32_t height = content_height;
    selection_finish::Margins margins;
    // The caller's style is const, so planning works on a copy.
    SelectionFinishStyle copy = *style;
    // The projection at zoom 1 serves purely as a test that an output of this size can be made;
    // its value is not used.
    if (auto plan = selection_finish::plan_selection_finish_output(copy, content_width, content_height);
        plan && zoomed_output_projection({0, 0, plan->output_width, plan->output_height}, 1)) {
        width = plan->output_width;
        height = plan->output_height;
        margins = plan->margins;
    }
    auto fit = core::fit_contain_centered(width, height, area_width, area_height);
    // The fit places the whole frame, so the content starts one scaled margin further in. Content
    // of 400 × 200 with margins of 50 makes 500 × 300; in an area of 250 × 150 the scale is 0.5
    // and the content starts at (25, 25).
    fit.offset_x += static_cast<float>(margins.left) * fit.scale;
    fit.offset_y += static_cast<float>(margins.top) * fit.scale;
    return fit;
}

core::Result<PinFinishLayout> pin_finish_layout(const image::PixelRect& region, SelectionFinishStyle& style,
                                                float zoom) {
    // The sums are widened to 64 bits so that they cannot wrap. A far edge of exactly 0xFFFFFFFF
    // is still accepted.
    const bool overflows = std::uint64_t{region.x} + region.width > 0xFFFFFFFFu ||
                           std::uint64_t{region.y} + region.height > 0xFFFFFFFFu;
    if (region.width == 0 || region.height == 0 || overflows) {
        return core::Error::untranslated(core::ErrorKind::bad_input, "贴图外观输出范围无效");
    }
    // Clamps the caller's style in place, before planning, so the plan, the caller and
    // layout.style agree on the values.
    selection_finish::clamp_selection_finish_style(style);
    BRIVANTA_TRY(const auto plan, selection_finish::plan_selection_finish_output(style, region.width, region.height));
    BRIVANTA_TRY(const auto projection,
                 zoomed_output_projection({0, 0, plan.output_width, plan.output_height}, zoom));
    // The scales come from the whole-pixel output size, not from zoom, and may differ slightly
    // between the axes: 101 planned pixels shown on 51 give about 0.505.
    const double scale_x = static_cast<double>(projection.output_width) / plan.output_width;
    const double scale_y = static_cast<double>(projection.output_height) / plan.output_height;
    PinFinishLayout layout;
    layout.region = region;
    layout.source = region;
    layout.frame_x = static_cast<float>(-static_cast<double>(plan.margins.left) * scale_x);
    layout.frame_y = static_cast<float>(-static_cast<double>(plan.margins.top) * scale_y);
    layout.output_width = projection.output_width;
    layout.output_height = projection.output_height;
    layout.scale_x = static_cast<float>(scale_x);
    layout.scale_y = static_cast<float>(scale_y);
    // The radius stays in unzoomed plan pixels, unlike the margins below, which are already
    // scaled.
    layout.corner_radius = plan.shape.radius;
    layout.content_width = region.width;
    layout.content_height = region.height;
    layout.margin_left = plan.margins.left * scale_x;
    layout.margin_top = plan.margins.top * scale_y;
    // The same scales without the rounding to float.
    layout.scale_x_wide = scale_x;
    layout.scale_y_wide = scale_y;
    layout.style = style;
    return layout;
}

}  // namespace brivanta::render
