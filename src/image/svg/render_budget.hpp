#pragma once

#include <cstdint>
#include <vector>

#include "core/error.hpp"

typedef struct _cairo cairo_t;

namespace brivanta::image {

// A rectangle in raster pixels; `empty` until something is added.
struct SvgDeviceBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
    void unite(const SvgDeviceBox& other);
};

// The user-space rectangle (x1, y1)-(x2, y2) under cairo's current transform, in raster pixels;
// refused with the budget error when not finite or beyond 1,000,000 pixels in magnitude.
core::Result<SvgDeviceBox> svg_device_box(cairo_t* cr, double x1, double y1, double x2, double y2);

// What drawing a document costs, counted while it is walked once without painting: its drawn
// elements (at most 16,384, references expanded), path segments (at most 262,144) and the
// layers of the groups composited apart. A layer counts its content's raster box grown by 8
// pixels a side length, at most five rasters wide and high, at 9 bytes a pixel with a clip path
// (colour and mask) and 4 without: the most a renderer may hold for it, whatever part of it
// falls outside the raster.
class SvgRenderBudget {
public:
    SvgRenderBudget(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
    core::Result<void> count_node();
    core::Result<void> count_segments(std::uint64_t segments);
    // A layer over `content`: returns the raster box the drawing will push a group for, the
    // content's pixels within the raster.
    core::Result<SvgDeviceBox> add_layer(const SvgDeviceBox& content, bool clip_path);
    std::uint64_t layer_bytes() const { return layer_bytes_; }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint64_t nodes_ = 0;
    std::uint64_t segments_ = 0;
    std::uint64_t layer_bytes_ = 0;
};

} // namespace brivanta::image
