#include "image/svg/render_budget.hpp"

#include <algorithm>
#include <cmath>

#include "image/svg/cairo_library.hpp"
#include "image/svg/prescan.hpp"

namespace brivanta::image {

namespace {

constexpr std::uint64_t kMaxNodes = 16'384;
constexpr std::uint64_t kMaxSegments = 262'144;
constexpr double kMaxMagnitude = 1'000'000;
// Past the layer bytes of this sum the resident total refuses anyway; stopping here keeps the
// sum far from overflow.
constexpr std::uint64_t kMaxLayerBytes = kSvgResidentCeiling;

} // namespace

void SvgDeviceBox::unite(const SvgDeviceBox& other) {
    if (other.empty) return;
    if (empty) {
        *this = other;
        return;
    }
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
}

core::Result<SvgDeviceBox> svg_device_box(cairo_t* cr, double x1, double y1, double x2, double y2) {
    SvgDeviceBox box;
    const double xs[] = {x1, x2, x1, x2};
    const double ys[] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i];
        cairo_api().cairo_user_to_device(cr, &x, &y);
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kMaxMagnitude || std::abs(y) > kMaxMagnitude)
            return svg_budget_error();
        box.unite({x, y, x, y, false});
    }
    return box;
}

core::Result<void> SvgRenderBudget::count_node() {
    if (++nodes_ > kMaxNodes) return svg_budget_error();
    return {};
}

core::Result<void> SvgRenderBudget::count_segments(std::uint64_t segments) {
    if (segments > kMaxSegments - segments_) return svg_budget_error();
    segments_ += segments;
    return {};
}

core::Result<SvgDeviceBox> SvgRenderBudget::add_layer(const SvgDeviceBox& content, bool clip_path) {
    // Nothing drawn, nothing composited: the layer is not made.
    if (content.empty) return SvgDeviceBox{0, 0, 0, 0, false};
    // A pixel of margin for anti-aliasing, clamped to the raster the group is pushed on.
    SvgDeviceBox layer{0, 0, 0, 0, false};
    layer.x0 = std::clamp(std::floor(content.x0) - 1, 0.0, static_cast<double>(width_));
    layer.y0 = std::clamp(std::floor(content.y0) - 1, 0.0, static_cast<double>(height_));
    layer.x1 = std::clamp(std::ceil(content.x1) + 1, layer.x0, static_cast<double>(width_));
    layer.y1 = std::clamp(std::ceil(content.y1) + 1, layer.y0, static_cast<double>(height_));
    // Sides of at most 5 × 65,535 pixels: the product of 9 bytes stays far inside 64 bits.
    const double side_x = std::min(5.0 * width_, std::ceil(content.x1 - content.x0) + 8);
    const double side_y = std::min(5.0 * height_, std::ceil(content.y1 - content.y0) + 8);
    const auto bytes = static_cast<std::uint64_t>(side_x) * static_cast<std::uint64_t>(side_y) * (clip_path ? 9 : 4);
    if (bytes > kMaxLayerBytes - layer_bytes_) return svg_budget_error();
    layer_bytes_ += bytes;
    return layer;
}

} // namespace brivanta::image
