/*
 * Fills the masked pixels of a BGRA buffer in place from unmasked ones near them.
 * compute_local_fill checks both buffers, counts the mask, lets sample_ring sort nearby unmasked
 * pixels into colour buckets, then writes the fullest bucket's mean over the whole mask. With too
 * few samples, fill_from_neighbourhood gives each masked pixel its own local mean. The failing
 * checks all come before the first write, and the mask is only read, so a filled pixel is never
 * taken as background.
 */
#include "render/local_fill.hpp"

#include <algorithm>
#include <new>
#include <vector>

#include "core/checked_math.hpp"
#include "render/raster.hpp"

namespace brivanta::render {

namespace {

// Five bits for each of three channels give 2^15 combinations, the full range of colour_key, whose
// result indexes the buckets without a bounds check.
constexpr std::size_t kBucketCount = 32'768;
constexpr std::uint32_t kFallbackRadii[3] = {1, 3, 8};

// The sums are 64-bit because 32 million pixels of value 255 add up to about 8.2 billion, past 32
// bits. first_seen has a meaning only once count is above zero.
struct Bucket {
    std::uint64_t blue = 0, green = 0, red = 0;
    std::uint32_t count = 0;
    std::uint32_t first_seen = 0;
};

// Drops the low three bits of each channel so that near-equal colours share a bucket. B 200, G
// 100, R 50 become 25, 12 and 6, and the key is 6·1024 + 12·32 + 25 = 6553.
std::uint32_t colour_key(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[2] >> 3) << 10) | (static_cast<std::uint32_t>(p[1] >> 3) << 5) |
           static_cast<std::uint32_t>(p[0] >> 3);
}

class Grid {
public:
    explicit Grid(const LocalFillInput& in) : in_(in) {}
    bool masked(std::uint32_t x, std::uint32_t y) const {
        return in_.mask[static_cast<std::size_t>(y) * in_.mask_stride + x] > in_.threshold;
    }
    std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
        return in_.image.data() + static_cast<std::size_t>(y) * in_.image_stride + static_cast<std::size_t>(x) * 4;
    }

private:
    const LocalFillInput& in_;
};

// n must not be zero. The division truncates, so a sum of 1003 over 4 pixels gives 250, and the
// pixel ends up opaque whatever its alpha was.
void write_colour(std::uint8_t* p, std::uint64_t b, std::uint64_t g, std::uint64_t r, std::uint64_t n) {
    p[0] = static_cast<std::uint8_t>(b / n);
    p[1] = static_cast<std::uint8_t>(g / n);
    p[2] = static_cast<std::uint8_t>(r / n);
    p[3] = 255;
}

// Counts of masked pixels per column within rows [y − r, y + r], updated row by row.
std::uint32_t sample_ring(const LocalFillInput& in, const Grid& grid, std::uint32_t r, std::vector<Bucket>& buckets) {
    const std::uint32_t w = in.width, h = in.height;
    std::uint32_t ordinal = 0;
    std::vector<std::uint32_t> column_counts(w);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint32_t top = y >= r ? y - r : 0;
        const std::uint32_t bottom = std::min(h - 1, y + r);
        std::fill(column_counts.begin(), column_counts.end(), 0u);
        for (std::uint32_t yy = top; yy <= bottom; ++yy)
            for (std::uint32_t x = 0; x < w; ++x) column_counts[x] += grid.masked(x, yy) ? 1u : 0u;
        std::uint32_t box = 0;
        // Loads the square for x = 0; each step right then drops the column that leaves and adds
        // the one that enters. With r = 2 at x = 5 the box spans columns 3 to 7, so 3 goes and 8
        // comes in.
        for (std::uint32_t x = 0; x <= std::min(r, w - 1); ++x) box += column_counts[x];
        for (std::uint32_t x = 0; x < w; ++x) {
            if (box > 0 && !grid.masked(x, y)) {
                const std::uint8_t* p = grid.pixel(x, y);
                Bucket& bucket = buckets[colour_key(p)];
                if (bucket.count == 0) bucket.first_seen = ordinal;
                ++bucket.count;
                bucket.blue += p[0];
                bucket.green += p[1];
                bucket.red += p[2];
                ++ordinal;
            }
            if (x >= r) box -= column_counts[x - r];
            if (static_cast<std::uint64_t>(x) + r + 1 < w) box += column_counts[x + r + 1];
        }
    }
    return ordinal;
}

std::uint32_t fill_from_neighbourhood(const LocalFillInput& in, const Grid& grid) {
    std::uint32_t filled = 0;
    for (std::uint32_t y = 0; y < in.height; ++y)
        for (std::uint32_t x = 0; x < in.width; ++x) {
            if (!grid.masked(x, y)) continue;
            // Tries the smallest square first and stops at the first one holding an unmasked
            // pixel, which keeps the colour local. If radius 8 finds none either, the pixel keeps
            // its colour and is left out of the returned count.
            for (const std::uint32_t radius : kFallbackRadii) {
                std::uint64_t b = 0, g = 0, r = 0, n = 0;
                const std::uint32_t y1 = std::min(in.height - 1, y + radius);
                const std::uint32_t x1 = std::min(in.width - 1, x + radius);
                for (std::uint32_t yy = y >= radius ? y - radius : 0; yy <= y1; ++yy)
                    for (std::uint32_t xx = x >= radius ? x - radius : 0; xx <= x1; ++xx) {
                        if (grid.masked(xx, yy)) continue;
                        const std::uint8_t* p = grid.pixel(xx, yy);
                        b += p[0], g += p[1], r += p[2], ++n;
                    }
                if (n == 0) continue;
                write_colour(grid.pixel(x, y), b, g, r, n);
                ++filled;
                break;
            }
        }
    return filled;
}

}  // namespace

core::Result<void> check_local_fill_buffer(std::size_t length, std::size_t stride, std::size_t row_bytes,
                                           std::uint32_t height, const std::string& name) {
    const auto fail = [&](const char* what) {
        return render_error(core::ErrorKind::bad_input, "局部填充" + name + what);
    };
    if (stride < row_bytes) return fail(" stride 小于有效行宽");
    if (height == 0) return core::ok();
    // The last row needs only its own bytes, not a full stride: stride 400, height 3 and rows of
    // 80 bytes need 400·2 + 80 = 880. Height zero has already returned, so height - 1 cannot wrap.
    const auto rows = core::checked_mul<std::size_t>(stride, height - 1);
    const auto needed = rows ? core::checked_add<std::size_t>(*rows, row_bytes) : std::nullopt;
    if (!needed) return fail("缓冲区长度溢出");
    if (length < *needed) return fail("缓冲区长度不足");
    return core::ok();
}

core::Result<LocalFillReport> compute_local_fill(const LocalFillInput& in) {
    if (in.width == 0 || in.height == 0) return LocalFillReport{};
    const std::uint64_t total = static_cast<std::uint64_t>(in.width) * in.height;
    if (total > kComposePixelBudget)
        return core::Error::budget({"局部填充超过 3200 万像素限制，请减小处理范围",
                                    "Local fill is limited to 32 megapixels; reduce the area"});
    BRIVANTA_TRY_VOID(check_local_fill_buffer(in.image.size(), in.image_stride,
                                              static_cast<std::size_t>(in.width) * 4, in.height, "图像"));
    BRIVANTA_TRY_VOID(check_local_fill_buffer(in.mask.size(), in.mask_stride, in.width, in.height, "掩模"));
    const Grid grid(in);
    std::uint32_t masked = 0;
    for (std::uint32_t y = 0; y < in.height; ++y)
        for (std::uint32_t x = 0; x < in.width; ++x) masked += grid.masked(x, y) ? 1u : 0u;
    if (masked == 0) return LocalFillReport{};
    // With no unmasked pixel there is nothing to take a colour from. A filled count of 0 beside a
    // non-zero masked count tells the caller so.
    if (masked == total) return LocalFillReport{masked, 0, LocalFillMethod::NeighbourhoodFallback};

    std::vector<Bucket> buckets;
    try {
        buckets.resize(kBucketCount);
    } catch (const std::bad_alloc&) {
        return render_error(core::ErrorKind::budget, "局部填充颜色统计内存不足");
    }
    const std::uint32_t radius = in.ring_radius == 0 ? 1u : std::min<std::uint32_t>(in.ring_radius, 3);
    const std::uint32_t samples = sample_ring(in, grid, radius, buckets);
    if (samples < 4) return LocalFillReport{masked, fill_from_neighbourhood(in, grid), LocalFillMethod::NeighbourhoodFallback};

    // At least four samples exist here, so some bucket is non-empty and best is set before it is
    // read. Equal counts go to the colour met first in scan order, which keeps the result
    // repeatable.
    const Bucket* best = nullptr;
    for (const Bucket& bucket : buckets) {
        if (bucket.count == 0) continue;
        if (!best || bucket.count > best->count || (bucket.count == best->count && bucket.first_seen < best->first_seen))
            best = &bucket;
    }
    std::uint8_t colour[4];
    write_colour(colour, best->blue, best->green, best->red, best->count);
    for (std::uint32_t y = 0; y < in.height; ++y)
        for (std::uint32_t x = 0; x < in.width; ++x)
            if (grid.masked(x, y)) std::copy_n(colour, 4, grid.pixel(x, y));
    return LocalFillReport{masked, masked, LocalFillMethod::DominantRing};
}

}  // namespace brivanta::render
