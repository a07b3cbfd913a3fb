/*
 * Turns a lasso polygon into one coverage byte per pixel and multiplies an image's alpha by it.
 * CoverageScanner does the geometry: scan_row samples a pixel row on four sub-scanlines,
 * accumulate finds the filled spans on one of them, and add_span spreads a span over two row
 * buffers that scan_row then sums and writes out. The two apply functions differ in where they
 * scan: one in document pixels over a rectangle, the other in output pixels after the polygon
 * itself has been projected.
 */
#include "render/crop_mask.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace brivanta::render {

namespace {

// The centres of four equal strips of a pixel row. Their number is tied to the 0.25 weight in
// add_span: four fully covered strips must add up to 1.
constexpr float kSubScanlines[4] = {0.125f, 0.375f, 0.625f, 0.875f};

struct Crossing {
    float x;
    std::int8_t direction;
};

// Accumulates the non-zero coverage of a polygon, one pixel row at a time, into a row of
// `width` cells starting at column `x0`. The crossing list is reused across rows.
class CoverageScanner {
public:
    // The scanner keeps a view of the polygon, so the points must outlive it.
    CoverageScanner(std::span<const PointF> polygon, std::uint32_t x0, std::uint32_t width)
        : polygon_(polygon), x0_(x0), width_(width), cells_(width), whole_(static_cast<std::size_t>(width) + 1) {
        crossings_.reserve(polygon.size());
    }

    // Coverage of row `y` (document row) as bytes, calling `write(column, byte)` for each cell.
    template <class Write>
    void scan_row(float y, Write&& write) {
        // Both buffers gather sums over the four sub-scanlines and have to start each row at zero.
        std::fill(cells_.begin(), cells_.end(), 0.0f);
        std::fill(whole_.begin(), whole_.end(), 0.0f);
        for (float offset : kSubScanlines) accumulate(y + offset);
        // Summing the difference row from the left restores the full-pixel weights: +0.25 at
        // column 3 and -0.25 at column 5 give 0.25 for columns 3 and 4. The clamp below takes off
        // rounding drift.
        float running = 0.0f;
        for (std::uint32_t k = 0; k < width_; ++k) {
            running += whole_[k];
            const float cell = cells_[k] + running;
            write(k, round_to_byte(std::clamp(cell, 0.0f, 1.0f) * 255.0f));
        }
    }

private:
    void accumulate(float yc) {
        crossings_.clear();
        const std::size_t n = polygon_.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The point before the first is the last one, which closes the polygon without a
            // repeated end point.
            const PointF a = polygon_[i == 0 ? n - 1 : i - 1];
            const PointF b = polygon_[i];
            std::int8_t direction = 0;
            // The half-open test counts a vertex lying exactly on the scanline for one of two
            // edges that pass through it, not both. Horizontal edges never match, so the division
            // below cannot have a zero divisor.
            if (a.y <= yc && yc < b.y) direction = 1;
            else if (b.y <= yc && yc < a.y) direction = -1;
            if (direction == 0) continue;
            crossings_.push_back({a.x + (b.x - a.x) * (yc - a.y) / (b.y - a.y), direction});
        }
        // strong_order ranks NaN as well, which a plain less-than would not, and std::sort needs a
        // consistent order.
        std::sort(crossings_.begin(), crossings_.end(),
                  [](const Crossing& l, const Crossing& r) { return std::strong_order(l.x, r.x) < 0; });
        int winding = 0;
        float open = 0.0f;
        const float left_edge = static_cast<float>(x0_);
        const float right_edge = left_edge + static_cast<float>(width_);
        for (const Crossing& c : crossings_) {
            const int before = winding;
            winding += c.direction;
            // A span runs from where the winding number leaves 0 to where it returns to 0.
            // Directions +1, +1, -1, -1 therefore give one span from the first crossing to the
            // fourth, and overlapping loops are not counted twice.
            if (before == 0 && winding != 0) {
                open = c.x;
            } else if (before != 0 && winding == 0) {
                // Clipping can turn a span outside the row inside out; add_span drops it.
                add_span(std::max(open, left_edge), std::min(c.x, right_edge));
            }
        }
    }

    // Adds a span's exact horizontal coverage: the partly covered end pixels directly, the fully
    // covered pixels between them through a difference row summed once per pixel row.
    void add_span(float a, float b) {
        // Written as a negation so that a NaN end is rejected too, before the conversions to
        // integers.
        if (!(b > a)) return;
        const auto first = static_cast<std::int64_t>(std::floor(a));
        // An end exactly on a pixel boundary belongs to the pixel before it: b = 5.0 gives last =
        // 4.
        const auto last = static_cast<std::int64_t>(std::ceil(b)) - 1;
        const auto add_cell = [&](std::int64_t k, float covered) {
            const std::int64_t cell = k - static_cast<std::int64_t>(x0_);
            if (cell >= 0 && cell < static_cast<std::int64_t>(width_)) cells_[static_cast<std::size_t>(cell)] += covered * 0.25f;
        };
        if (first == last) {
            add_cell(first, b - a);
            return;
        }
        // With x0_ = 0, a span from 2.25 to 5.5 adds 0.75 × 0.25 to cell 2 and 0.5 × 0.25 to cell
        // 5, and the difference row covers cells 3 and 4.
        add_cell(first, static_cast<float>(first + 1) - a);
        add_cell(last, b - static_cast<float>(last));
        const std::int64_t from = std::max<std::int64_t>(first + 1 - static_cast<std::int64_t>(x0_), 0);
        const std::int64_t to = std::min<std::int64_t>(last - static_cast<std::int64_t>(x0_), width_);
        if (from < to) {
            whole_[static_cast<std::size_t>(from)] += 0.25f;
            whole_[static_cast<std::size_t>(to)] -= 0.25f;
        }
    }

    std::span<const PointF> polygon_;
    std::uint32_t x0_;
    std::uint32_t width_;
    std::vector<float> cells_;
    // One entry longer than the row, because a span reaching the right edge may put its closing
    // -0.25 at index width_.
    std::vector<float> whole_;
    std::vector<Crossing> crossings_;
};

}  // namespace

std::optional<PixelRect> mask_output_rect(const LassoMask& mask, const PixelRect& area) {
    const auto& b = mask.bounds;
    // With 0.0 as the first argument std::max returns 0 for NaN, so NaN bounds end as an empty
    // range and give no result.
    const double left = std::max(0.0, std::floor(static_cast<double>(b.x)));
    const double top = std::max(0.0, std::floor(static_cast<double>(b.y)));
    const double right = std::max(0.0, std::ceil(static_cast<double>(b.x) + b.width));
    const double bottom = std::max(0.0, std::ceil(static_cast<double>(b.y) + b.height));
    const double x0 = std::max(left, static_cast<double>(area.x)), y0 = std::max(top, static_cast<double>(area.y));
    // The sum is made in double, where 32-bit origins and sizes add without wrapping. Bounds from
    // -3.5 with width 10.2 span 0 to 7; an area starting at 2 and reaching past 7 leaves x = 2,
    // width 5.
    const double x1 = std::min<double>(right, static_cast<double>(area.x) + area.width);
    const double y1 = std::min<double>(bottom, static_cast<double>(area.y) + area.height);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !(x1 > x0) || !(y1 > y0)) return std::nullopt;
    return PixelRect{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), static_cast<std::uint32_t>(x1 - x0),
                     static_cast<std::uint32_t>(y1 - y0)};
}

std::vector<std::uint8_t> rasterize_mask_coverage(const LassoMask& mask, const PixelRect& rect) {
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(rect.area()));
    // The points stay in document coordinates and rect.x is the scanner's first column, so
    // mask.points must not be null.
    CoverageScanner scanner(*mask.points, rect.x, rect.width);
    for (std::uint32_t row = 0; row < rect.height; ++row) {
        std::uint8_t* out = coverage.data() + static_cast<std::size_t>(row) * rect.width;
        scanner.scan_row(static_cast<float>(rect.y) + static_cast<float>(row),
                         [out](std::uint32_t k, std::uint8_t value) { out[k] = value; });
    }
    return coverage;
}

void apply_crop_mask(const LassoMask& mask, BgraImage& image, const PixelRect& rect) {
    const std::vector<std::uint8_t> coverage = rasterize_mask_coverage(mask, rect);
    // Coverage and pixels are paired by index alone, which requires image rows of rect.width
    // pixels without padding. The smaller count keeps the loop inside both buffers.
    const std::size_t count = std::min(coverage.size(), image.pixels.size() / 4);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* pixel = image.pixels.data() + i * 4;
        const std::uint32_t p = static_cast<std::uint32_t>(pixel[3]) * coverage[i];
        // Products below 128 are those the rounding below would turn into alpha 0, since (127 +
        // 127) / 255 is 0 and (128 + 127) / 255 is 1. Such pixels lose their colour too, while the
        // others keep their colour bytes: alpha 200 at coverage 128 becomes 100.
        if (p < 128) {
            std::fill_n(pixel, 4, std::uint8_t{0});
        } else {
            pixel[3] = static_cast<std::uint8_t>((p + 127) / 255);
        }
    }
}

void apply_projected_crop_mask(const LassoMask& mask, BgraImage& image,
                               const OutputProjection& projection) {
    std::vector<PointF> mapped;
    mapped.reserve(mask.points->size());
    const float sx = static_cast<float>(projection.source.x);
    const float sy = static_cast<float>(projection.source.y);
    // Projecting the points rather than a finished mask gives edges computed at output resolution.
    // With source x 10, scale 1.5 and offset 5, a point at x = 30 lands on 25.
    for (const PointF& p : *mask.points)
        mapped.push_back({(p.x - sx) * projection.scale_x - projection.offset_x,
                          (p.y - sy) * projection.scale_y - projection.offset_y});
    CoverageScanner scanner(mapped, 0, image.width);
    for (std::uint32_t row = 0; row < image.height; ++row) {
        // Rows are addressed from the image's own size, so pixels must hold width × height × 4
        // bytes.
        std::uint8_t* line = image.pixels.data() + static_cast<std::size_t>(row) * image.width * 4;
        scanner.scan_row(static_cast<float>(row), [line](std::uint32_t k, std::uint8_t c) {
            std::uint8_t* pixel = line + static_cast<std::size_t>(k) * 4;
            const auto alpha = static_cast<std::uint8_t>((static_cast<std::uint32_t>(c) * pixel[3] + 127) / 255);
            if (alpha == 0) {
                std::fill_n(pixel, 4, std::uint8_t{0});
            } else {
                pixel[3] = alpha;
            }
        });
    }
}

}  // namespace brivanta::render
