#pragma once

#include <array>
#include <cstdint>

#include "ui/painter.hpp"

// The frame of the capture area on the capture canvas: dark patches outside rounded corners, the
// outline, the emphasised corner arcs and the eight resize handles, in one frame colour.
namespace brivanta::toolbar {

inline constexpr std::uint32_t kSelectionFrameColour = 0x1498FF;

struct SelectionFrame {
    std::array<std::array<double, 2>, 8> handle_centres{};  // physical pixels
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;   // physical pixels
    float scale = 1;                                         // physical pixels per window pixel
    float corner_radius = 0;                                 // window pixels; 0 for square corners
    float view_zoom = 1, view_offset_x = 0, view_offset_y = 0;
    std::uint32_t area_x = 0, area_y = 0, area_width = 0, area_height = 0;  // image pixels
    bool dim_corners = false, outline = false, corner_arcs = false, resize_handles = false;
};

// The rounded corners' effective radius on the canvas: the radius × zoom, at most half the
// shorter side.
float selection_frame_radius(const SelectionFrame& frame);
void paint_selection_frame(const SelectionFrame& frame, ui::Painter& painter);

}  // namespace brivanta::toolbar
