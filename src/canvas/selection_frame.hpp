#pragma once

#include <array>
#include <cstdint>

#include "canvas/canvas_units.hpp"
#include "image/pixel_rect.hpp"
#include "ui/element.hpp"

// The blue frame round the selection (and round the hover target): a band three device pixels wide
// just outside the rectangle, snapped outwards to whole device pixels, with eight square handles.
namespace brivanta::canvas {

inline constexpr ui::Rgba kFrameColour = ui::rgb(0x1498FF);
// Black at 119/255: everything outside the chosen area.
inline constexpr ui::Rgba kDimColour = ui::rgba(0x00000077);

struct SelectionFrameOptions {
    bool draw_frame = true;
    bool handles = false;
    float corner_radius = 0;  // image pixels
    bool dim_corners = false;  // dim the corner areas outside the rounded outline (hover frame)
    bool radius_drag = false;
};

// Where the frame goes, in window device pixels.
struct SelectionFrameGeometry {
    double left = 0, top = 0, right = 0, bottom = 0;
    // top-left, top-middle, top-right, right-middle, bottom-right, bottom-middle, bottom-left,
    // left-middle
    std::array<ui::Point, 8> handles{};
    // floor(left), floor(top), ceil(right), ceil(bottom); saturated, NaN as 0.
    std::int64_t snapped_left = 0, snapped_top = 0, snapped_right = 0, snapped_bottom = 0;
};

SelectionFrameGeometry selection_frame_geometry(const image::PixelRect& rect, const ImageTransform& transform);

// A full-size canvas that paints the frame in window coordinates.
ui::Element selection_frame_canvas(const image::PixelRect& rect, float scale_factor, const ImageTransform& transform,
                                   const SelectionFrameOptions& options);

}  // namespace brivanta::canvas
