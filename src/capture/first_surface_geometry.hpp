#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"

// How the first surface turns pointer positions and selection rectangles into device pixels. The
// capture window's canvas uses the same rules, so both draw the same pixels for one selection.
namespace brivanta::capture {

// A box of device pixels; right and bottom are exclusive.
struct DeviceBox {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const DeviceBox&, const DeviceBox&) = default;
};

// True when (x1, y1) lies strictly more than 5 × scale device pixels from (x0, y0); a scale that
// is not a finite number above 0 counts as past the threshold.
bool moved_past_drag_threshold(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, float scale);

struct SnappedRect {
    // Handle centres: top-left, top-middle, top-right, middle-left, middle-right, bottom-left,
    // bottom-middle, bottom-right.
    std::array<core::Point<double>, 8> handles;
    DeviceBox box;
};

// A selection scaled and offset into device pixels: its eight handle centres and the pixels it
// covers (near edges floored, far edges ceiled).
SnappedRect snap_scaled_rect(const image::PixelRect& rect, double scale, double offset_x, double offset_y);

// The 12-pixel square around a handle centre that a circular handle can touch.
DeviceBox handle_box(double px, double py);

struct Circle {
    double cx = 0, cy = 0, r = 0;
};
struct HandleRows {
    Circle circle;
    std::int64_t first_row = 0, end_row = 0;  // end exclusive
};
// The disc of a handle shrunk by `inset` (0: the outer ring of radius 6, 2: the white fill of
// radius 4) and the scanlines it may touch.
HandleRows handle_rows(double px, double py, std::int64_t inset);

// The pixels of one scanline whose centres lie within the circle; none when the row misses it.
std::optional<DeviceBox> circle_row_span(const Circle& circle, std::int64_t row);

// A double to a whole number of device pixels: NaN gives 0, out-of-range values saturate.
std::int64_t saturating_i64(double value);

}  // namespace brivanta::capture
