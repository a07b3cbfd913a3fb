#include "render/raster.hpp"

#include <cmath>
#include <cstring>

#include "grab/capture_helpers.hpp"

namespace brivanta::raster {

namespace {

std::uint8_t clamp_to_byte(float value) {
    const long rounded = std::lround(value);
    return static_cast<std::uint8_t>(std::clamp(rounded, 0L, 255L));
}

std::size_t pixel_offset(std::uint32_t x, std::uint32_t y, std::uint32_t row_width) {
    return (static_cast<std::size_t>(y) * row_width + x) * 4;
}

// Copies the rows of `tile` that meet `rect` into `out`, which holds exactly `rect`.
void copy_tile_rows(BgraImage& out, const PixelRect& rect, const Tile& tile) {
    if (tile.pixels.size() < tile.rect.area() * 4) return;  // a malformed tile covers nothing
    const auto meet = intersect_pixel_rects(rect, tile.rect);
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
    return core::Error(kind, core::BilingualText{zh, zh});
}

bool region_fits_within(const PixelRect& region, std::uint32_t image_width,
                        std::uint32_t image_height) {
    return grab::region_fits_within({region.x, region.y, region.width, region.height}, image_width, image_height);
}

BgraImage new_bgra_image(const PixelRect& rect) {
    BgraImage image;
    image.width = rect.width;
    image.height = rect.height;
    image.pixels.assign(static_cast<std::size_t>(rect.area()) * 4, 0);
    return image;
}

std::optional<PixelRect> intersect_pixel_rects(const PixelRect& a, const PixelRect& b) {
    // Edges are compared as unsigned 32-bit values, as the canvas stores them.
    const std::uint32_t left = std::max(a.x, b.x);
    const std::uint32_t top = std::max(a.y, b.y);
    const std::uint32_t right = std::min(a.x + a.width, b.x + b.width);
    const std::uint32_t bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return std::nullopt;
    return PixelRect{left, top, right - left, bottom - top};
}

void blend_bgra_pixel(std::uint8_t* target, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                      float w) {
    if (!(w > 0.0f)) return;
    const float a = static_cast<float>(target[3]) / 255.0f;
    const float keep = a * (1.0f - w);
    const float out = keep + w;
    const std::uint8_t source[3] = {b, g, r};
    for (int c = 0; c < 3; ++c) {
        target[c] = clamp_to_byte((static_cast<float>(target[c]) * keep +
                                   static_cast<float>(source[c]) * w) /
                                  out);
    }
    target[3] = clamp_to_byte(out * 255.0f);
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
        target[c] = clamp_to_byte((static_cast<float>(source[c]) * w * t +
                                   static_cast<float>(target[c]) * b * (1.0f - t)) /
                                  out);
    }
    target[3] = clamp_to_byte(out * 255.0f);
}

void blit_bgra_region(BgraImage& target, const PixelRect& target_rect, const BgraImage& source,
                      const PixelRect& source_rect) {
    const auto meet = intersect_pixel_rects(target_rect, source_rect);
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

BgraColour sample_tile_source_point(const TileSet& set, float x, float y) {
    BgraColour colour = set.background.value_or(BgraColour{0, 0, 0, 255});
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0.0f || y < 0.0f) return colour;
    const double fx = std::floor(static_cast<double>(x)), fy = std::floor(static_cast<double>(y));
    if (fx > 4294967295.0 || fy > 4294967295.0) return colour;
    const auto px = static_cast<std::uint32_t>(fx), py = static_cast<std::uint32_t>(fy);
    const auto probe = [&](const Tile& tile) {
        const PixelRect& r = tile.rect;
        if (px < r.x || py < r.y || px - r.x >= r.width || py - r.y >= r.height) return;
        if (tile.pixels.size() < r.area() * 4) return;
        std::memcpy(colour.data(), tile.pixels.data() + pixel_offset(px - r.x, py - r.y, r.width), 4);
    };
    for (const Tile& tile : set.tiles) probe(tile);
    if (set.base) probe(*set.base);
    return colour;
}

core::Result<BgraImage> compose_source_region(const LayeredSource& source, const PixelRect& rect) {
    if (!region_fits_within(rect, source.width, source.height) ||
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

// floor(sum / n) as a multiply and shift: with m = ceil(2^32 / n) the result is exact while
// sum × (m × n − 2^32) < 2^32, which holds for window sums of at most 255 × 2^17.
std::uint64_t reciprocal(std::uint32_t n) { return ((std::uint64_t{1} << 32) + n - 1) / n; }
std::uint8_t divide(std::uint32_t sum, std::uint64_t inverse) {
    return static_cast<std::uint8_t>((sum * inverse) >> 32);
}

// floor(sum / n) for the full window (n = 2r + 1) by table lookup, which the inner loops of both
// passes use away from the image edges; windows cut by an edge divide by multiplication.
class WindowDivider {
public:
    explicit WindowDivider(std::uint32_t radius) : full_(static_cast<std::uint64_t>(radius) * 2 + 1) {
        if (full_ * 255 < (std::uint64_t{1} << 20)) {
            table_.resize(static_cast<std::size_t>(full_ * 255 + 1));
            for (std::size_t sum = 0; sum < table_.size(); ++sum) table_[sum] = static_cast<std::uint8_t>(sum / full_);
        }
    }
    // Divides by `n`, the window size of this position.
    std::uint8_t operator()(std::uint32_t sum, std::uint32_t n, std::uint64_t inverse) const {
        return n == full_ && !table_.empty() ? table_[sum] : divide(sum, inverse);
    }
    // Divides a whole row of sums by `n`.
    void divide_row(const std::uint32_t* sums, std::uint8_t* out, std::size_t count, std::uint32_t n) const {
        if (n == full_ && !table_.empty()) {
            const std::uint8_t* table = table_.data();
            for (std::size_t i = 0; i < count; ++i) out[i] = table[sums[i]];
            return;
        }
        const std::uint64_t inverse = reciprocal(n);
        for (std::size_t i = 0; i < count; ++i) out[i] = divide(sums[i], inverse);
    }

private:
    std::uint64_t full_;
    std::vector<std::uint8_t> table_;
};

// Horizontal pass: each row's window slides by adding the entering pixel and subtracting the
// leaving one. Reads `from`, writes `to` (distinct buffers of the same size).
void box_blur_rows(const std::uint8_t* from, std::uint8_t* to, std::uint32_t width, std::uint32_t height,
                   std::uint32_t radius, const WindowDivider& by) {
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = from + static_cast<std::size_t>(y) * width * 4;
        std::uint8_t* out = to + static_cast<std::size_t>(y) * width * 4;
        std::uint32_t sum[3] = {0, 0, 0};
        std::uint32_t hi = static_cast<std::uint32_t>(std::min<std::uint64_t>(radius, width - 1));
        for (std::uint32_t i = 0; i <= hi; ++i)
            for (std::size_t c = 0; c < 3; ++c) sum[c] += in[i * 4 + c];
        std::uint32_t lo = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t n = hi - lo + 1;
            const std::uint64_t inverse = reciprocal(n);
            for (std::size_t c = 0; c < 3; ++c) out[x * 4 + c] = by(sum[c], n, inverse);
            out[x * 4 + 3] = in[x * 4 + 3];
            if (static_cast<std::uint64_t>(x) + 1 + radius < width) {
                ++hi;
                for (std::size_t c = 0; c < 3; ++c) sum[c] += in[hi * 4 + c];
            }
            if (x >= radius) {
                for (std::size_t c = 0; c < 3; ++c) sum[c] -= in[lo * 4 + c];
                ++lo;
            }
        }
    }
}

// Vertical pass with one running sum per byte of a row (alpha included, then restored), so every
// step is a straight loop over contiguous rows that the compiler vectorises.
void box_blur_columns(const std::uint8_t* from, std::uint8_t* to, std::uint32_t width, std::uint32_t height,
                      std::uint32_t radius, const WindowDivider& by) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint32_t> sums(row_bytes, 0);
    const auto add_row = [&](std::uint32_t y) {
        const std::uint8_t* row = from + y * row_bytes;
        for (std::size_t i = 0; i < row_bytes; ++i) sums[i] += row[i];
    };
    const auto remove_row = [&](std::uint32_t y) {
        const std::uint8_t* row = from + y * row_bytes;
        for (std::size_t i = 0; i < row_bytes; ++i) sums[i] -= row[i];
    };
    std::uint32_t hi = static_cast<std::uint32_t>(std::min<std::uint64_t>(radius, height - 1));
    for (std::uint32_t y = 0; y <= hi; ++y) add_row(y);
    std::uint32_t lo = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* out = to + y * row_bytes;
        by.divide_row(sums.data(), out, row_bytes, hi - lo + 1);
        const std::uint8_t* alpha = from + y * row_bytes;
        for (std::size_t x = 3; x < row_bytes; x += 4) out[x] = alpha[x];
        if (static_cast<std::uint64_t>(y) + 1 + radius < height) add_row(++hi);
        if (y >= radius) remove_row(lo++);
    }
}

}  // namespace

void box_blur_bgra(BgraImage& image, std::uint32_t radius) {
    if (image.width == 0 || image.height == 0 || !image.has_consistent_size()) return;
    std::vector<std::uint8_t> temporary(image.pixels.size());
    const WindowDivider by(radius);
    box_blur_rows(image.pixels.data(), temporary.data(), image.width, image.height, radius, by);
    box_blur_columns(temporary.data(), image.pixels.data(), image.width, image.height, radius, by);
}

CoverageRamp coverage_ramp(std::uint32_t colour) {
    CoverageRamp ramp{};
    for (std::size_t level = 0; level < ramp.size(); ++level) {
        blend_colour_into_pixel(ramp[level].data(), colour, static_cast<float>(level) / 255.0f);
    }
    return ramp;
}

}  // namespace brivanta::raster
