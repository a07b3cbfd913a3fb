#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/pixel_rect.hpp"
#include "long_clip/clip_labels.hpp"
#include "long_clip/long_document.hpp"

namespace brivanta::long_capture {

// The long-image editor's geometry, pure functions of their arguments. Screen values are device
// pixels; image values are pixels of the long image; "along" is its scroll axis.

// One edge of the image that a trim drag moves.
enum class ImageEdge : std::uint8_t { left, top, right, bottom };

// The image origin on one axis: centred when the canvas holds the image and both margins, else
// clamped so that no more than `margin` stays empty before its start or after its end.
float clamp_or_centre_image_origin(float origin, float content_length, float canvas_start, float canvas_length,
                                   float margin);

// Tiles are squares of 512 × 2^level image pixels.
std::uint32_t tile_level_for_zoom(float zoom);
std::optional<image::PixelRect> tile_rect(std::uint32_t level, std::uint32_t column, std::uint32_t row,
                                          std::uint32_t width, std::uint32_t height);
std::pair<std::uint32_t, std::uint32_t> level_image_size(std::uint32_t level, std::uint32_t width,
                                                         std::uint32_t height);
struct TileRange {
    std::uint32_t first_column = 0, column_end = 0, first_row = 0, row_end = 0;
    friend bool operator==(const TileRange&, const TileRange&) = default;
};
TileRange tile_range_for_rect(std::uint32_t level, const image::PixelRect& rect);
// Changes whenever the strips over `rect`, or their placement in it, change; strips elsewhere
// leave it alone.
std::uint64_t tile_content_key(const std::vector<long_clip::LongStrip>& strips, const image::PixelRect& rect);

// The overview rail: the whole cross extent, never enlarged, its content scrolling with the view
// when the scaled image is longer than the rail.
struct RailMapping {
    float indicator_position = 0;
    float indicator_length = 0;
    float rail_scale = 0;
    float content_offset = 0;
    float indicator_rate = 0;
};
RailMapping rail_mapping(std::uint32_t along_length, std::uint32_t cross_length, float rail_along, float rail_cross,
                         float visible_start, float visible_length);
// A movement on the rail in image pixels, and the indicator rate used.
std::pair<float, float> rail_delta_to_image(const RailMapping& mapping, float movement);

// Two pointer positions (image pixels along the axis) as an ordered, non-empty span in 0 … limit.
std::optional<std::pair<std::uint32_t, std::uint32_t>> span_from_positions(float a, float b, std::uint32_t limit);
// The kept rectangle while `edge` is dragged to `amount`; at least one pixel a side.
image::PixelRect crop_rect_from_edge(std::uint32_t width, std::uint32_t height, ImageEdge edge, float amount);

// The editor window's first size (logical pixels) for a document on a display of that size
// (1440 × 900 when none is known) at that scale: the image's cross extent with the rail and the
// margins when it fits, 86 % of the display otherwise, never below 860 × 520.
std::pair<float, float> long_editor_window_size(const long_clip::LongDocument& document,
                                                std::optional<std::pair<float, float>> display, float scale);

using long_clip::format_thousands;

}  // namespace brivanta::long_capture
