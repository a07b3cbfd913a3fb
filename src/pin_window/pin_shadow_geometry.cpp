#include "pin_window/pin_shadow_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace brivanta::pin_window {
namespace {

using core::Error;

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

bool fits_i32(double value) { return value >= static_cast<double>(kInt32Min) && value <= static_cast<double>(kInt32Max); }

Error bad_outline() { return Error::internal("贴图阴影轮廓无效"); }

struct Box {
    std::int64_t left, top, right, bottom;
};

} // namespace

std::string_view shadow_edge_name(ShadowEdge edge) {
    switch (edge) {
    case ShadowEdge::top: return "top";
    case ShadowEdge::bottom: return "bottom";
    case ShadowEdge::left: return "left";
    case ShadowEdge::right: return "right";
    }
    return "top";
}

std::int32_t pin_shadow_extent(std::uint32_t dpi) {
    return static_cast<std::int32_t>((std::uint64_t{dpi} * 10 + 95) / 96);
}

core::Result<ShadowContent> shadow_content(const PhysicalRect& window_rect, const std::optional<ShadowOutline>& outline) {
    if (!outline) return ShadowContent{window_rect, 0, std::nullopt};
    const ShadowOutline& o = *outline;
    const bool finite = std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.width) && std::isfinite(o.height) &&
                        std::isfinite(o.radius);
    if (!finite || o.width < 1 || o.height < 1) return ShadowContent{window_rect, 0, std::nullopt};
    const double left = window_rect.x + o.x;
    const double top = window_rect.y + o.y;
    const double right = left + o.width;
    const double bottom = top + o.height;
    const double radius = std::min(std::max(o.radius, 0.0), std::min(o.width, o.height) / 2);
    const bool whole = left == std::floor(left) && top == std::floor(top) && right == std::floor(right) &&
                       bottom == std::floor(bottom);
    if (radius == 0 && whole) {
        if (!fits_i32(left) || !fits_i32(top) || !fits_i32(o.width) || !fits_i32(o.height)) return bad_outline();
        return ShadowContent{{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                              static_cast<std::int32_t>(o.width), static_cast<std::int32_t>(o.height)},
                             0,
                             std::nullopt};
    }
    const double l = std::floor(left), t = std::floor(top), r = std::ceil(right), b = std::ceil(bottom);
    const double width = r - l, height = b - t;
    if (width < 1 || height < 1 || width > static_cast<double>(kInt32Max) || height > static_cast<double>(kInt32Max) ||
        !fits_i32(l) || !fits_i32(t)) {
        return bad_outline();
    }
    const auto half_side = static_cast<std::int64_t>(std::min(width, height)) / 2;
    const auto corner = std::min<std::int64_t>(half_side, static_cast<std::int64_t>(std::ceil(radius)) + 1);
    return ShadowContent{{static_cast<std::int32_t>(l), static_cast<std::int32_t>(t), static_cast<std::int32_t>(width),
                          static_cast<std::int32_t>(height)},
                         static_cast<std::int32_t>(corner),
                         ShadowRoundedShape{left + o.width / 2, top + o.height / 2, o.width / 2, o.height / 2, radius}};
}

core::Result<ShadowEdgePlan> plan_shadow_edges(bool enabled, const ShadowContent& content, std::int32_t extent,
                                               const PhysicalRect& desktop) {
    ShadowEdgePlan plan;
    if (!enabled) return plan;
    const std::int64_t l = content.rect.x, t = content.rect.y;
    const std::int64_t r = l + content.rect.width, b = t + content.rect.height;
    const std::int64_t e = extent, c = content.corner;
    const std::array<Box, 4> boxes = {Box{l - e, t - e, r + e, t + c}, Box{l - e, b - c, r + e, b + e},
                                      Box{l - e, t + c, l + c, b - c}, Box{r - c, t + c, r + e, b - c}};
    const Box limit{desktop.x, desktop.y, std::int64_t{desktop.x} + desktop.width, std::int64_t{desktop.y} + desktop.height};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box clipped{std::max(boxes[i].left, limit.left), std::max(boxes[i].top, limit.top),
                          std::min(boxes[i].right, limit.right), std::min(boxes[i].bottom, limit.bottom)};
        if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) continue;
        const std::int64_t width = clipped.right - clipped.left, height = clipped.bottom - clipped.top;
        if (clipped.left < kInt32Min || clipped.left > kInt32Max || clipped.top < kInt32Min || clipped.top > kInt32Max) {
            return Error::internal("贴图阴影边矩形位置超出 32 位整数");
        }
        if (width > kInt32Max || height > kInt32Max) return Error::internal("贴图阴影边矩形不可表示");
        const auto bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
        plan.bytes += bytes;
        if (plan.bytes > kPinShadowByteBudget) return Error::budget({"贴图阴影外缘超出预算", "The pin shadow exceeds its pixel budget"});
        plan.edges[i] = PhysicalRect{static_cast<std::int32_t>(clipped.left), static_cast<std::int32_t>(clipped.top),
                                     static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    }
    return plan;
}

std::uint32_t shadow_glow_colour(bool locked, bool active, std::uint32_t theme_colour) {
    if (locked) return kPinShadowLockedColour;
    if (active) return kPinShadowActiveColour;
    return theme_colour & 0xFFFFFF;
}

std::uint8_t shadow_alpha_at(double px, double py, const ShadowContent& content, std::int32_t extent,
                             std::uint8_t owner_alpha) {
    double distance = 0;
    double coverage = 1;
    if (const auto& shape = content.shape) {
        const double qx = std::abs(px - shape->centre_x) - shape->half_width + shape->radius;
        const double qy = std::abs(py - shape->centre_y) - shape->half_height + shape->radius;
        const double s = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - shape->radius;
        coverage = std::clamp(s + 0.5, 0.0, 1.0);
        distance = std::max(s, 0.0);
    } else {
        const double left = content.rect.x, top = content.rect.y;
        const double right = left + content.rect.width, bottom = top + content.rect.height;
        if (px >= left && px < right && py >= top && py < bottom) return 0;
        const double dx = std::max({left - px, 0.0, px - right});
        const double dy = std::max({top - py, 0.0, py - bottom});
        distance = std::hypot(dx, dy);
    }
    const double u = std::clamp(distance / std::max(extent, 1), 0.0, 1.0);
    const double falloff = (1 - u) * (1 - u) * (1 - u) * (1 + 2 * u);
    const double alpha = std::round(owner_alpha * static_cast<double>(kPinShadowPeakAlpha) * falloff / 255.0 * coverage);
    return static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 255.0));
}

std::vector<std::uint8_t> render_shadow_edge(const PhysicalRect& edge, const ShadowContent& content,
                                             std::int32_t extent, std::uint8_t owner_alpha, std::uint32_t colour) {
    const auto width = static_cast<std::size_t>(std::max(edge.width, 0));
    const auto height = static_cast<std::size_t>(std::max(edge.height, 0));
    std::vector<std::uint8_t> pixels(width * height * 4);
    const std::uint32_t red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
    auto fill_row = [&](std::size_t row) {
        std::uint8_t* out = pixels.data() + row * width * 4;
        const double py = edge.y + static_cast<double>(row) + 0.5;
        for (std::size_t column = 0; column < width; ++column) {
            const std::uint32_t a = shadow_alpha_at(edge.x + static_cast<double>(column) + 0.5, py, content, extent, owner_alpha);
            out[column * 4 + 0] = static_cast<std::uint8_t>((blue * a + 127) / 255);
            out[column * 4 + 1] = static_cast<std::uint8_t>((green * a + 127) / 255);
            out[column * 4 + 2] = static_cast<std::uint8_t>((red * a + 127) / 255);
            out[column * 4 + 3] = static_cast<std::uint8_t>(a);
        }
    };
    // Beside a square content, within its vertical span, every row is the same: one is computed.
    const std::int64_t content_left = content.rect.x, content_right = content_left + content.rect.width;
    const std::int64_t content_top = content.rect.y, content_bottom = content_top + content.rect.height;
    const bool uniform_rows = !content.shape && height > 0 && edge.y >= content_top &&
                              std::int64_t{edge.y} + edge.height <= content_bottom &&
                              (std::int64_t{edge.x} + edge.width <= content_left || edge.x >= content_right);
    if (uniform_rows) {
        fill_row(0);
        for (std::size_t row = 1; row < height; ++row) {
            std::memcpy(pixels.data() + row * width * 4, pixels.data(), width * 4);
        }
        return pixels;
    }
    for (std::size_t row = 0; row < height; ++row) fill_row(row);
    return pixels;
}

ShadowPartKey shadow_part_key(const ShadowContent& content, const PhysicalRect& part, std::uint32_t dpi,
                              std::uint32_t colour, std::uint8_t alpha) {
    ShadowPartKey key;
    const double ox = content.rect.x, oy = content.rect.y;
    if (const auto& s = content.shape) {
        key.shape = std::array<double, 5>{s->centre_x - ox, s->centre_y - oy, s->half_width, s->half_height, s->radius};
    }
    key.content = {0, 0, content.rect.width, content.rect.height};
    key.part = {part.x - content.rect.x, part.y - content.rect.y, part.width, part.height};
    key.dpi = dpi;
    key.colour = colour;
    key.alpha = alpha;
    return key;
}

bool shadow_part_key_equals(const ShadowPartKey& a, const ShadowPartKey& b) {
    if (a.colour != b.colour || a.alpha != b.alpha || a.dpi != b.dpi || !(a.content == b.content) || !(a.part == b.part)) {
        return false;
    }
    if (a.shape.has_value() != b.shape.has_value()) return false;
    return !a.shape || std::memcmp(a.shape->data(), b.shape->data(), sizeof(double) * 5) == 0;
}

} // namespace brivanta::pin_window
