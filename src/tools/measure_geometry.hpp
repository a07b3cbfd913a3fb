#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/bgra_image.hpp"

// The geometry of the colour and measure tool's canvas: screen points and source pixels mapped
// both ways over the fitted preview, a source pixel read, the distance and angle from A to B, the
// rulers' ticks and the texts that show them.
namespace brivanta::tools {

struct ScreenRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct PixelPoint {
    std::uint32_t x = 0, y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct ScreenPoint {
    double x = 0, y = 0;
};

// Half-open: a point on the right or bottom edge maps to nothing.
std::optional<PixelPoint> screen_to_image_pixel(const ScreenRect& rect, std::uint32_t width, std::uint32_t height,
                                                ScreenPoint point);
// The pixel's centre in the rectangle.
std::optional<ScreenPoint> image_pixel_to_screen(const ScreenRect& rect, std::uint32_t width, std::uint32_t height,
                                                 PixelPoint pixel);

struct PixelSample {
    std::uint32_t x = 0, y = 0;
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};
std::optional<PixelSample> sample_bgra_pixel(const image::BgraImage& image, std::uint32_t x, std::uint32_t y);

struct MeasureResult {
    bool has_angle = false;
    double angle = 0;  // degrees, 0 right, 90 down
    double dx = 0, dy = 0;
    double distance = 0;
};
MeasureResult measure_distance(std::uint32_t ax, std::uint32_t ay, std::uint32_t bx, std::uint32_t by);

struct RulerTick {
    double offset = 0;
    std::uint32_t label = 0;
};
// At most 32 ticks, at least 80 px apart, on 1-2-5 steps; the first and last pixels always.
std::vector<RulerTick> compute_ruler_ticks(std::uint32_t count, double length);

// The measurement as the clipboard takes it, in the interface language.
std::string format_measurement_text(std::uint32_t ax, std::uint32_t ay, std::uint32_t bx, std::uint32_t by);
std::string format_pixel_sample(const PixelSample& sample);

}  // namespace brivanta::tools
