/*
 * Draws a Text or Serial annotation into an image of its pixel bounds. An unrotated object goes
 * through draw_coverage, and its coverage bytes are then either coloured by paint_text_coverage or
 * blended as white onto the disc of a Serial object. A rotated object takes the same path as an
 * unrotated copy on a canvas of its own, and each destination pixel then looks up its colour
 * there. If that canvas would need too much memory, the object is drawn straight into place. When
 * annotation_pixel_bounds finds no rectangle, the result is empty, not an error.
 */
#include "render/text_raster.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "annotation/object_geometry.hpp"
#include "annotation/text/format.hpp"
#include "annotation/text/layout.hpp"
#include "render/projected_text.hpp"
#include "render/scene_shapes.hpp"
#include "render/text_paint.hpp"
#include "text/canvas.hpp"
#include "text/lock.hpp"
#include "text/painter.hpp"

namespace brivanta::render {

namespace {

using annotation::Tool;
using DrawnText = std::optional<std::pair<PixelRect, BgraImage>>;

core::Error text_error(const char* zh) { return render_error(core::ErrorKind::internal, zh); }

std::int32_t saturate(float value) {
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(static_cast<double>(value), -2147483648.0, 2147483647.0));
}

// Draws the text laid out over `r` white on black into a surface showing `surface` (a part of
// `r`) and returns the coverage (the largest of B, G and R) of each of its pixels.
core::Result<std::vector<std::uint8_t>> draw_coverage(const annotation::AnnotationObject& object, const PixelRect& r,
                                                      const PixelRect& surface_rect) {
    if (surface_rect.width == 0 || surface_rect.height == 0 || surface_rect.width > 2147483647u ||
        surface_rect.height > 2147483647u)
        return text_error("文字绘制尺寸无效");
    // Held until the function returns, so creating the font, drawing and reading the pixels back
    // all happen under one lock.
    const auto hold = text::lock_text();
    BRIVANTA_TRY(const text::Font font, annotation::create_text_font(object.style));
    auto surface = text::GlyphCanvas::create(surface_rect.width, surface_rect.height, text::CanvasFormat::screen);
    if (!surface) return text_error("文字绘制位图没有像素缓冲");
    // White ink on black: coverage is the strongest channel of each pixel afterwards.
    surface->fill({0, 0, 0, 255});
    {
        // Drawing uses coordinates relative to r, and the translation moves them to the part the
        // surface shows: with r.x = 10 and surface_rect.x = 14 the glyphs shift by -4. The
        // enclosing block ends the painter's life before the rows are read.
        text::TextPainter painter(*surface, {255, 255, 255, 255},
                                  text::Transform::translation(static_cast<double>(r.x) - surface_rect.x,
                                                               static_cast<double>(r.y) - surface_rect.y));
        const annotation::Rect b = annotation::annotation_rotated_bounds(object);
        switch (object.tool) {
            case Tool::Serial: {
                // The box's edges, not its size, are taken to whole pixels, as the projected renderer
                // does: truncating the width would move the number off centre.
                const std::int32_t left = saturate(b.x - static_cast<float>(r.x));
                const std::int32_t top = saturate(b.y - static_cast<float>(r.y));
                // With b.x - r.x = 0.6 and a width of 20.6 the edges become 0 and 21, so the box
                // is 21 wide; cutting the width alone would give 20.
                const std::int32_t right = saturate(b.x + b.width - static_cast<float>(r.x));
                const std::int32_t bottom = saturate(b.y + b.height - static_cast<float>(r.y));
                // Subtracting in double keeps the size from overflowing when the edges were
                // saturated at opposite ends of the int32 range.
                const core::Rect<double> box{static_cast<double>(left), static_cast<double>(top),
                                             static_cast<double>(right) - left, static_cast<double>(bottom) - top};
                painter.draw_in_box(font, object.text, box, text::BoxLayout::centred_line);
                break;
            }
            default: {
                BRIVANTA_TRY(const annotation::TextLayout layout, annotation::layout_text_lines(font, object));
                const annotation::Rect u = annotation::annotation_bounds(object);
                annotation::draw_text_lines(layout, painter, static_cast<int>(std::lround(u.x - static_cast<float>(r.x))),
                                            static_cast<int>(std::lround(u.y - static_cast<float>(r.y))));
                break;
            }
        }
    }
    const std::uint32_t w = surface_rect.width;
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w) * surface_rect.height);
    for (std::uint32_t y = 0; y < surface_rect.height; ++y) {
        const auto* row = surface->row(y).data();
        for (std::uint32_t x = 0; x < w; ++x) coverage[static_cast<std::size_t>(y) * w + x] = coverage_from_text_pixel(row + x * 4);
    }
    return coverage;
}

core::Result<DrawnText> rasterize_unrotated(const annotation::AnnotationObject& object, const PixelRect& canvas) {
    const auto r = annotation_pixel_bounds(object, canvas);
    if (!r) return DrawnText{};
    BRIVANTA_TRY(const auto coverage, draw_coverage(object, *r, *r));
    if (object.tool != Tool::Serial) return DrawnText{std::pair{*r, paint_text_coverage(object, *r, coverage)}};
    // The loop below uses one index for both buffers, so the disc image has to match r in width,
    // height and row order. Without a disc the number is not drawn either.
    auto disc = rasterize_shape_layer(object, canvas);
    if (!disc) return DrawnText{};
    BgraImage& image = disc->second;
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        const float c = static_cast<float>(coverage[i]) / 255.0f;
        if (c <= 0.0f) continue;
        // Only the three colour channels move towards white; alpha stays that of the disc, so ink
        // cannot show where the disc is transparent. A channel of 100 under coverage 128 becomes
        // 100 × 0.498 + 128, about 177.8, before rounding.
        for (std::size_t k = 0; k < 3; ++k) {
            std::uint8_t& v = image.pixels[i * 4 + k];
            v = round_to_byte(static_cast<float>(v) * (1.0f - c) + 255.0f * c);
        }
    }
    return DrawnText{std::pair{*r, std::move(image)}};
}

// Reads the local image bilinearly at (lx, ly) (pixel centres at +0.5), weighting by alpha.
void sample_bilinear(const BgraImage& local, float lx, float ly, std::uint8_t* out) {
    // The caller has already taken off the half pixel, so lx = 3.0 reads column 3 alone, while
    // 3.25 gives column 3 a weight of 0.75 and column 4 a weight of 0.25.
    const float fx0 = std::floor(lx), fy0 = std::floor(ly);
    const float fx = lx - fx0, fy = ly - fy0;
    const auto x0 = static_cast<std::int64_t>(fx0), y0 = static_cast<std::int64_t>(fy0);
    const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const std::int64_t xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
    float s = 0.0f, sums[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        // Neighbours outside the image count as transparent, which fades the edge instead of
        // repeating the border pixels.
        if (xs[k] < 0 || ys[k] < 0 || xs[k] >= local.width || ys[k] >= local.height) continue;
        const std::uint8_t* p = local.pixels.data() + (static_cast<std::size_t>(ys[k]) * local.width + static_cast<std::size_t>(xs[k])) * 4;
        const float w = weights[k] * static_cast<float>(p[3]);
        s += w;
        for (int c = 0; c < 3; ++c) sums[c] += w * static_cast<float>(p[c]);
    }
    // The sum s is the sampled alpha on a 0 to 255 scale. At zero there is no colour to recover
    // and the division below would fail, so the output pixel keeps what it held.
    if (!(s > 0.0f)) return;
    // Dividing by s turns the alpha-weighted sum back into straight colour: halfway between an
    // opaque 255 and a transparent pixel, s is 127.5 and the channel stays 255 instead of
    // darkening.
    for (int c = 0; c < 3; ++c) out[c] = round_to_byte(sums[c] / s);
    out[3] = round_to_byte(s);
}

// Text too large for a local surface is drawn rotated straight into an image of its place by the
// projected text renderer, which works in bounded tiles (and checks the object first).
core::Result<DrawnText> rasterize_in_place(const annotation::AnnotationObject& object, const PixelRect& r) {
    BgraImage image = new_bgra_image(r);
    BRIVANTA_TRY_VOID(render_projected_text(object, image, OutputProjection::identity(r)));
    return DrawnText{std::pair{r, std::move(image)}};
}

}  // namespace

core::Result<DrawnText> rasterize_rotated_text(const annotation::AnnotationObject& object, const PixelRect& canvas) {
    if (object.text.size() >= (std::size_t{1} << 31)) return text_error("文字绘制尺寸无效");
    // An exact zero skips the resampling further down, which would soften the glyphs. A NaN
    // rotation does not equal zero and is refused by the finite check.
    if (object.rotation == 0.0f) return rasterize_unrotated(object, canvas);
    const annotation::Rect b = annotation::annotation_bounds(object);
    const auto& s = object.style;
    // fmax: a width that is not a number gives way to the other value, as it counts as 0 elsewhere.
    const float d = std::fmax(s.width, s.text.outline ? s.text.outline_width : 0.0f) + 3.0f;
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height) ||
        !std::isfinite(object.rotation) || !std::isfinite(d) || d < 0.0f)
        return text_error("旋转文字局部绘制尺寸无效");
    const auto r = annotation_pixel_bounds(object, canvas);
    if (!r) return DrawnText{};
    // The margin d goes on both sides and the size is rounded up to whole pixels: a width of 100.2
    // with d = 5 gives 111.
    const double m = std::max(1.0, std::ceil(static_cast<double>(b.width) + 2.0 * d));
    const double n = std::max(1.0, std::ceil(static_cast<double>(b.height) + 2.0 * d));
    const double longer = std::max(m, n);
    // The estimate is computed in double, so large sizes cannot wrap around. A 2000 × 2000 canvas
    // comes to 56,064,000 and is drawn locally; 2200 × 2200 comes to more than 67,760,000, above
    // the budget of 67,108,864, and is drawn in place.
    if (m * n * 14.0 + longer * 32.0 >= static_cast<double>(kRotatedTextBudgetBytes) + 1.0 || m > 2147483648.0 || n > 2147483648.0)
        return rasterize_in_place(object, *r);
    annotation::AnnotationObject local = object;
    local.rotation = 0.0f;
    // Puts the corner of the unrotated bounds at (d, d), leaving the margin free on the left and
    // top as well.
    annotation::annotation_translate(local, d - b.x, d - b.y);
    BRIVANTA_TRY(const DrawnText drawn, rasterize_unrotated(local, {0, 0, static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(n)}));
    if (!drawn) return DrawnText{};
    const auto& [local_rect, local_image] = *drawn;
    BgraImage image = new_bgra_image(*r);
    for (std::uint32_t y = 0; y < r->height; ++y)
        for (std::uint32_t x = 0; x < r->width; ++x) {
            // Walking the destination and mapping each pixel centre back leaves no holes, which
            // pushing source pixels forward could do.
            const auto u = annotation::annotation_unrotate_point(
                object, {static_cast<float>(r->x + x) + 0.5f, static_cast<float>(r->y + y) + 0.5f});
            // Repeats the shift given to the local copy, then makes the point relative to the
            // local image. With u.x = 110.5, b.x = 100, d = 5 and local_rect.x = 2, the result is
            // 13.0, exactly column 13.
            const float lx = u.x + (d - b.x) - static_cast<float>(local_rect.x) - 0.5f;
            const float ly = u.y + (d - b.y) - static_cast<float>(local_rect.y) - 0.5f;
            sample_bilinear(local_image, lx, ly, image.pixels.data() + (static_cast<std::size_t>(y) * r->width + x) * 4);
        }
    return DrawnText{std::pair{*r, std::move(image)}};
}

}  // namespace brivanta::render
