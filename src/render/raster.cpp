#include "render/raster.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace brivanta::render {

namespace {

std::size_t pixel_offset(std::uint32_t x, std::uint32_t y, std::uint32_t row_width) {
    return (static_cast<std::size_t>(y) * row_width + x) * 4;
}

// Copies the rows of `tile` that meet `rect` into `out`, which holds exactly `rect`.
void copy_tile_rows(BgraImage& out, const PixelRect& rect, const Tile& tile) {
    if (tile.pixels.size() < tile.rect.area() * 4) return;  // a malformed tile covers nothing
    const auto meet = core::intersect(rect, tile.rect);
    if (!meet) return;
    const std::size_t row_bytes = static_cast<std::size_t>(meet->width) * 4;
    for (std::uint32_t y = meet->y; y < meet->y + meet->height; ++y) {
        const auto* from = tile.pixels.data() +
                           pixel_offset(meet->x - tile.rect.x, y - tile.rect.y, tile.rect.width);
        auto* to = out.pixels.data() + pixel_offset(meet->x - rect.x, y - rect.y, rect.width);
        std::memcpy(to, from, row_bytes);
    }
}

}  // namespace

core::Error render_error(core::ErrorKind kind, const std::string& zh) {
    return core::Error::untranslated(kind, zh);
}

BgraImage new_bgra_image(const PixelRect& rect) {
    BgraImage image;
    image.width = rect.width;
    image.height = rect.height;
    image.pixels.assign(static_cast<std::size_t>(rect.area()) * 4, 0);
    return image;
}

BgraImage copy_canvas_region(const BgraImage& image, const PixelRect& shown, const PixelRect& rect) {
    BgraImage out;
    out.width = rect.width;
    out.height = rect.height;
    // Appended row by row: no zeroed buffer to overwrite first.
    out.pixels.reserve(static_cast<std::size_t>(rect.area()) * 4);
    const std::size_t row = static_cast<std::size_t>(rect.width) * 4;
    for (std::uint32_t y = 0; y < rect.height; ++y) {
        const auto* from =
            image.pixels.data() + (static_cast<std::size_t>(rect.y - shown.y + y) * shown.width + (rect.x - shown.x)) * 4;
        out.pixels.insert(out.pixels.end(), from, from + row);
    }
    return out;
}

void blend_bgra_pixel(std::uint8_t* target, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                      float w) {
    if (!(w > 0.0f)) return;
    const float a = static_cast<float>(target[3]) / 255.0f;
    const float keep = a * (1.0f - w);
    const float out = keep + w;
    const std::uint8_t source[3] = {b, g, r};
    for (int c = 0; c < 3; ++c) {
        target[c] = round_to_byte((static_cast<float>(target[c]) * keep +
                                   static_cast<float>(source[c]) * w) /
                                  out);
    }
    target[3] = round_to_byte(out * 255.0f);
}

void blend_colour_into_pixel(std::uint8_t* target, std::uint32_t colour, float coverage) {
    const float w = std::clamp(coverage, 0.0f, 1.0f);
    blend_bgra_pixel(target, static_cast<std::uint8_t>(colour & 0xFF),
                     static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                     static_cast<std::uint8_t>((colour >> 16) & 0xFF), w);
}

void replace_blend_pixel(std::uint8_t* target, const std::uint8_t* source, float t) {
    if (!(t > 0.0f)) return;
    const float w = static_cast<float>(source[3]) / 255.0f;
    const float b = static_cast<float>(target[3]) / 255.0f;
    const float out = t * w + (1.0f - t) * b;
    if (!(out > 0.0f)) {
        std::fill_n(target, 4, std::uint8_t{0});
        return;
    }
    for (int c = 0; c < 3; ++c) {
        target[c] = round_to_byte((static_cast<float>(source[c]) * w * t +
                                   static_cast<float>(target[c]) * b * (1.0f - t)) /
                                  out);
    }
    target[3] = round_to_byte(out * 255.0f);
}

void blit_bgra_region(BgraImage& target, const PixelRect& target_rect, const BgraImage& source,
                      const PixelRect& source_rect) {
    const auto meet = core::intersect(target_rect, source_rect);
    if (!meet) return;
    for (std::uint32_t y = meet->y; y < meet->y + meet->height; ++y) {
        auto* to = target.pixels.data() +
                   pixel_offset(meet->x - target_rect.x, y - target_rect.y, target_rect.width);
        const auto* from = source.pixels.data() + pixel_offset(meet->x - source_rect.x,
                                                               y - source_rect.y,
                                                               source_rect.width);
        for (std::uint32_t i = 0; i < meet->width; ++i, to += 4, from += 4) {
            const std::uint8_t alpha = from[3];
            if (alpha == 0) continue;
            if (alpha == 255) {
                std::memcpy(to, from, 4);
                continue;
            }
            blend_bgra_pixel(to, from[0], from[1], from[2], static_cast<float>(alpha) / 255.0f);
        }
    }
}

BgraImage compose_tile_canvas(const TileSet& set, const PixelRect& rect) {
    BgraImage out;
    out.width = rect.width;
    out.height = rect.height;
    const BgraColour fill = set.background.value_or(BgraColour{0, 0, 0, 255});
    const std::size_t count = static_cast<std::size_t>(rect.area());
    out.pixels.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) std::memcpy(out.pixels.data() + i * 4, fill.data(), 4);
    for (const Tile& tile : set.tiles) copy_tile_rows(out, rect, tile);
    if (set.base) copy_tile_rows(out, rect, *set.base);
    return out;
}

BgraColour sample_tiled_image_pixel(const TileSet& set, float x, float y) {
    BgraColour colour = set.background.value_or(BgraColour{0, 0, 0, 255});
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0.0f || y < 0.0f) return colour;
    // A point beyond the 32-bit canvas stands on its last pixel, as the saturating conversion puts it.
    const auto saturate = [](float v) {
        const double floored = std::floor(static_cast<double>(v));
        return floored >= 4294967295.0 ? std::uint32_t{4294967295u} : static_cast<std::uint32_t>(floored);
    };
    const std::uint32_t px = saturate(x), py = saturate(y);
    const auto probe = [&](const Tile& tile) {
        const PixelRect& r = tile.rect;
        if (px < r.x || py < r.y || px - r.x >= r.width || py - r.y >= r.height) return;
        // A tile shorter than its rectangle still answers for the pixels its bytes hold.
        const std::size_t offset = pixel_offset(px - r.x, py - r.y, r.width);
        if (offset + 4 > tile.pixels.size()) return;
        std::memcpy(colour.data(), tile.pixels.data() + offset, 4);
    };
    for (const Tile& tile : set.tiles) probe(tile);
    if (set.base) probe(*set.base);
    return colour;
}

core::Result<BgraImage> compose_source_region(const LayeredSource& source, const PixelRect& rect) {
    if (!core::fits_within(rect, source.width, source.height) ||
        rect.area() > kComposePixelBudget) {
        return render_error(core::ErrorKind::budget,
                            "截图内容输出超出来源或 3200 万像素预算");
    }
    TileSet set;
    set.background = source.background;
    set.tiles.reserve(source.images.size());
    for (const PlacedImage& placed : source.images) {
        if (!placed.image) continue;
        set.tiles.push_back(Tile{placed.image->pixels,
                                 PixelRect{placed.x, placed.y, placed.image->width,
                                           placed.image->height}});
    }
    return compose_tile_canvas(set, rect);
}

namespace {

// floor(sum / n) for window sums of one window size n, sum ≤ 255 × n. In floats, (sum + 0.5) / n
// lies at least 0.5 / n from an integer while the two roundings move it by at most 256 × 2^-23, so
// truncation is exact for n < 2^14 and vectorises; wider windows divide.
constexpr std::uint32_t kMaxFloatWindow = 16383;
// Calls `body` with the function that divides a sum by `n`, so each loop is built for one of them.
template <typename Body>
void with_window_mean(std::uint32_t n, Body&& body) {
    if (n <= kMaxFloatWindow) {
        const float inverse = 1.0f / static_cast<float>(n);
        body([inverse](std::uint32_t sum) {
            const float mean = (static_cast<float>(static_cast<std::int32_t>(sum)) + 0.5f) * inverse;
            return static_cast<std::uint8_t>(static_cast<std::int32_t>(mean));
        });
    } else {
        body([n](std::uint32_t sum) { return static_cast<std::uint8_t>(sum / n); });
    }
}

// Restores the alpha bytes of `count` pixels, which both passes leave unchanged.
void copy_alpha(const std::uint8_t* from, std::uint8_t* to, std::size_t count) {
    // Whole pixels with a byte mask vectorise; single-byte stores with a stride of 4 do not.
    constexpr std::uint32_t kAlpha = 0xFF000000u;  // byte 3 of a little-endian pixel
    static_assert(std::endian::native == std::endian::little);
    for (std::size_t i = 0; i < count * 4; i += 4) {
        std::uint32_t source, target;
        std::memcpy(&source, from + i, 4);
        std::memcpy(&target, to + i, 4);
        target = (target & ~kAlpha) | (source & kAlpha);
        std::memcpy(to + i, &target, 4);
    }
}

// out[4i + c] = sum of byte c over pixels 0..i. Each pixel's sums depend on the previous pixel's,
// which the compiler does not vectorise by itself; with SSE2 the four sums are one register.
void running_pixel_sums(const std::uint8_t* in, std::uint32_t* out, std::uint32_t width) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i running = zero;
    for (std::size_t x = 0; x < width; ++x) {
        std::int32_t pixel;
        std::memcpy(&pixel, in + x * 4, sizeof pixel);
        const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(pixel), zero);
        running = _mm_add_epi32(running, _mm_unpacklo_epi16(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), running);
    }
#else
    std::uint32_t running[4] = {0, 0, 0, 0};
    for (std::size_t x = 0; x < width; ++x)
        for (std::size_t c = 0; c < 4; ++c) out[x * 4 + c] = running[c] += in[x * 4 + c];
#endif
}

// Horizontal pass over the pixels of `area` in an image `width` pixels wide; windows are clipped by
// the image's edges only, so the pixels computed are those of a pass over the whole image. A row's window sums are differences of its running (prefix) sums, all four
// bytes of a pixel at once (the alpha sum is discarded), which keeps every loop free of branches
// and vectorisable; the full-window middle is divided in one run, the edges one pixel at a time.
// Reads `from`, writes `to` (distinct buffers).
void box_blur_rows(const std::uint8_t* from, std::uint8_t* to, std::uint32_t width, const PixelRect& area,
                   std::uint32_t radius) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    // Windows never reach past the row, so a radius of width − 1 or more covers the whole row.
    const std::size_t r = std::min(radius, width - 1);
    const std::size_t x0 = area.x, x1 = std::size_t{area.x} + area.width;
    // The pixels the windows of [x0, x1) read.
    const std::size_t first = x0 >= r ? x0 - r : 0, last = std::min<std::size_t>(width, x1 + r);
    // Positions [r, width − r) have the full window; the rest lose pixels to an edge.
    const std::size_t middle_begin = std::max(x0, r);
    const std::size_t middle_end = std::max(middle_begin, std::min<std::size_t>(x1, width - r));
    // prefix[4i + c] is the sum of byte c over the pixels first … first + i − 1 of the row.
    std::vector<std::uint32_t> prefix((last - first) * 4 + 4, 0);
    for (std::uint32_t y = area.y; y < area.y + area.height; ++y) {
        const std::uint8_t* in = from + y * row_bytes;
        std::uint8_t* out = to + y * row_bytes;
        running_pixel_sums(in + first * 4, prefix.data() + 4, static_cast<std::uint32_t>(last - first));
        const auto edge = [&](std::size_t x) {
            const std::size_t lo = x >= r ? x - r : 0, hi = std::min<std::size_t>(width - 1, x + r);
            with_window_mean(static_cast<std::uint32_t>(hi - lo + 1), [&](auto mean) {
                for (std::size_t c = 0; c < 4; ++c)
                    out[x * 4 + c] = mean(prefix[(hi + 1 - first) * 4 + c] - prefix[(lo - first) * 4 + c]);
            });
        };
        for (std::size_t x = x0; x < std::min(middle_begin, x1); ++x) edge(x);
        if (middle_end > middle_begin) {
            // `shifted` starts at pixel `first`, as `prefix` does, so the window of its byte k is
            // prefix[k + 4(r + 1)] − prefix[k − 4r].
            std::uint8_t* shifted = out + first * 4;
            const std::size_t begin = (middle_begin - first) * 4, end = (middle_end - first) * 4;
            const std::size_t reach = (r + 1) * 4, back = r * 4;
            with_window_mean(static_cast<std::uint32_t>(2 * r + 1), [&](auto mean) {
                for (std::size_t k = begin; k < end; ++k) shifted[k] = mean(prefix[k + reach] - prefix[k - back]);
            });
        }
        for (std::size_t x = middle_end; x < x1; ++x) edge(x);
        copy_alpha(in + x0 * 4, out + x0 * 4, x1 - x0);
    }
}

// Vertical pass over the pixels of `area` in an image `height` rows high, windows clipped by the
// image's edges only, with one running sum per byte of the area's columns (alpha included, then
// restored), so every step is a straight loop over contiguous bytes that the compiler vectorises.
void box_blur_columns(const std::uint8_t* from, std::uint8_t* to, std::uint32_t width, std::uint32_t height,
                      const PixelRect& area, std::uint32_t radius) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    const std::size_t column_offset = std::size_t{area.x} * 4, span_bytes = std::size_t{area.width} * 4;
    std::vector<std::uint32_t> sums(span_bytes, 0);
    const auto row_at = [&](std::uint32_t y) { return from + y * row_bytes + column_offset; };
    const auto add_row = [&](std::uint32_t y) {
        const std::uint8_t* row = row_at(y);
        for (std::size_t i = 0; i < span_bytes; ++i) sums[i] += row[i];
    };
    const auto remove_row = [&](std::uint32_t y) {
        const std::uint8_t* row = row_at(y);
        for (std::size_t i = 0; i < span_bytes; ++i) sums[i] -= row[i];
    };
    // The window of row y is [max(0, y − radius), min(height − 1, y + radius)].
    std::uint32_t lo = area.y >= radius ? area.y - radius : 0;
    std::uint32_t hi = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{area.y} + radius, height - 1));
    for (std::uint32_t y = lo; y <= hi; ++y) add_row(y);
    for (std::uint32_t y = area.y; y < area.y + area.height; ++y) {
        std::uint8_t* out = to + y * row_bytes + column_offset;
        const bool enters = static_cast<std::uint64_t>(y) + 1 + radius < height, leaves = y >= radius;
        with_window_mean(hi - lo + 1, [&](auto mean) {
            if (enters && leaves) {
                // Away from the top and bottom: divide and slide in one sweep over the row.
                const std::uint8_t* entering = row_at(hi + 1);
                const std::uint8_t* leaving = row_at(lo);
                std::uint32_t* sum = sums.data();
                for (std::size_t i = 0; i < span_bytes; ++i) {
                    out[i] = mean(sum[i]);
                    sum[i] += entering[i] - static_cast<std::uint32_t>(leaving[i]);
                }
            } else {
                for (std::size_t i = 0; i < span_bytes; ++i) out[i] = mean(sums[i]);
                if (enters) add_row(hi + 1);
                if (leaves) remove_row(lo);
            }
        });
        copy_alpha(row_at(y), out, area.width);
        hi += enters ? 1 : 0;
        lo += leaves ? 1 : 0;
    }
}

// `rect` grown by `margin` on every side, clipped to an image of `width` × `height`.
PixelRect grow_within(const PixelRect& rect, std::uint64_t margin, std::uint32_t width, std::uint32_t height) {
    const std::uint64_t left = rect.x > margin ? rect.x - margin : 0, top = rect.y > margin ? rect.y - margin : 0;
    const std::uint64_t right = std::min<std::uint64_t>(std::uint64_t{rect.x} + rect.width + margin, width);
    const std::uint64_t bottom = std::min<std::uint64_t>(std::uint64_t{rect.y} + rect.height + margin, height);
    return {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(right - left),
            static_cast<std::uint32_t>(bottom - top)};
}

}  // namespace

void box_blur_bgra(BgraImage& image, std::uint32_t radius) {
    box_blur_bgra_passes(image, radius, 1, {0, 0, image.width, image.height});
}

void box_blur_bgra_passes(BgraImage& image, std::uint32_t radius, std::uint32_t passes, const PixelRect& needed) {
    if (image.width == 0 || image.height == 0 || !image.has_consistent_size()) return;
    const auto wanted = core::intersect(needed, {0, 0, image.width, image.height});
    if (!wanted) return;
    // Every byte of the temporary image that the vertical pass reads is written by the horizontal
    // pass first.
    const auto temporary = std::make_unique_for_overwrite<std::uint8_t[]>(image.pixels.size());
    for (std::uint32_t pass = 1; pass <= passes; ++pass) {
        // A pass reads its input up to `radius` pixels round each output pixel, so each earlier
        // pass computes a margin of `radius` more than the one after it.
        const PixelRect area = grow_within(*wanted, std::uint64_t{passes - pass} * radius, image.width, image.height);
        const PixelRect rows = grow_within(area, radius, image.width, image.height);
        box_blur_rows(image.pixels.data(), temporary.get(), image.width, {area.x, rows.y, area.width, rows.height}, radius);
        box_blur_columns(temporary.get(), image.pixels.data(), image.width, image.height, area, radius);
    }
}

CoverageRamp coverage_ramp(std::uint32_t colour) {
    CoverageRamp ramp{};
    for (std::size_t level = 0; level < ramp.size(); ++level) {
        blend_colour_into_pixel(ramp[level].data(), colour, static_cast<float>(level) / 255.0f);
    }
    return ramp;
}

void coverage_from_squared_distances(std::vector<float> squared, float radius, float ramp, std::vector<std::uint8_t>& out) {
    out.reserve(out.size() + squared.size());
    for (const float d : squared) out.push_back(round_to_byte(std::clamp((radius + ramp - std::sqrt(d)) / ramp, 0.0F, 1.0F) * 255.0F));
}

}  // namespace brivanta::render
