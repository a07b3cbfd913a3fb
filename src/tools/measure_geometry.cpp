/*
 * Stateless arithmetic: a screen point inside the fitted rectangle becomes a source pixel, a
 * source pixel becomes the screen position of its centre, and two pixels become a distance and an
 * angle. Ruler ticks use the same pixel-centre formula as the reverse mapping, so they line up
 * with marks drawn on the picture. Points and pixels that fall outside give an empty result
 * instead of being moved to the nearest edge.
 */
#include "tools/measure_geometry.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "settings/ui_language.hpp"

namespace brivanta::tools {

namespace {

constexpr double kTickSpacing = 80;
constexpr std::size_t kMaxStepTicks = 31;

// The last two comparisons reject a size lost to rounding: at x = 1e17 a width of 1 leaves the
// right edge equal to the left.
bool usable(const ScreenRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           r.width > 0 && r.height > 0 && std::isfinite(r.x + r.width) && std::isfinite(r.y + r.height) &&
           r.x + r.width > r.x && r.y + r.height > r.y;
}

// Rounding may lift a point just inside the far edge to count, hence the clamp. Over 200 px and
// 100 pixels, 199.9 gives floor(99.95) = 99. The count must not be zero.
std::uint32_t cell(double along, double length, std::uint32_t count) {
    const double index = std::floor(count * along / length);
    return static_cast<std::uint32_t>(std::clamp(index, 0.0, static_cast<double>(count - 1)));
}

}  // namespace

std::optional<PixelPoint> screen_to_image_pixel(const ScreenRect& rect, std::uint32_t width, std::uint32_t height,
                                                ScreenPoint point) {
    if (!usable(rect) || width == 0 || height == 0 || !std::isfinite(point.x) || !std::isfinite(point.y)) return {};
    if (point.x < rect.x || point.x >= rect.x + rect.width || point.y < rect.y || point.y >= rect.y + rect.height) {
        return {};
    }
    return PixelPoint{cell(point.x - rect.x, rect.width, width), cell(point.y - rect.y, rect.height, height)};
}

std::optional<ScreenPoint> image_pixel_to_screen(const ScreenRect& rect, std::uint32_t width, std::uint32_t height,
                                                 PixelPoint pixel) {
    if (!usable(rect) || width == 0 || height == 0 || pixel.x >= width || pixel.y >= height) return {};
    // Pixel 0 of 4 across 200 px lands 0.5 / 4 * 200 = 25 px from the left edge.
    return ScreenPoint{rect.x + (pixel.x + 0.5) / width * rect.width, rect.y + (pixel.y + 0.5) / height * rect.height};
}

std::optional<PixelSample> sample_bgra_pixel(const image::BgraImage& image, std::uint32_t x, std::uint32_t y) {
    if (x >= image.width || y >= image.height || !image.has_consistent_size()) return {};
    // Bytes run blue, green, red, alpha; the size_t widening keeps the offset from wrapping at 32
    // bits.
    const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
    return PixelSample{x, y, p[2], p[1], p[0], p[3]};
}

MeasureResult measure_distance(std::uint32_t ax, std::uint32_t ay, std::uint32_t bx, std::uint32_t by) {
    MeasureResult result;
    // Converted before subtracting, so a B left of A gives a negative difference, not a wrapped
    // unsigned one.
    result.dx = static_cast<double>(bx) - ax;
    result.dy = static_cast<double>(by) - ay;
    result.distance = std::hypot(result.dx, result.dy);
    if (result.dx == 0 && result.dy == 0) return result;
    result.has_angle = true;
    result.angle = std::fmod(std::atan2(result.dy, result.dx) * 57.29577951308232, 360.0);
    // atan2 returns negative angles for a B above A: from (0, 5) to (0, 0) it gives -90, stored as
    // 270.
    if (result.angle < 0) result.angle += 360;
    return result;
}

std::vector<RulerTick> compute_ruler_ticks(std::uint32_t count, double length) {
    if (count == 0 || !std::isfinite(length) || length <= 0) return {};
    if (count == 1) return {{length / 2, 0}};
    const auto at = [&](std::uint64_t pixel) { return (static_cast<double>(pixel) + 0.5) / count * length; };
    std::uint64_t step = 1;
    for (std::uint64_t decade = 1;; decade *= 10) {
        bool found = false;
        for (const std::uint64_t factor : {1U, 2U, 5U}) {
            step = decade * factor;
            // 1000 pixels over 500 px need a step of at least 160, so 1, 2, 5, 10 and so on stop
            // at 200. A step reaching count also ends the search and leaves just the two end
            // ticks.
            if (step >= count ||
                (static_cast<double>(step) * length / count >= kTickSpacing && (count - 2) / step < kMaxStepTicks)) {
                found = true;
                break;
            }
        }
        if (found) break;
    }
    std::vector<RulerTick> ticks{{at(0), 0}};
    const double last = at(count - 1);
    for (std::uint64_t pixel = step; pixel < count - 1 && ticks.size() < kMaxStepTicks; pixel += step) {
        // The last pixel has its own tick, so an inner one too close to it is dropped.
        if (last - at(pixel) < kTickSpacing) break;
        ticks.push_back({at(pixel), static_cast<std::uint32_t>(pixel)});
    }
    ticks.push_back({last, count - 1});
    return ticks;
}

std::string format_measurement_text(std::uint32_t ax, std::uint32_t ay, std::uint32_t bx, std::uint32_t by) {
    const MeasureResult m = measure_distance(ax, ay, bx, by);
    const std::string angle = m.has_angle ? fmt::format("{:.2f}°", m.angle)
                                          : std::string(settings::pick_ui_text("无方向", "No direction"));
    return fmt::format("A ({}, {}) → B ({}, {}) · Δx {:.0f}, Δy {:.0f}{}{:.3f}{}{}", ax, ay, bx, by, m.dx, m.dy,
                       settings::pick_ui_text(" px · 距离 ", " px · distance "), m.distance,
                       settings::pick_ui_text(" px · 角度 ", " px · angle "), angle);
}

std::string format_pixel_sample(const PixelSample& sample) {
    std::string text = fmt::format("({}, {}) · RGB {} {} {}", sample.x, sample.y, sample.r, sample.g, sample.b);
    if (sample.a != 255) text += fmt::format(" · α {}", sample.a);
    return text;
}

}  // namespace brivanta::tools
