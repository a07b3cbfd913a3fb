/*
 * Draws Text, Watermark and Serial objects again at output size. render_projected_text checks the
 * object and target, plans a padded work area within a memory budget, and walks the touched output
 * region in tiles. For each tile the glyphs are drawn into one shared coverage surface through a
 * document-to-tile transform, copied to a mask, widened to an outline mask if needed, and
 * composited. The padding lets ink from beyond a tile's edge count towards its outline, while only
 * the tile's own pixels reach the target. The text lock is held from before the font is created
 * until the end.
 */
#include "render/projected_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "annotation/object_geometry.hpp"
#include "annotation/text/format.hpp"
#include "annotation/text/layout.hpp"
#include "render/raster.hpp"
#include "render/scene_shapes.hpp"
#include "render/text_paint.hpp"
#include "text/canvas.hpp"
#include "text/lock.hpp"
#include "text/painter.hpp"
#include "text/transform.hpp"
#include "text/unicode.hpp"

namespace brivanta::render {

namespace {


constexpr std::uint64_t kWorkAreaBudget = 64ULL * 1024 * 1024;
// The squared distance given to a pixel without ink; both distance passes receive the same value
// as their mark for empty.
constexpr float kEmpty = 1e20F;

core::Error text_error(const char* message) { return core::Error::internal(message); }
core::Error budget_error(const char* message) { return core::Error::untranslated(core::ErrorKind::budget, message); }

// Watermark text repeats over the object's area grown by the stroke margin (document pixels).
// The copies are laid out in the turned drawing space, so a turned watermark takes the pixel
// region of an unturned copy placed on a surface just large enough for its area: the canvas edge
// (which lies elsewhere in the turned space) does not clamp it, and the region of the turned copy
// would not do, being the turned box measured in the wrong space (a long box turned 90° would keep
// copies only in its middle). Without such a region the unturned rule serves.
annotation::Rect watermark_tiling_area(const annotation::AnnotationObject& object) {
    const annotation::AnnotationStyle& s = object.style;
    const float m = std::max(s.width, s.text.outline ? s.text.outline_width : 0.0F) + 2.0F;
    const annotation::Rect b = annotation::annotation_bounds(object);
    if (object.rotation != 0.0F) {
        // Moves the box so that its corner lies m + 1 from the surface's origin: with m = 4 and
        // b.x = 100 the shift is −95 and the box starts at 5. The same shift is taken off the
        // region again below.
        const float shift_x = m + 1 - b.x, shift_y = m + 1 - b.y;
        annotation::AnnotationObject placed = object;
        placed.rotation = 0.0F;
        annotation::annotation_translate(placed, shift_x, shift_y);
        // Room for the box plus m + 1 on both sides: length 200 with m = 4 gives 210. At least one
        // pixel, and capped so the cast to 32 bits stays in range.
        const auto side = [&](float length) {
            const double v = std::max(std::ceil(2.0 * (static_cast<double>(m) + 1) + length), 1.0);
            return static_cast<std::uint32_t>(std::min(v, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
        };
        if (const auto region = annotation_pixel_bounds(placed, {0, 0, side(b.width), side(b.height)})) {
            return {static_cast<float>(region->x) - shift_x, static_cast<float>(region->y) - shift_y,
                    static_cast<float>(region->width), static_cast<float>(region->height)};
        }
    }
    // The size is measured from the clamped corner, so clamping does not move the far edge: b.x =
    // 1.5, width 10 and m = 4 give x = 0 and width ceil(15.5) = 16.
    const float x = std::max(std::floor(b.x - m), 0.0F);
    const float y = std::max(std::floor(b.y - m), 0.0F);
    return {x, y, std::ceil(b.x + b.width + m) - x, std::ceil(b.y + b.height + m) - y};
}

// The document-to-work-area transform: turn about the bounds' centre, project, shift to the tile.
text::Transform projected_text_transform(const annotation::AnnotationObject& object, const OutputProjection& p, double tile_x,
                                         double tile_y, const annotation::Rect* tiling) {
    const double theta = static_cast<double>(object.rotation) * static_cast<double>(annotation::kDegreesToRadians);
    const annotation::Point c = annotation::rect_centre(annotation::annotation_bounds(object));
    const double cos_t = std::cos(theta), sin_t = std::sin(theta);
    const double sx = p.scale_x, sy = p.scale_y;
    // The terms in c keep the bounds' centre fixed under the turn. Without rotation they cancel,
    // leaving scale × (point − source) − offset − tile: at scale 2, source.x 10, offset 0 and
    // tile_x 5, document x = 20 lands at 40 − 20 − 5 = 15.
    double dx = sx * (c.x - c.x * cos_t + c.y * sin_t - p.source.x) - p.offset_x - tile_x;
    double dy = sy * (c.y - c.x * sin_t - c.y * cos_t - p.source.y) - p.offset_y - tile_y;
    // Moves the drawing origin to the corner of the tiling area, turned with the object, because
    // draw_watermark gives its copies relative to that corner.
    if (tiling != nullptr) {
        dx += sx * (tiling->x * cos_t - tiling->y * sin_t);
        dy += sy * (tiling->x * sin_t + tiling->y * cos_t);
    }
    return {cos_t * sx, sin_t * sy, -sin_t * sx, cos_t * sy, dx, dy};
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The vertical layout range, relative to `layout_top`, that the work area's corners reach back
// through `transform`; everything when the transform cannot be inverted reliably.
std::pair<float, float> text_tile_span(const text::Transform& transform, std::uint32_t w, std::uint32_t h, float layout_top) {
    const double determinant = transform.determinant();
    // A nearly singular transform would send the corners to meaningless heights, so the range
    // opens fully and no line is ruled out.
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-12) return {-kInfinity, kInfinity};
    // A determinant of exactly 1e-12 has no inverse; the identity stands in for it.
    const text::Transform inverse = transform.inverted().value_or(text::Transform{});
    const double right = w, bottom_edge = h;
    double top = std::numeric_limits<double>::infinity(), bottom = -top;
    // All four corners are needed because a turned tile can have its extreme at any of them.
    // Turned by 90° at scale 1, a work area 100 wide and 50 high reaches over 100 units of layout
    // height, not 50.
    for (const core::Point<double> corner : {core::Point<double>{0, 0}, core::Point<double>{right, 0},
                                             core::Point<double>{0, bottom_edge}, core::Point<double>{right, bottom_edge}}) {
        const double y = inverse.map(corner).y - layout_top;
        if (!std::isfinite(y)) return {-kInfinity, kInfinity};
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    return {static_cast<float>(top), static_cast<float>(bottom)};
}

// Casting a double outside the range of int is undefined, so the value is clamped first: 1e12
// becomes 2147483647. NaN, which a clamp would let through, becomes 0.
int saturate_int(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// What a watermark tile needs: the tiling area, how far a copy reaches from its origin, and the
// document footprint of the work area (unrotated), so only the copies that reach it are drawn.
struct WatermarkTile {
    // Borrowed, so the rectangle must outlive this object.
    const annotation::Rect& area;
    float reach = 0.0F;
    annotation::Rect footprint;
};

annotation::Rect work_area_footprint(const annotation::AnnotationObject& object, const OutputProjection& p, double tile_x, double tile_y,
                         std::uint32_t w, std::uint32_t h) {
    float left = kInfinity, top = kInfinity, right = -kInfinity, bottom = -kInfinity;
    // Each work-area corner is taken back through the projection and then through the object's
    // rotation. The box around the four results is therefore in the unturned space where the
    // watermark grid is laid out.
    for (const auto& [cx, cy] : {std::pair{0.0, 0.0}, std::pair{double(w), 0.0}, std::pair{0.0, double(h)}, std::pair{double(w), double(h)}}) {
        const annotation::Point document{static_cast<float>((cx + tile_x + p.offset_x) / p.scale_x + p.source.x),
                             static_cast<float>((cy + tile_y + p.offset_y) / p.scale_y + p.source.y)};
        const annotation::Point q = annotation::annotation_unrotate_point(object, document);
        left = std::min(left, q.x), top = std::min(top, q.y), right = std::max(right, q.x), bottom = std::max(bottom, q.y);
    }
    const annotation::Rect box{left, top, right - left, bottom - top};
    if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) || !std::isfinite(box.height)) return {};
    return box;
}

void draw_watermark(text::TextPainter& painter, const annotation::AnnotationObject& object, const WatermarkTile& tile,
                    const text::Font& font) {
    const auto [step_x, step_y] = watermark_steps(object);
    // Rows start half a step down, so this value shifts every row calculation below. Both steps
    // must be non-zero, as they serve as divisors.
    const int half = step_y / 2;
    const annotation::Rect& area = tile.area;
    const annotation::Rect& f = tile.footprint;
    const double d = tile.reach;
    // Keeps the columns that lie in the area and whose copies can reach the footprint. With step
    // 100, area from 0 to 1000, footprint from 450 to 650 and reach 80, the first is floor(370 /
    // 100) = 3 and the end is min(10, ceil(730 / 100)) = 8, so columns 3 to 7 are drawn.
    const int first_column = std::max(0, saturate_int(std::floor((f.x - d - area.x) / step_x)));
    const int end_column = std::min(saturate_int(std::ceil(static_cast<double>(area.width) / step_x)),
                                    saturate_int(std::ceil((f.x + f.width + d - area.x) / step_x)));
    const int first_row = std::max(0, saturate_int(std::floor((f.y - d - (static_cast<double>(area.y) + half)) / step_y)));
    // Rows are kept while their origin lies less than one step past the area's bottom: with height
    // 100, step 40 and half 20 the bound is ceil(120 / 40) = 3, giving origins at 20, 60 and 100.
    const int end_row = std::min(saturate_int(std::ceil((static_cast<double>(area.height) + step_y - half) / step_y)),
                                 saturate_int(std::ceil((f.y + f.height + d - (static_cast<double>(area.y) + half)) / step_y)));
    std::vector<core::Point<double>> origins;
    for (int j = first_row; j < end_row; ++j) {
        for (int i = first_column; i < end_column; ++i)
            origins.push_back({static_cast<double>(i) * step_x, static_cast<double>(j) * step_y + half});
    }
    painter.draw_turned_copies(font, object.text, origins, kWatermarkTurnDegrees);
}

// Outline coverage with distances in document units, fading over one target pixel.
std::vector<std::uint8_t> projected_outline_coverage(const std::vector<std::uint8_t>& mask, std::uint32_t w, std::uint32_t h,
                                                     float outline_width, float scale_x, float scale_y) {
    // The document length of one output pixel along the less magnified axis: scales 2 and 4 give
    // 0.5.
    const float m = 1.0F / std::min(scale_x, scale_y);
    std::vector<float> field(mask.size());
    for (std::size_t k = 0; k < mask.size(); ++k) {
        const float c = static_cast<float>(mask[k]) / 255.0F;
        // Partial coverage is read as distance to the ink's edge. A full pixel gets 0, and a
        // half-covered one with m = 0.5 is about 0.25 units away, stored squared as 0.0625. This
        // keeps the glyph's antialiasing in its outline.
        field[k] = mask[k] > 0 ? ((1.0F - c) * m) * ((1.0F - c) * m) : kEmpty;
    }
    std::vector<float> line(std::max(w, h));
    std::vector<float> out(std::max(w, h));
    // Squared distances add up axis by axis, so a pass down the columns followed by one along the
    // rows gives the combined distance. Each pass takes the squared spacing of neighbours in
    // document units: at scale_y 2 they are 0.5 apart, hence 0.25.
    for (std::uint32_t x = 0; x < w; ++x) {
        for (std::uint32_t y = 0; y < h; ++y) line[y] = field[static_cast<std::size_t>(y) * w + x];
        squared_distance_pass(std::span(line).first(h), std::span(out).first(h), 1.0F / (scale_y * scale_y), kEmpty);
        for (std::uint32_t y = 0; y < h; ++y) field[static_cast<std::size_t>(y) * w + x] = out[y];
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        // The row is a view into the field, so the pass writes to a separate buffer and the result
        // is copied back afterwards.
        const auto row = std::span(field).subspan(static_cast<std::size_t>(y) * w, w);
        squared_distance_pass(row, std::span(out).first(w), 1.0F / (scale_x * scale_x), kEmpty);
        std::copy_n(out.begin(), w, row.begin());
    }
    std::vector<std::uint8_t> coverage;
    coverage_from_squared_distances(std::move(field), outline_width, m, coverage);
    return coverage;
}

// Scales a document-space direction into target pixels per document unit.
float direction_scale(float vx, float vy, const OutputProjection& p) {
    const float length = std::hypot(vx, vy);
    // Written as a negated comparison so that NaN also lands here. A direction this short says
    // nothing reliable, so the smaller scale is used.
    if (!(length > 1e-4F)) return std::min(p.scale_x, p.scale_y);
    // With scales 2 and 1 a horizontal direction gives 2, a vertical one 1, and the diagonal (1,
    // 1) gives 1.414 / 1.118, about 1.26. Distances times this factor are in output pixels across
    // the edge.
    return length / std::hypot(vx / p.scale_x, vy / p.scale_y);
}

// The straight-alpha pixel of one target pixel centred on document point `s`, before opacity.
struct PixelPainter {
    // Both references are borrowed from the caller and must outlive the painter.
    const annotation::AnnotationObject& object;
    const OutputProjection& projection;
    annotation::Rect bounds;
    annotation::RotationRecord rotation;
    bool box = false;

    // False when the pixel is left alone (no ink, no outline, no box).
    bool paint(annotation::Point s, std::uint8_t c, std::uint8_t o, std::uint8_t* pixel) const {
        const annotation::AnnotationStyle& style = object.style;
        const annotation::Point centre{rotation.cx, rotation.cy};
        if (object.tool == annotation::Tool::Serial) {
            const annotation::Point q = annotation::annotation_unrotate_point(object, s);
            const float distance = std::hypot(q.x - centre.x, q.y - centre.y);
            // Distance is measured in the unturned space, but the scales act along the output's
            // axes, so the direction is turned back before its scale is looked up.
            const annotation::Point turned = annotation::annotation_rotate_point(object, q);
            const float k = direction_scale(turned.x - centre.x, turned.y - centre.y, projection);
            // The disc reaches half the stroke width beyond the half side: a 40 × 40 box with
            // width 4 gives 22. Alpha is one half on that radius; at distance 22.1 and k = 2 it is
            // 0.5 − 0.2 = 0.3.
            const float radius = style.width / 2 + std::min(bounds.width, bounds.height) / 2;
            start_with(pixel, style.color, std::clamp(0.5F - (distance - radius) * k, 0.0F, 1.0F));
            blend_colour_over(pixel, 0xFFFFFF, std::min(static_cast<float>(c) / 255.0F, 1.0F));
            return true;
        }
        // With a box, pixels without ink must still be coloured, so the early exit applies only
        // without one.
        if (box) {
            start_with(pixel, style.text.background_color, box_alpha(s));
        } else if (c == 0 && o == 0) {
            return false;
        }
        // The outline goes down before the text colour, so the glyph covers the part of its
        // outline that lies beneath it.
        blend_colour_over(pixel, style.text.outline_color, std::min(static_cast<float>(o) / 255.0F, 1.0F));
        blend_colour_over(pixel, style.color, std::min(static_cast<float>(c) / 255.0F, 1.0F));
        return true;
    }

private:
    static void start_with(std::uint8_t* pixel, std::uint32_t colour, float a) {
        // Leaves the pixel as the caller set it, so the caller must pass it zeroed. The negated
        // test also stops NaN.
        if (!(a > 0.0F)) return;
        pixel[0] = static_cast<std::uint8_t>(colour & 0xFF);
        pixel[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
        pixel[2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
        pixel[3] = static_cast<std::uint8_t>(std::lround(255.0F * a));
    }

    // The rounded background box, antialiased over one target pixel across its edge.
    float box_alpha(annotation::Point s) const {
        const annotation::AnnotationStyle& style = object.style;
        const annotation::Rect& b = bounds;
        const annotation::Point q = annotation::annotation_unrotate_point(object, s);
        // A radius beyond half the shorter side would make the corner arcs overlap.
        const float r = std::min(std::max(style.text.background_radius, 0.0F), std::min(b.width, b.height) / 2);
        const float dx = q.x - b.x - b.width / 2;
        const float dy = q.y - b.y - b.height / 2;
        const float u = std::fabs(dx) - b.width / 2 + r;
        const float v = std::fabs(dy) - b.height / 2 + r;
        // Signed distance to the rounded edge, negative inside. For a 100 × 40 box with r = 10,
        // the point 45 right and 15 below the centre has u = v = 5 and distance 7.07 − 10 = −2.93;
        // the point 50 right and level with the centre gives 10 − 10 = 0.
        const float distance = std::hypot(std::max(u, 0.0F), std::max(v, 0.0F)) + std::min(std::max(u, v), 0.0F) - r;
        float gx = 0.0F, gy = 0.0F;
        // The direction across the nearest edge: away from the arc's centre in a corner, otherwise
        // straight out of the closer side. It is turned by the object's rotation below, before its
        // scale is looked up.
        if (u > 0.0F && v > 0.0F) {
            gx = std::copysign(1.0F, dx) * u, gy = std::copysign(1.0F, dy) * v;
        } else if (u > v) {
            gx = std::copysign(1.0F, dx);
        } else {
            gy = std::copysign(1.0F, dy);
        }
        const float k = direction_scale(gx * rotation.cos - gy * rotation.sin, gx * rotation.sin + gy * rotation.cos, projection);
        return std::clamp(std::clamp(0.5F - distance * k, 0.0F, 1.0F) * std::clamp(style.text.background_opacity, 0.0F, 1.0F),
                          0.0F, 1.0F);
    }
};

// Colours the pixels of one tile from its work-area masks and composites them onto the target.
struct TileCompositor {
    PixelPainter painter;
    TextWorkArea work;
    // The masks carry this many extra pixels on each side, so the tile's pixel (0, 0) sits at
    // (pad, pad) in them. It must match the pad used to plan the work area and build the
    // transform.
    std::uint32_t pad = 0;
    float opacity = 1.0F;

    // Plain text (no outline, no box, not a serial number) needs only the alpha of each coverage
    // value: its pixels are the text colour, so the per-pixel colouring is skipped.
    std::optional<std::array<std::uint8_t, 256>> plain_alpha;

    void composite(const PixelRect& tile, const std::vector<std::uint8_t>& mask,
                   const std::vector<std::uint8_t>& outline_mask, image::BgraImage& target) const {
        if (plain_alpha) {
            composite_plain(tile, mask, target);
            return;
        }
        const OutputProjection& p = painter.projection;
        for (std::uint32_t row = 0; row < tile.height; ++row) {
            const std::uint32_t py = tile.y + row;
            const float sy = (static_cast<float>(py) + 0.5F + p.offset_y) / p.scale_y + static_cast<float>(p.source.y);
            for (std::uint32_t column = 0; column < tile.width; ++column) {
                const std::size_t k = static_cast<std::size_t>(row + pad) * work.width + column + pad;
                const std::uint32_t px = tile.x + column;
                const annotation::Point centre{(static_cast<float>(px) + 0.5F + p.offset_x) / p.scale_x + static_cast<float>(p.source.x), sy};
                std::uint8_t pixel[4] = {0, 0, 0, 0};
                if (!painter.paint(centre, mask[k], outline_mask.empty() ? 0 : outline_mask[k], pixel)) continue;
                // Rounded to a whole 8-bit step, as in plain_alpha_table, so both routes treat
                // opacity alike.
                const auto alpha = static_cast<float>(std::lround(static_cast<float>(pixel[3]) * opacity));
                std::uint8_t* destination = &target.pixels[(static_cast<std::size_t>(py) * target.width + px) * 4];
                blend_bgra_pixel(destination, pixel[0], pixel[1], pixel[2], alpha / 255.0F);
            }
        }
    }

    // Opacity must lie in 0 to 1 for the entries to fit a byte; at 0.5 coverage 200 becomes 100.
    static std::array<std::uint8_t, 256> plain_alpha_table(float opacity) {
        std::array<std::uint8_t, 256> table{};
        for (std::size_t c = 0; c < table.size(); ++c)
            table[c] = static_cast<std::uint8_t>(std::lround(static_cast<float>(c) * opacity));
        return table;
    }

private:
    void composite_plain(const PixelRect& tile, const std::vector<std::uint8_t>& mask, image::BgraImage& target) const {
        const std::uint32_t colour = painter.object.style.color;
        const auto blue = static_cast<std::uint8_t>(colour & 0xFF), green = static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                   red = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
        for (std::uint32_t row = 0; row < tile.height; ++row) {
            const std::uint8_t* coverage = mask.data() + static_cast<std::size_t>(row + pad) * work.width + pad;
            std::uint8_t* destination = &target.pixels[(static_cast<std::size_t>(tile.y + row) * target.width + tile.x) * 4];
            for (std::uint32_t column = 0; column < tile.width; ++column, destination += 4) {
                const std::uint8_t alpha = (*plain_alpha)[coverage[column]];
                if (alpha != 0) blend_bgra_pixel(destination, blue, green, red, static_cast<float>(alpha) / 255.0F);
            }
        }
    }
};

core::Result<TextWorkArea> check_text_work_area(std::uint32_t region_width, std::uint32_t region_height, std::uint32_t pad,
                                                std::uint32_t tile_width) {
    if (pad > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return budget_error("目标文字描边尺寸溢出");
    // The region can be narrower than a tile, so the smaller of the two is padded: a region 3000
    // wide with tile width 2048 and pad 6 needs 2060. The sums are 64-bit because they can exceed
    // 32 bits.
    const std::uint64_t w = std::uint64_t{std::min(region_width, tile_width)} + 2 * std::uint64_t{pad};
    const std::uint64_t h = std::uint64_t{std::min(region_height, kTextBandRows)} + 2 * std::uint64_t{pad};
    if (w > std::numeric_limits<std::uint32_t>::max() || h > std::numeric_limits<std::uint32_t>::max())
        return budget_error("目标文字工作区尺寸溢出");
    // Both sides are below 2^33, so neither product can overflow 64 bits.
    const std::uint64_t total = w * h * 10 + std::max(w, h) * 32;
    // The estimate charges 10 bytes per pixel and 32 per step of the longer side: 2060 × 1000
    // comes to 20,665,920 bytes and fits, while 8000 × 1000 needs over 80 million and is refused.
    if (w > 2147483647U || h > 2147483647U || total > kWorkAreaBudget)
        return budget_error("目标文字描边超过 64 MiB 临时缓冲预算");
    return TextWorkArea{tile_width, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

}  // namespace

// Outline width in output pixels plus 3, rounded up: scale 2 and width 1.5 give 6, no outline
// gives 3. A negative or NaN result becomes 0, and a huge one is capped here and then refused by
// check_text_work_area.
std::uint32_t text_work_area_pad(float max_scale, float outline_width) {
    const double pad = std::ceil(static_cast<double>(max_scale) * outline_width + 3.0);
    if (!(pad >= 0.0)) return 0;
    return static_cast<std::uint32_t>(std::min(pad, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

// Wide tiles are tried first, and narrow ones only if those break a limit, since a large pad
// weighs on both sides of the area. If both fail, the error of the second attempt is returned.
core::Result<TextWorkArea> plan_text_work_area(std::uint32_t region_width, std::uint32_t region_height, std::uint32_t pad) {
    if (auto wide = check_text_work_area(region_width, region_height, pad, 2048)) return wide;
    return check_text_work_area(region_width, region_height, pad, 512);
}

core::Result<void> render_projected_text(const annotation::AnnotationObject& object, image::BgraImage& target,
                                         const OutputProjection& projection) {
    BRIVANTA_TRY_VOID(validate_target_text(object, projection));
    // Tested by division, so the byte count multiplied out in the next check cannot wrap and match
    // by accident.
    if (target.width != 0 && std::uint64_t{target.height} * 4 > std::numeric_limits<std::uint64_t>::max() / target.width)
        return text_error("目标文字图片尺寸溢出");
    if (target.width != projection.output_width || target.height != projection.output_height ||
        target.pixels.size() != static_cast<std::size_t>(target.width) * target.height * 4) {
        return text_error("目标文字图片尺寸无效");
    }
    const annotation::Tool tool = object.tool;
    const annotation::AnnotationStyle& s = object.style;
    const annotation::Rect b = annotation::annotation_bounds(object);
    // Written as negated comparisons so that NaN sizes also draw nothing.
    if (!(b.width > 0.0F) || !(b.height > 0.0F)) return core::ok();
    const float outline = s.text.outline && tool != annotation::Tool::Serial ? s.text.outline_width : 0.0F;
    const float max_scale = std::max(projection.scale_x, projection.scale_y);
    // Strokes are widened in document units and then scaled, with 2 output pixels on top: stroke
    // width 2, outline 4 and scale 2 give (4 + 3) × 2 + 2 = 16.
    const float margin = (std::max(s.width, outline) + 3.0F) * max_scale + 2.0F;
    const auto region = project_rect_to_output(projection, annotation::annotation_rotated_bounds(object), margin);
    if (!region) return core::ok();
    const std::uint32_t pad = text_work_area_pad(max_scale, outline);
    BRIVANTA_TRY(const TextWorkArea work, plan_text_work_area(region->width, region->height, pad));

    // One surface serves every tile; it is cleared before each.
    const auto hold = text::lock_text();
    BRIVANTA_TRY(const text::Font font, annotation::create_text_font(s));
    auto surface = text::GlyphCanvas::create(work.width, work.height, text::CanvasFormat::coverage);
    if (!surface) return budget_error("目标文字工作区内存不足");
    // The text engine addresses text positions as int.
    if (text::utf16_length(object.text) > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return text_error("目标文字超过 2147483647 个 UTF-16 单元");
    std::optional<annotation::TextLayout> layout;
    if (tool == annotation::Tool::Text) {
        BRIVANTA_TRY(annotation::TextLayout laid_out, annotation::layout_text_lines(font, object));
        layout.emplace(std::move(laid_out));
    }
    const annotation::Rect tiling = tool == annotation::Tool::Watermark ? watermark_tiling_area(object) : annotation::Rect{};
    float watermark_reach = 0.0F;
    if (tool == annotation::Tool::Watermark && !object.text.empty()) {
        // How far a copy may extend from its origin, in document units. Too small a value would
        // drop copies whose ends still reach a tile, leaving cuts at tile edges.
        watermark_reach = 2 * s.font_size + std::fabs(font.advance(object.text)) + std::fabs(font.height());
    }
    const bool box = tool == annotation::Tool::Text && s.text.background;
    const float opacity = std::clamp(s.opacity, 0.0F, 1.0F);
    TileCompositor compositor{{object, projection, b, annotation::annotation_rotation(object), box}, work, pad, opacity, std::nullopt};
    if (outline <= 0.0F && tool != annotation::Tool::Serial && !box) compositor.plain_alpha = TileCompositor::plain_alpha_table(opacity);
    std::vector<std::uint8_t> mask(std::size_t{work.width} * work.height);
    std::vector<std::uint8_t> outline_mask;

    // 64-bit positions, so stepping past a region that ends near 2^32 cannot wrap round.
    const std::uint64_t region_right = std::uint64_t{region->x} + region->width;
    const std::uint64_t region_bottom = std::uint64_t{region->y} + region->height;
    for (std::uint64_t band_top = region->y; band_top < region_bottom; band_top += kTextBandRows) {
        for (std::uint64_t tile_left = region->x; tile_left < region_right; tile_left += work.tile_width) {
            const PixelRect tile{static_cast<std::uint32_t>(tile_left), static_cast<std::uint32_t>(band_top),
                                         static_cast<std::uint32_t>(std::min<std::uint64_t>(work.tile_width, region_right - tile_left)),
                                         static_cast<std::uint32_t>(std::min<std::uint64_t>(kTextBandRows, region_bottom - band_top))};
            // The work area starts pad pixels before the tile, which can be negative: tile_left 0
            // with pad 6 gives −6. Hence the doubles, as unsigned values would wrap.
            const double tile_x = static_cast<double>(tile_left) - pad, tile_y = static_cast<double>(band_top) - pad;
            const text::Transform transform =
                projected_text_transform(object, projection, tile_x, tile_y, tool == annotation::Tool::Watermark ? &tiling : nullptr);
            auto [span_top, span_bottom] = std::pair{-kInfinity, kInfinity};
            if (layout) {
                // The layout top is rounded just as in the drawing call below; otherwise the range
                // and the drawn lines would be offset from each other.
                std::tie(span_top, span_bottom) = text_tile_span(transform, work.width, work.height, std::round(b.y));
                // A tile that no line touches can be skipped, unless a background box has to be
                // painted there.
                if (!box && !annotation::text_lines_touch_band(*layout, span_top, span_bottom)) continue;
            }
            surface->fill({0, 0, 0, 0});
            {
                // The painter lives in an inner block and is destroyed before the surface's rows
                // are read. Its colour does not reach the target; the compositor takes that from
                // the object's style.
                text::TextPainter painter(*surface, {0, 0, 0, 255}, transform);
                if (layout) {
                    annotation::draw_text_lines_in_band(*layout, painter, static_cast<int>(std::lround(b.x)),
                                                        static_cast<int>(std::lround(b.y)), span_top, span_bottom);
                } else if (tool == annotation::Tool::Serial) {
                    // Each edge is truncated on its own and the size is their difference: x = 10.7
                    // with width 20.6 gives 10 and 31, so 21 wide.
                    const core::Rect<double> disc{std::trunc(b.x), std::trunc(b.y), std::trunc(b.x + b.width) - std::trunc(b.x),
                                                  std::trunc(b.y + b.height) - std::trunc(b.y)};
                    painter.draw_in_box(font, object.text, disc, text::BoxLayout::centred_line);
                } else if (!object.text.empty()) {
                    const WatermarkTile reach{tiling, watermark_reach,
                                              work_area_footprint(object, projection, tile_x, tile_y, work.width, work.height)};
                    draw_watermark(painter, object, reach, font);
                }
            }
            for (std::uint32_t y = 0; y < work.height; ++y)
                std::copy_n(surface->row(y).data(), work.width, mask.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * work.width));
            if (outline > 0.0F) {
                outline_mask = projected_outline_coverage(mask, work.width, work.height, outline, projection.scale_x,
                                                          projection.scale_y);
            }
            // Tiles do not overlap and only their own pixels are written, so no region pixel is
            // blended twice, which would make translucent text too strong at the seams.
            compositor.composite(tile, mask, outline_mask, target);
        }
    }
    return core::ok();
}

}  // namespace brivanta::render
