/*
 * Produces the pixels of a presented pin: content tiles, shadow tiles and the patch around a
 * sampled colour. Content goes through render_presented_region, which copies or resamples the
 * source and then cuts the corners; both the tile renderer and the colour sampler call it. The
 * shadow is computed pixel by pixel from the geometry and needs no source. Images are BGRA with
 * colour not multiplied by alpha, and each tile carries the device rectangle it belongs to. No
 * state is kept between calls.
 */
#include "pin_window/chrome/pin_presentation_preview.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "pin/content/plane_resampler.hpp"
#include "pin_window/chrome/appearance_paint.hpp"
#include "render/zoomed_projection.hpp"
#include "selection_finish/rendering.hpp"

namespace brivanta::pin_window {
namespace {

using core::Error;

constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();

// Computed in 64 bits, because x + width of a valid rectangle can lie beyond the 32-bit range.
std::int64_t right_of(const DesktopRect& r) { return std::int64_t{r.x} + r.width; }
std::int64_t bottom_of(const DesktopRect& r) { return std::int64_t{r.y} + r.height; }

// Right and bottom edges are exclusive, so rectangles that only touch have no common part and give
// nullopt.
std::optional<DesktopRect> meet(const DesktopRect& a, const DesktopRect& b) {
    const std::int64_t left = std::max<std::int64_t>(a.x, b.x);
    const std::int64_t top = std::max<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::min(right_of(a), right_of(b));
    const std::int64_t bottom = std::min(bottom_of(a), bottom_of(b));
    if (right <= left || bottom <= top) return std::nullopt;
    return DesktopRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

// Builds a rectangle from its edges, with nullopt for an empty span. The casts do not check the
// range, so callers must pass edges that fit the 32-bit fields.
std::optional<DesktopRect> span_rect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    if (right <= left || bottom <= top) return std::nullopt;
    return DesktopRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

// The rectangle lies on whole source pixels at scale 1 inside the one plane that covers the
// whole domain: its rows are copied rather than resampled, which gives the same bytes.
std::optional<image::BgraImage> copy_unscaled(const AppearanceGeometry& g, const pin::PlaneSource& source,
                                              const render::OutputProjection& projection) {
    // Both scales are tested because the projection holds the float version: a double very close
    // to 1 can narrow to exactly 1.0f.
    if (g.scale_x != 1 || g.scale_y != 1 || projection.scale_x != 1.0f || projection.scale_y != 1.0f) return std::nullopt;
    if (source.planes.size() != 1 || source.overlay || source.fill) return std::nullopt;
    const pin::SourcePlane& plane = source.planes.front();
    // The byte count must match exactly, since the row copy below computes its addresses from
    // width and height alone.
    const bool whole = plane.x == 0 && plane.y == 0 && plane.width == source.domain.width &&
                       plane.height == source.domain.height &&
                       plane.pixels.size() == std::size_t{plane.width} * plane.height * 4;
    const double ox = projection.offset_x;
    const double oy = projection.offset_y;
    // A fractional offset would put each output pixel across several source pixels, and that needs
    // the resampler.
    if (!whole || ox != std::floor(ox) || oy != std::floor(oy)) return std::nullopt;
    const double left = projection.source.x + ox;
    const double top = projection.source.y + oy;
    // A target that reaches past the plane is left to the resampler, because memcpy would read
    // outside the buffer.
    if (left < 0 || top < 0 || left + projection.output_width > plane.width ||
        top + projection.output_height > plane.height) {
        return std::nullopt;
    }
    image::BgraImage out;
    out.width = projection.output_width;
    out.height = projection.output_height;
    out.pixels.resize(std::size_t{out.width} * out.height * 4);
    const std::size_t row_bytes = std::size_t{out.width} * 4;
    for (std::uint32_t j = 0; j < out.height; ++j) {
        const std::size_t from = ((static_cast<std::size_t>(top) + j) * plane.width + static_cast<std::size_t>(left)) * 4;
        std::memcpy(&out.pixels[j * row_bytes], &plane.pixels[from], row_bytes);
    }
    // Pixels with zero alpha are stored as four zero bytes, so no leftover colour survives in
    // them. apply_corner_coverage does the same for pixels it cuts away entirely.
    for (std::size_t k = 0; k < out.pixels.size(); k += 4) {
        if (out.pixels[k + 3] == 0) std::memset(&out.pixels[k], 0, 4);
    }
    return out;
}

// Cuts the rounded corners (and any partly covered edge) into the rendered rectangle. Pixels a
// whole device pixel inside a straight edge are covered fully and are not sampled.
void apply_corner_coverage(image::BgraImage& image, const AppearanceGeometry& g, const DesktopRect& rect) {
    const double left = g.origin_x;
    const double top = g.origin_y;
    const double right = left + g.content_width * g.scale_x;
    const double bottom = top + g.content_height * g.scale_y;
    // The extra pixel widens the corner band beyond the radius, so that the soft edge of the curve
    // is sampled too.
    const double corner_x = g.radius * g.scale_x + 1;
    const double corner_y = g.radius * g.scale_y + 1;
    for (std::uint32_t j = 0; j < image.height; ++j) {
        const double py = static_cast<double>(rect.y) + j + 0.5;
        // Positions are pixel centres. With the top edge at 10, row 10 has its centre at 10.5 and
        // is sampled, while row 11 at 11.5 can count as inside.
        const bool row_inside = py >= top + 1 && py <= bottom - 1;
        const bool row_in_corner_band = py < top + corner_y || py > bottom - corner_y;
        for (std::uint32_t i = 0; i < image.width; ++i) {
            const double px = static_cast<double>(rect.x) + i + 0.5;
            const bool inside = row_inside && px >= left + 1 && px <= right - 1 &&
                                !(row_in_corner_band && (px < left + corner_x || px > right - corner_x));
            if (inside) continue;
            std::uint8_t* p = &image.pixels[(std::size_t{j} * image.width + i) * 4];
            // Coverage scales the alpha and leaves the colour bytes as they are, which is right
            // for colour that is not premultiplied.
            const std::uint8_t alpha = selection_finish::round_alpha(rounded_rect_coverage(g, px, py) * p[3]);
            if (alpha == 0) {
                std::memset(p, 0, 4);
            } else {
                p[3] = alpha;
            }
        }
    }
}

}  // namespace

// Adding 127 before the division rounds to the nearest value: 200 at alpha 128 is 25727 / 255, so
// 100. The bytes are read as B, G, R, A and packed as 0xRRGGBB.
std::uint32_t colour_over_black(const std::uint8_t* p) {
    const auto weigh = [a = p[3]](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
    return (weigh(p[2]) << 16) | (weigh(p[1]) << 8) | weigh(p[0]);
}

// One plane at (0, 0) that spans the whole domain, which is the layout copy_unscaled looks for, so
// a frame shown at scale 1 on whole pixels can skip resampling.
pin::PlaneSource frame_plane_source(const image::BgraImage& frame) {
    pin::PlaneSource source;
    source.planes.push_back({frame.pixels, 0, 0, frame.width, frame.height});
    source.domain = {0, 0, frame.width, frame.height};
    return source;
}

// The rectangle is in the same device coordinates as the geometry's origin and may be at most one
// tile in size. Larger areas have to be cut first, as plan_preview_target_tiles does.
core::Result<image::BgraImage> render_presented_region(const AppearanceGeometry& g, const pin::PlaneSource& source,
                                                       const DesktopRect& rect) {
    // Only the error matters here: the source domain must itself be a valid projection before any
    // part of it is rendered.
    BRIVANTA_TRY_VOID(render::zoomed_output_projection({0, 0, source.domain.width, source.domain.height}, 1.0f));
    const PixelRect& content = g.content;
    if (std::uint64_t{content.x} + content.width > source.domain.width ||
        std::uint64_t{content.y} + content.height > source.domain.height) {
        return Error::internal("贴图外观内容超出底图");
    }
    if (rect.width < 1 || rect.width > kPreviewTileSide || rect.height < 1 || rect.height > kPreviewTileSide ||
        right_of(rect) > kI32Max || bottom_of(rect) > kI32Max) {
        return Error::internal("贴图目标内容区域为空、溢出或超过 4096 物理像素");
    }
    render::OutputProjection projection;
    projection.source = content;
    // The difference is taken in double and only then narrowed, so a large rect.x and origin do
    // not lose their fraction separately.
    projection.offset_x = static_cast<float>(rect.x - g.origin_x);
    projection.offset_y = static_cast<float>(rect.y - g.origin_y);
    projection.output_width = rect.width;
    projection.output_height = rect.height;
    projection.scale_x = static_cast<float>(g.scale_x);
    projection.scale_y = static_cast<float>(g.scale_y);
    image::BgraImage image;
    if (auto copied = copy_unscaled(g, source, projection)) {
        image = std::move(*copied);
    } else {
        BRIVANTA_TRY(image, pin::resample_plane_source(source, projection));
    }
    // Runs after both branches, since neither the copy nor the resampler is given the corner
    // radius.
    apply_corner_coverage(image, g, rect);
    return image;
}

// All tiles or an error: the first tile that fails ends the call and the ones already rendered are
// dropped. The plan comes first, so an area over the pixel cap is refused before any rendering.
core::Result<std::vector<PreviewTile>> render_preview_tile_images(const AppearanceGeometry& geometry,
                                                                  const pin::PlaneSource& source,
                                                                  const PixelRect& visible) {
    BRIVANTA_TRY(const auto rects, plan_preview_target_tiles(geometry, visible));
    std::vector<PreviewTile> tiles;
    tiles.reserve(rects.size());
    for (const DesktopRect& rect : rects) {
        BRIVANTA_TRY(auto image, render_presented_region(geometry, source, rect));
        tiles.push_back({rect, ui::RenderImage::from_image(std::move(image))});
    }
    return tiles;
}

// An absent or invisible shadow and a frame beyond the raster limits all give an empty list, so a
// caller cannot tell these cases apart.
std::vector<PreviewTile> render_appearance_shadow(const AppearanceGeometry& g, const DesktopRect& clip) {
    SelectionFinishStyle style = g.style;
    if (style.shadow == 0 || !selection_finish::shadow_is_visible(style)) return {};
    const double margin = selection_finish::compute_selection_finish_margins(style).left;
    auto framed = snap_preview_raster_rect(g.origin_x - margin * g.scale_x, g.origin_y - margin * g.scale_y,
                                           (g.content_width + 2 * margin) * g.scale_x,
                                           (g.content_height + 2 * margin) * g.scale_y);
    if (!framed) return {};
    const DesktopRect& f = *framed;
    // Inside the content less a radius on every side the shadow is nothing: the band around it
    // is drawn as four strips.
    const auto inner = span_rect(static_cast<std::int64_t>(std::ceil(g.origin_x + g.radius * g.scale_x)),
                                 static_cast<std::int64_t>(std::ceil(g.origin_y + g.radius * g.scale_y)),
                                 static_cast<std::int64_t>(std::floor(g.origin_x + (g.content_width - g.radius) * g.scale_x)),
                                 static_cast<std::int64_t>(std::floor(g.origin_y + (g.content_height - g.radius) * g.scale_y)));
    std::vector<std::optional<DesktopRect>> strips;
    // When the radius takes up the content's whole width or height there is no inner area, and the
    // full frame is computed as one strip.
    if (!inner) {
        strips.push_back(f);
    } else {
        const DesktopRect& i = *inner;
        // Content of 100 × 60 at (20, 20) with scale 1, radius 10 and margin 20 has the frame 0, 0
        // to 140, 100 and the inner area 30, 30 to 110, 70. The top and bottom strips take the
        // full width, the side strips only rows 30 to 70. No pixel is in two strips, which would
        // darken a translucent shadow.
        strips = {span_rect(f.x, f.y, right_of(f), i.y), span_rect(f.x, bottom_of(i), right_of(f), bottom_of(f)),
                  span_rect(f.x, i.y, i.x, bottom_of(i)), span_rect(right_of(i), i.y, right_of(f), bottom_of(i))};
    }
    std::vector<PreviewTile> tiles;
    for (const auto& strip : strips) {
        if (!strip) continue;
        // Clipping comes before the tiles are cut, so no colour is computed for pixels outside the
        // clip.
        const auto shown = meet(*strip, clip);
        if (!shown) continue;
        for (const DesktopRect& part : cut_preview_tiles(*shown)) {
            image::BgraImage image;
            image.width = part.width;
            image.height = part.height;
            image.pixels.resize(std::size_t{part.width} * part.height * 4);
            std::uint8_t* p = image.pixels.data();
            for (std::uint32_t j = 0; j < part.height; ++j) {
                for (std::uint32_t k = 0; k < part.width; ++k, p += 4) {
                    const std::uint32_t argb = appearance_effect_colour(g, static_cast<double>(part.x) + k + 0.5,
                                                                        static_cast<double>(part.y) + j + 0.5,
                                                                        AppearanceEffect::shadow);
                    // The colour arrives as 0xAARRGGBB, so taking it from the lowest byte up gives
                    // the B, G, R, A order of the image.
                    p[0] = static_cast<std::uint8_t>(argb);
                    p[1] = static_cast<std::uint8_t>(argb >> 8);
                    p[2] = static_cast<std::uint8_t>(argb >> 16);
                    p[3] = static_cast<std::uint8_t>(argb >> 24);
                }
            }
            tiles.push_back({part, ui::RenderImage::from_image(std::move(image))});
        }
    }
    return tiles;
}

// An empty sample means there is no colour at that point: outside the content, in a fully
// transparent pixel or at a position that is not finite. An error is kept for coordinates beyond
// 32 bits and for failed rendering.
core::Result<std::optional<PresentedSample>> sample_presented_colour(const AppearanceGeometry& g,
                                                                     const pin::PlaneSource& source, double x,
                                                                     double y) {
    using Sample = std::optional<PresentedSample>;
    if (!std::isfinite(x) || !std::isfinite(y)) return Sample{};
    const double cx = std::floor(x);
    const double cy = std::floor(y);
    if (cx < kI32Min || cx > kI32Max || cy < kI32Min || cy > kI32Max) {
        return Error::internal("取色客户区像素坐标溢出");
    }
    // The clamp works on doubles before the cast, because a strongly scaled content can have edges
    // that no integer type here could hold.
    const auto saturate = [](double v) {
        return static_cast<std::int64_t>(std::clamp(v, static_cast<double>(kI32Min), static_cast<double>(kI32Max)));
    };
    // Rounded outwards like snap_preview_raster_rect, so partly covered edge pixels can be
    // sampled.
    const std::int64_t left = saturate(std::floor(g.origin_x));
    const std::int64_t top = saturate(std::floor(g.origin_y));
    const std::int64_t right = saturate(std::ceil(g.content_width * g.scale_x + g.origin_x));
    const std::int64_t bottom = saturate(std::ceil(g.content_height * g.scale_y + g.origin_y));
    const auto column = static_cast<std::int64_t>(cx);
    const auto row = static_cast<std::int64_t>(cy);
    if (column < left || row < top || column >= right || row >= bottom) return Sample{};
    // The patch reaches 7 columns and 4 rows to each side, 15 × 9 in all, and is cut at the
    // content's edges.
    const std::int64_t x0 = std::max(column - 7, left);
    const std::int64_t y0 = std::max(row - 4, top);
    const auto patch_rect = span_rect(x0, y0, std::min(right, column + 8), std::min(bottom, row + 5));
    if (!patch_rect) return Sample{};
    BRIVANTA_TRY(auto patch, render_presented_region(g, source, *patch_rect));
    PresentedSample sample;
    // The sampled pixel is not always in the middle of the patch: 3 columns from the left edge, x0
    // equals left and the column is 3 instead of 7.
    sample.column = static_cast<std::uint32_t>(column - x0);
    sample.row = static_cast<std::uint32_t>(row - y0);
    const std::uint8_t* p = &patch.pixels[(std::size_t{sample.row} * patch.width + sample.column) * 4];
    // A pixel cut away by a rounded corner counts as outside the content.
    if (p[3] == 0) return Sample{};
    // The colour is read before the patch is moved, because p points into the patch's pixels.
    sample.rgb = colour_over_black(p);
    sample.patch = std::move(patch);
    return Sample{std::move(sample)};
}

}  // namespace brivanta::pin_window
