#pragma once

#include <cstdint>
#include <optional>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"
#include "selection_finish/style.hpp"

// Where an image sits inside its selection finish frame when the framed result is fitted into a
// window or shown in a pin at a zoom.
namespace brivanta::render {

using selection_finish::SelectionFinishStyle;

// The content image's origin and scale inside an area that shows the framed output whole and
// centred. Without a style (or with one whose output cannot be made) the content alone is fitted.
core::ContainFit finish_frame_fit_transform(std::uint32_t content_width, std::uint32_t content_height,
                                            std::uint32_t area_width, std::uint32_t area_height,
                                            const std::optional<SelectionFinishStyle>& style);

// A pin region framed at a zoom.
struct PinFinishLayout {
    image::PixelRect region;
    image::PixelRect source;
    // The frame's top-left corner relative to the zoomed content: (−left × scale x, −top × scale y).
    float frame_x = 0;
    float frame_y = 0;
    std::uint32_t output_width = 0;
    std::uint32_t output_height = 0;
    float scale_x = 1;
    float scale_y = 1;
    double corner_radius = 0;
    std::uint32_t content_width = 0;
    std::uint32_t content_height = 0;
    double margin_left = 0;
    double margin_top = 0;
    double scale_x_wide = 1;
    double scale_y_wide = 1;
    SelectionFinishStyle style;
};

core::Result<PinFinishLayout> pin_finish_layout(const image::PixelRect& region, SelectionFinishStyle& style,
                                                float zoom);

}  // namespace brivanta::render
