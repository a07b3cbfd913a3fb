/*
 * Draws text objects at the output's resolution in two stages. Qt first paints the glyphs, turned
 * and scaled, into an alpha-only work area covering the affected output region plus padding, and
 * an outline mask is derived from that coverage. A pixel loop then maps each output pixel back
 * into the document, computes the disc or background box there, stacks box, outline and glyphs
 * into one colour and blends it into the target. Both stages must use the same projection and
 * padding, or glyphs and shapes drift apart.
 */
#include "annotation/projected_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "annotation/geometry.hpp"
#include "annotation/text_format.hpp"
#include "annotation/text_layout.hpp"
#include "annotation/text_paint.hpp"

namespace brivanta::annotation {

namespace {

using output_projection::OutputProjection;

// Compared with ten bytes per work-area pixel plus 32 per pixel of the longer side. An area of
// 2000 by 2000 needs 40,064,000 and fits in 67,108,864; 2600 by 2600 does not.
constexpr std::uint64_t kWorkAreaBudget = 64ULL * 1024 * 1024;
// Squared distance given to pixels without ink. Its root is so large that the outline coverage
// clamps to zero.
constexpr float kEmpty = 1e20F;

core::Error text_error(const char* message) { return core::Error::internal(message); }

// The scales are divisors further down, so zero, negative and non-finite values have to be stopped
// here.
bool finite_projection(const OutputProjection& p) {
    return std::isfinite(p.offset_x) && std::isfinite(p.offset_y) && std::isfinite(p.scale_x) && std::isfinite(p.scale_y) &&
           p.scale_x > 0.0F && p.scale_y > 0.0F;
}

// Watermark text repeats over the object's area grown by the stroke margin (document pixels).
Rect watermark_tiling_area(const AnnotationObject& object) {
    // The left and top edges stop at zero, and the size is taken from the clamped corner so the
    // right and bottom edges stay put. With x 3, width 100 and m 6, the area starts at 0 and is
    // 109 wide.
    const AnnotationStyle& s = object.style;
    const float m = std::max(s.width, s.text.outline ? s.text.outline_width : 0.0F) + 2.0F;
    const Rect b = annotation_bounds(object);
    const float x = std::max(std::floor(b.x - m), 0.0F);
    const float y = std::max(std::floor(b.y - m), 0.0F);
    return {x, y, std::ceil(b.x + b.width + m) - x, std::ceil(b.y + b.height + m) - y};
}

// The document-to-work-area transform: turn about the bounds' centre, project, shift to the tile.
QTransform projected_text_transform(const AnnotationObject& object, const OutputProjection& p, float tile_x, float tile_y,
                                    const Rect* tiling) {
    // Computed in double. The result is scale * (turned point - source) - offset - tile, the
    // forward counterpart of the pixel-to-document mapping in render_projected_text; a change to
    // one needs the same change in the other.
    const double theta = static_cast<double>(object.rotation) * static_cast<double>(kDegreesToRadians);
    const Point c = rect_centre(annotation_bounds(object));
    const double cos_t = std::cos(theta), sin_t = std::sin(theta);
    const double sx = p.scale_x, sy = p.scale_y;
    double dx = sx * (c.x - c.x * cos_t + c.y * sin_t - p.source.x) - p.offset_x - tile_x;
    double dy = sy * (c.y - c.x * sin_t - c.y * cos_t - p.source.y) - p.offset_y - tile_y;
    // Moves the origin to the turned corner of the tiling area, so draw_watermark can count its
    // grid from (0, 0).
    if (tiling != nullptr) {
        dx += sx * (tiling->x * cos_t - tiling->y * sin_t);
        dy += sy * (tiling->x * sin_t + tiling->y * cos_t);
    }
    return {cos_t * sx, sin_t * sy, -sin_t * sx, cos_t * sy, dx, dy};
}

void draw_watermark(QPainter& painter, const AnnotationObject& object, const Rect& area, const QFont& font) {
    const QString text = QString::fromStdString(object.text);
    // Counts code points rather than UTF-16 units, so a character outside the basic plane does not
    // widen the grid twice.
    const auto characters = static_cast<float>(text.toUcs4().size());
    // Six characters at size 28 give columns (6 + 4) * 28 = 280 apart and rows max(140, 120) = 140
    // apart.
    const int step_x = static_cast<int>(std::max((characters + 4.0F) * object.style.font_size, 160.0F));
    const int step_y = static_cast<int>(std::max(object.style.font_size * 5.0F, 120.0F));
    const int half = step_y / 2;
    const int columns = static_cast<int>(std::ceil(area.width / static_cast<float>(step_x)));
    // Rows may start up to one step below the area, because the slanted text rises to the right
    // and can still reach into it.
    const int rows = static_cast<int>(std::ceil((area.height + static_cast<float>(step_y - half)) / static_cast<float>(step_y)));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            // Watermark text runs at 30 degrees counter-clockwise from its top-left origin.
            painter.save();
            painter.translate(i * step_x, j * step_y + half);
            painter.rotate(-30.0);
            // drawText places the baseline, so the ascent is added to put the top of the text at
            // the grid origin.
            painter.drawText(QPointF(0, metrics.ascent()), text);
            painter.restore();
        }
    }
}

// Outline coverage with distances in document units, fading over one target pixel.
std::vector<std::uint8_t> projected_outline_coverage(const std::vector<std::uint8_t>& mask, std::uint32_t w, std::uint32_t h,
                                                     float outline_width, float scale_x, float scale_y) {
    // One target pixel in document units, taken from the smaller scale: scales 2 and 4 give 0.5.
    // It is the width of the fade.
    const float m = 1.0F / std::min(scale_x, scale_y);
    std::vector<float> field(mask.size());
    for (std::size_t k = 0; k < mask.size(); ++k) {
        const float c = static_cast<float>(mask[k]) / 255.0F;
        // Partly covered edge pixels start at a fraction of a pixel instead of zero, which keeps
        // the antialiasing of the glyph in its outline. Values are squared for the distance
        // passes.
        field[k] = mask[k] > 0 ? ((1.0F - c) * m) * ((1.0F - c) * m) : kEmpty;
    }
    std::vector<float> line(std::max(w, h));
    std::vector<float> out(std::max(w, h));
    // The distance is built along columns first and then along rows of that result. Each pass
    // weighs a pixel step by its own axis scale: at scale 2 a step is 0.5 document units, or 0.25
    // squared.
    for (std::uint32_t x = 0; x < w; ++x) {
        for (std::uint32_t y = 0; y < h; ++y) line[y] = field[static_cast<std::size_t>(y) * w + x];
        squared_distance_pass(std::span(line).first(h), std::span(out).first(h), 1.0F / (scale_y * scale_y), kEmpty);
        for (std::uint32_t y = 0; y < h; ++y) field[static_cast<std::size_t>(y) * w + x] = out[y];
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        const auto row = std::span(field).subspan(static_cast<std::size_t>(y) * w, w);
        squared_distance_pass(row, std::span(out).first(w), 1.0F / (scale_x * scale_x), kEmpty);
        std::copy_n(out.begin(), w, row.begin());
    }
    std::vector<std::uint8_t> coverage(mask.size());
    for (std::size_t k = 0; k < field.size(); ++k) {
        // Full up to the outline width, then fading to zero over m. With width 3 and m 0.5,
        // distance 3 gives 1, 3.25 gives 0.5 and 3.5 gives 0.
        const float value = std::clamp((outline_width + m - std::sqrt(field[k])) / m, 0.0F, 1.0F);
        coverage[k] = static_cast<std::uint8_t>(std::lround(value * 255.0F));
    }
    return coverage;
}

// Scales a document-space direction into target pixels per document unit.
float direction_scale(float vx, float vy, const OutputProjection& p) {
    // Callers pass the normal of an edge. Dividing its components by the scales yields the pixel
    // distance perpendicular to the projected edge: with scales 2 and 4, (1, 0) gives 2 and (0, 1)
    // gives 4. A direction too short to use falls back to the smaller scale.
    const float length = std::hypot(vx, vy);
    if (!(length > 1e-4F)) return std::min(p.scale_x, p.scale_y);
    return length / std::hypot(vx / p.scale_x, vy / p.scale_y);
}

}  // namespace

// Validation, font creation and layout all come before the first write to the target, so an error
// return leaves it unchanged. Nothing to draw counts as success.
core::Result<void> render_projected_text(const AnnotationObject& object, image::BgraImage& target,
                                         const OutputProjection& projection) {
    const Tool tool = object.tool;
    if (tool != Tool::Text && tool != Tool::Watermark && tool != Tool::Serial) return text_error("目标文字对象类型无效");
    if (!finite_projection(projection)) return text_error("目标文字投影无效");
    // The pixel loop writes through computed indices, so the buffer size must agree with the
    // projection's output size.
    if (target.width != projection.output_width || target.height != projection.output_height ||
        target.pixels.size() != static_cast<std::size_t>(target.width) * target.height * 4) {
        return text_error("目标文字图片尺寸无效");
    }
    const AnnotationStyle& s = object.style;
    const Rect b = annotation_bounds(object);
    // The negated comparisons also catch NaN sizes.
    if (!(b.width > 0.0F) || !(b.height > 0.0F)) return core::ok();
    // Serial ignores the outline setting; zero here leaves the outline mask empty.
    const float outline = s.text.outline && tool != Tool::Serial ? s.text.outline_width : 0.0F;
    const float max_scale = std::max(projection.scale_x, projection.scale_y);
    // Margin in target pixels: width 4 without outline at scale 2 gives (4 + 3) * 2 + 2 = 16.
    const float margin = (std::max(s.width, outline) + 3.0F) * max_scale + 2.0F;
    const auto region = output_projection::project_rect_to_output(projection, annotation_rotated_bounds(object), margin);
    if (!region || region->width == 0 || region->height == 0) return core::ok();

    // Ink just outside the region still casts an outline into it, so the work area extends past
    // the region on all sides. Outline 3 at scale 2 gives 9 pixels.
    const auto pad = static_cast<std::uint32_t>(std::ceil(max_scale * outline + 3.0F));
    // The 64-bit sizes keep the budget product below from wrapping.
    const std::uint64_t w = std::uint64_t{region->width} + 2 * pad;
    const std::uint64_t h = std::uint64_t{region->height} + 2 * pad;
    // FIXME: regions beyond the work-area budget are refused instead of being drawn in bands and
    // tiles; exports of very large zoomed text fail meanwhile.
    if (w * h * 10 + std::max(w, h) * 32 > kWorkAreaBudget) return text_error("目标文字描边超过 64 MiB 临时缓冲预算");
    // Converted to float before subtracting, since a region at 0 with padding 9 starts at -9 and
    // unsigned values would wrap.
    const auto tile_x = static_cast<float>(region->x) - static_cast<float>(pad);
    const auto tile_y = static_cast<float>(region->y) - static_cast<float>(pad);

    // Held until return, so font creation, layout and drawing happen under one lock.
    const auto hold = lock_text();
    BRIVANTA_TRY(QFont font, create_text_font(s));
    // Holds coverage alone; colours are applied per pixel later. A new QImage is uninitialised,
    // hence the fill.
    QImage surface(static_cast<int>(w), static_cast<int>(h), QImage::Format_Alpha8);
    surface.fill(0);
    {
        // The painter lives in its own block so that it has finished before the scan lines are
        // read.
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::black);
        const Rect tiling = watermark_tiling_area(object);
        painter.setTransform(projected_text_transform(object, projection, tile_x, tile_y,
                                                      tool == Tool::Watermark ? &tiling : nullptr));
        if (tool == Tool::Text) {
            BRIVANTA_TRY(const TextLayout layout, layout_text_lines(font, object));
            draw_text_lines(layout, painter, static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y)));
        } else if (tool == Tool::Serial) {
            painter.setFont(font);
            // Both edges are truncated separately and the size is their difference: x 10.6 with
            // width 20.7 runs from 10 to 31, so 21 wide.
            const QRectF box(std::trunc(b.x), std::trunc(b.y), std::trunc(b.x + b.width) - std::trunc(b.x),
                             std::trunc(b.y + b.height) - std::trunc(b.y));
            painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(object.text));
        } else if (!object.text.empty()) {
            draw_watermark(painter, object, tiling, font);
        }
    }
    // Copied row by row because QImage pads its lines to four bytes, while the mask is packed at
    // exactly w per row.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(w * h));
    for (std::uint64_t y = 0; y < h; ++y) {
        std::copy_n(surface.constScanLine(static_cast<int>(y)), w, mask.begin() + static_cast<std::ptrdiff_t>(y * w));
    }
    std::vector<std::uint8_t> outline_mask;
    if (outline > 0.0F) {
        outline_mask = projected_outline_coverage(mask, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), outline,
                                                  projection.scale_x, projection.scale_y);
    }

    const float opacity = std::clamp(s.opacity, 0.0F, 1.0F);
    const bool box = tool == Tool::Text && s.text.background;
    const RotationRecord rotation = annotation_rotation(object);
    const Point centre{rotation.cx, rotation.cy};
    for (std::uint32_t row = 0; row < region->height; ++row) {
        for (std::uint32_t column = 0; column < region->width; ++column) {
            // Region pixel (0, 0) sits at (pad, pad) in the masks.
            const std::size_t k = static_cast<std::size_t>(row + pad) * w + column + pad;
            const std::uint8_t c = mask[k];
            const std::uint8_t o = outline_mask.empty() ? 0 : outline_mask[k];
            const std::uint32_t px = region->x + column;
            const std::uint32_t py = region->y + row;
            // Document point under the pixel centre: column 10 at scale 2, offset 0 and source 100
            // gives 10.5 / 2 + 100 = 105.25.
            const Point s_point{(static_cast<float>(px) + 0.5F + projection.offset_x) / projection.scale_x +
                                    static_cast<float>(projection.source.x),
                                (static_cast<float>(py) + 0.5F + projection.offset_y) / projection.scale_y +
                                    static_cast<float>(projection.source.y)};
            // Blue, green, red, alpha. The layers are stacked here first, so the object's opacity
            // applies once to the whole.
            std::uint8_t pixel[4] = {0, 0, 0, 0};
            if (tool == Tool::Serial) {
                const Point q = annotation_unrotate_point(object, s_point);
                const float distance = std::hypot(q.x - centre.x, q.y - centre.y);
                // The direction is needed in turned space, because the two axis scales apply after
                // the rotation.
                const Point turned = annotation_rotate_point(object, q);
                const float k_scale = direction_scale(turned.x - centre.x, turned.y - centre.y, projection);
                const float radius = s.width / 2 + std::min(b.width, b.height) / 2;
                // Coverage is one half on the rim and fades over one target pixel. At scale 2 and
                // radius 17, distance 16.75 gives 1 and 17.25 gives 0.
                const float a = std::clamp(0.5F - (distance - radius) * k_scale, 0.0F, 1.0F);
                if (a > 0.0F) {
                    pixel[0] = static_cast<std::uint8_t>(s.color & 0xFF);
                    pixel[1] = static_cast<std::uint8_t>((s.color >> 8) & 0xFF);
                    pixel[2] = static_cast<std::uint8_t>((s.color >> 16) & 0xFF);
                    pixel[3] = static_cast<std::uint8_t>(std::lround(255.0F * a));
                }
                // Serial text is white whatever the style; the style colour fills the disc.
                blend_colour_over(pixel, 0xFFFFFF, std::min(static_cast<float>(c) / 255.0F, 1.0F));
            } else {
                if (box) {
                    const Point q = annotation_unrotate_point(object, s_point);
                    // Capped at half the shorter side, so opposite corner arcs cannot overlap.
                    const float r = std::min(std::max(s.text.background_radius, 0.0F), std::min(b.width, b.height) / 2);
                    const float dx = q.x - b.x - b.width / 2;
                    const float dy = q.y - b.y - b.height / 2;
                    // Offsets past the centre of the nearest corner arc. A 100 by 40 box with
                    // radius 4 has u = |dx| - 46 and v = |dy| - 16.
                    const float u = std::fabs(dx) - b.width / 2 + r;
                    const float v = std::fabs(dy) - b.height / 2 + r;
                    // Signed distance to the rounded edge, negative inside. In that box the middle
                    // of the right side gives 4 - 4 = 0 and the centre gives -16 - 4 = -20.
                    const float distance = std::hypot(std::max(u, 0.0F), std::max(v, 0.0F)) + std::min(std::max(u, v), 0.0F) - r;
                    float gx = 0.0F, gy = 0.0F;
                    // Normal of the nearest edge: radial within a corner arc, otherwise straight
                    // out of the closer side.
                    if (u > 0.0F && v > 0.0F) {
                        gx = std::copysign(1.0F, dx) * u, gy = std::copysign(1.0F, dy) * v;
                    } else if (u > v) {
                        gx = std::copysign(1.0F, dx);
                    } else {
                        gy = std::copysign(1.0F, dy);
                    }
                    const float turned_x = gx * rotation.cos - gy * rotation.sin;
                    const float turned_y = gx * rotation.sin + gy * rotation.cos;
                    const float k_scale = direction_scale(turned_x, turned_y, projection);
                    const float a = std::clamp(std::clamp(0.5F - distance * k_scale, 0.0F, 1.0F) *
                                                   std::clamp(s.text.background_opacity, 0.0F, 1.0F),
                                               0.0F, 1.0F);
                    if (a > 0.0F) {
                        pixel[0] = static_cast<std::uint8_t>(s.text.background_color & 0xFF);
                        pixel[1] = static_cast<std::uint8_t>((s.text.background_color >> 8) & 0xFF);
                        pixel[2] = static_cast<std::uint8_t>((s.text.background_color >> 16) & 0xFF);
                        pixel[3] = static_cast<std::uint8_t>(std::lround(255.0F * a));
                    }
                } else if (c == 0 && o == 0) {
                    // Without a box, a pixel that has neither glyph nor outline coverage leaves
                    // the target as it is.
                    continue;
                }
                // The outline mask also covers the glyph itself, so the glyph colour must go on
                // top.
                blend_colour_over(pixel, s.text.outline_color, std::min(static_cast<float>(o) / 255.0F, 1.0F));
                blend_colour_over(pixel, s.color, std::min(static_cast<float>(c) / 255.0F, 1.0F));
            }
            // Rounded to a whole alpha step before blending: 255 at opacity 0.5 becomes 128.
            const auto alpha = static_cast<float>(std::lround(static_cast<float>(pixel[3]) * opacity));
            std::uint8_t* destination = &target.pixels[(static_cast<std::size_t>(py) * target.width + px) * 4];
            raster::blend_bgra_pixel(destination, pixel[0], pixel[1], pixel[2], alpha / 255.0F);
        }
    }
    return core::ok();
}

}  // namespace brivanta::annotation
