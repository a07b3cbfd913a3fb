#include "toolbar/canvas_painters.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::toolbar {
namespace {

ui::Rgba argb_with_alpha(std::uint32_t argb, std::uint8_t alpha) {
    return {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb),
            alpha};
}

// A closed rounded rectangle sub-path (radii limited to half the shorter side).
void add_rounded_rect(ui::Path& path, double left, double top, double width, double height, double radius) {
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);
    const auto p = [](double x, double y) { return ui::Point{static_cast<float>(x), static_cast<float>(y)}; };
    const double right = left + width, bottom = top + height;
    if (r <= 0) {
        path.move_to(p(left, top)).line_to(p(right, top)).line_to(p(right, bottom)).line_to(p(left, bottom)).close();
        return;
    }
    const double k = r * kCornerArcFactor;
    path.move_to(p(left + r, top))
        .line_to(p(right - r, top))
        .cubic_to(p(right - k, top), p(right, top + k), p(right, top + r))
        .line_to(p(right, bottom - r))
        .cubic_to(p(right, bottom - k), p(right - k, bottom), p(right - r, bottom))
        .line_to(p(left + r, bottom))
        .cubic_to(p(left + k, bottom), p(left, bottom - k), p(left, bottom - r))
        .line_to(p(left, top + r))
        .cubic_to(p(left, top + k), p(left + k, top), p(left + r, top))
        .close();
}

}  // namespace

int soft_shadow_layer_count(float shadow_size, double scale_x) {
    return std::clamp(static_cast<int>(std::ceil(static_cast<double>(shadow_size) * scale_x)), 16, 192);
}

std::vector<std::uint8_t> soft_shadow_layer_alphas(int layers, double base_alpha) {
    std::vector<std::uint8_t> alphas;
    double covered = 0;
    for (int k = layers - 1; k >= 0; --k) {
        const double i = (k + 0.5) / layers;
        const double target = (2 * i + 1) * std::pow(1 - i, 3) * base_alpha;
        const double a = std::round(255 * std::clamp((target - covered) / (1 - covered), 0.0, 1.0));
        alphas.push_back(static_cast<std::uint8_t>(a));
        covered += (1 - covered) * a / 255;
    }
    return alphas;
}

float soft_shadow_inset(const SoftShadow& record) {
    float b = std::isnan(record.border_width) ? 0 : std::clamp(record.border_width, 0.0f, 8.0f);
    if (record.border_on && b < 1) b = 1;
    const bool visible_border = record.border_on && (record.border_colour >> 24) != 0 && b > 0 && !record.border_inside;
    return visible_border ? b : 0;
}

void paint_soft_shadow(const SoftShadow& record, float origin_x, float origin_y, float window_scale,
                       ui::Painter& painter) {
    if (!record.shadow_on || !(record.shadow_size > 0) || !(record.shadow_opacity > 0) || (record.shadow_colour >> 24) == 0)
        return;
    const float inset = soft_shadow_inset(record);
    const int layers = soft_shadow_layer_count(record.shadow_size, record.scale_x);
    const double base = static_cast<double>(record.shadow_colour >> 24) / 255 * record.shadow_opacity;
    const auto alphas = soft_shadow_layer_alphas(layers, base);
    const double w = record.width * record.scale_x, h = record.height * record.scale_y;
    const double s = window_scale > 0 ? window_scale : 1;
    for (int n = 0; n < layers; ++n) {
        const auto alpha = alphas[static_cast<std::size_t>(n)];
        if (alpha == 0) continue;
        const int k = layers - 1 - n;
        const double spread = ((k + 1) * static_cast<double>(record.shadow_size) / layers + inset) * record.scale_x;
        ui::Path ring;
        add_rounded_rect(ring, (record.x - spread) / s + origin_x, (record.y - spread) / s + origin_y,
                         (w + 2 * spread) / s, (h + 2 * spread) / s,
                         (record.corner_radius * record.scale_x + spread) / s);
        add_rounded_rect(ring, record.x / s + origin_x, record.y / s + origin_y, w / s, h / s,
                         record.corner_radius * record.scale_x / s);
        painter.fill_path(ring, argb_with_alpha(record.shadow_colour, alpha), ui::FillRule::even_odd);
    }
}

void paint_shape_list(ui::Painter& painter, const std::vector<Shape>& shapes) {
    for (const auto& shape : shapes) {
        if (const auto* quad = std::get_if<ShapeQuad>(&shape)) {
            painter.paint_quad(quad->bounds, quad->fill, ui::Corners::all(quad->radius));
        } else if (const auto* group = std::get_if<ShapeGroup>(&shape)) {
            painter.with_clip(group->clip, {}, [&] { paint_shape_list(painter, group->shapes); });
        } else if (const auto* line = std::get_if<ShapePolyline>(&shape); line && !line->points.empty()) {
            ui::Path path;
            path.move_to(line->points.front());
            for (std::size_t i = 1; i < line->points.size(); ++i) path.line_to(line->points[i]);
            painter.stroke_path(path, line->colour, line->width);
        }
    }
}

std::array<ui::Path, 4> corner_wedge_paths(const ui::Bounds& rect, float r) {
    const float k = r * kCornerArcFactor;
    const float l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    // Each corner with its unit steps along the horizontal and the vertical edge.
    const std::array<std::array<float, 4>, 4> corners{{{l, t, 1, 1}, {rt, t, -1, 1}, {rt, b, -1, -1}, {l, b, 1, -1}}};
    std::array<ui::Path, 4> paths;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto [x, y, dx, dy] = corners[i];
        paths[i]
            .move_to({x, y})
            .line_to({x + dx * r, y})
            .cubic_to({x + dx * k, y}, {x, y + dy * k}, {x, y + dy * r})
            .close();
    }
    return paths;
}

std::array<ui::Path, 4> corner_wedge_paths(const CornerWedges& c) {
    const float s = c.scale > 0 ? c.scale : 1;
    const ui::Bounds rect{{c.offset_x / s + c.origin_x, c.offset_y / s + c.origin_y},
                          {static_cast<float>(c.width) / s, static_cast<float>(c.height) / s}};
    return corner_wedge_paths(rect, c.radius / s);
}

void paint_corner_wedges(const CornerWedges& record, ui::Painter& painter) {
    for (const auto& path : corner_wedge_paths(record)) painter.fill_path(path, ui::rgba(0x00000077));
}

void paint_haloed_curves(ui::Painter& painter, const std::vector<CubicSegment>& curves, std::uint32_t rgb) {
    if (curves.empty()) return;
    ui::Path path;
    for (const auto& [start, c1, c2, end] : curves) path.move_to(start).cubic_to(c1, c2, end);
    painter.stroke_path(path, ui::rgba(0xFFFFFFEB), 6);
    painter.stroke_path(path, ui::rgb(rgb), 3);
}

}  // namespace brivanta::toolbar
