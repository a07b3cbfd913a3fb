#pragma once

#include <cstdint>

#include "ui/box_model.hpp"

// The bands an image session with a long image divides the window into (top band, footer, left
// margin, optional side panel, the navigator strip with its scrollbar along the scroll axis) and
// the scroll geometry of the navigator and the scrollbar. Logical pixels unless said otherwise.
namespace brivanta::canvas {

// The long image as projected for the view, image pixels.
struct LongClipExtent {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool horizontal = false;  // the scroll axis
};

struct FittedViewInput {
    ui::Size window{};
    float scale_factor = 1;    // device pixels per logical pixel
    float origin_x = 0;        // image transform, device pixels
    float origin_y = 0;
    float zoom = 1;            // device pixels per image pixel
    bool side_panel_open = false;
    LongClipExtent extent{};
};

// One scroll track: the thumb, how far it travels, and the shift of what it shows.
struct ScrollTrack {
    float scale = 0;      // track points per image pixel
    float offset = 0;     // centring offset on a track longer than its content
    float shift = 0;
    float thumb_position = 0;
    float thumb_length = 0;
    float range = 0;      // image pixels that can be scrolled
    float travel = 0;
    float visible = 0;    // image pixels visible along the axis
    friend bool operator==(const ScrollTrack&, const ScrollTrack&) = default;
};

struct FittedViewLayout {
    ui::Bounds top_band;
    ui::Bounds footer;
    ui::Bounds left_margin;
    ui::Bounds side_panel;
    ui::Bounds navigator_band;
    ui::Bounds navigator;
    ui::Bounds scrollbar;
    ui::Bounds image_area;
    ScrollTrack navigator_track;
    ScrollTrack scrollbar_track;
};

FittedViewLayout fitted_view_layout(const FittedViewInput& input);

}  // namespace brivanta::canvas
