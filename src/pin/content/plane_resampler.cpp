/*
 * Renders a raster by turning each output column and row into a pair of neighbouring source
 * indices and a fraction, then blending the four premultiplied pixels where they cross. The
 * overload taking a worker count checks the sizes, allocates the output and computes the taps
 * once; the row chunks then share them read-only. Each chunk runs render_rows with a RowCache of
 * its own, which builds source rows on demand from the planes, the overlay and the fill. Chunks
 * write separate output rows, so they need no locking. A source pixel that is missing or cut short
 * fails the render only when a tap with non-zero weight reads it.
 */
#include "pin/content/plane_resampler.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <thread>
#include <vector>

#include "core/worker_pool.hpp"
#include "pin/colour_sampling.hpp"
#include "pin/workspace/ids.hpp"

namespace brivanta::pin {
namespace {

constexpr std::uint64_t kMiB = 1'048'576;
// Indices below this can be turned into a byte end without wrapping: the largest one accepted is
// 2^62 - 2, and 4 times that plus 4 is 2^64 - 4.
constexpr std::uint64_t kIndexLimit = (std::uint64_t{1} << 62) - 1;

// Two neighbouring source indices on one axis; i1 weighs `fraction` and i0 weighs 1 - `fraction`.
struct AxisTap {
    double fraction = 0;
    std::uint32_t i0 = 0;
    std::uint32_t i1 = 0;
};

// The order matters: a value up to kMissing may still be covered by a later layer, while a larger
// one is a failure that no later layer clears.
enum PixelState : std::uint8_t { kPresent = 0, kMissing = 1, kIncomplete = 2, kIndexOverflow = 3 };

core::Error state_error(std::uint8_t state) {
    switch (state) {
        case kIncomplete: return workspace_fault("取色源像素不完整");
        case kIndexOverflow: return workspace_fault("取色像素索引溢出");
        default: return workspace_fault("取色位置缺少源像素");
    }
}

// Converting an out-of-range double to an integer is undefined, so both ends are cut off first;
// the negated test also sends not-a-number to 0.
std::uint32_t saturate_u32(double value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

AxisTap make_tap(float position, std::uint32_t lo, std::uint32_t hi) {
    const double t = std::clamp(static_cast<double>(position) - 0.5, static_cast<double>(lo), static_cast<double>(hi));
    AxisTap tap;
    tap.i0 = saturate_u32(std::floor(t));
    // The test comes before the addition, which would wrap to 0 at the largest index.
    tap.i1 = tap.i0 == std::numeric_limits<std::uint32_t>::max() ? tap.i0 : std::min(tap.i0 + 1, hi);
    tap.fraction = t - tap.i0;
    return tap;
}

// The position is computed in 32-bit floats and widened only in make_tap; wider arithmetic here
// could change output bytes. With region start 10, scale 2 and offset 0, column 0 samples at
// 10.25, which gives t = 9.75, or 10 when `lo` is 10.
std::vector<AxisTap> axis_taps(std::uint32_t count, std::uint32_t region_start, float offset, float scale,
                               std::uint32_t lo, std::uint32_t hi) {
    std::vector<AxisTap> taps(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const float s = static_cast<float>(region_start) + (static_cast<float>(i) + 0.5f + offset) / scale;
        taps[i] = make_tap(s, lo, hi);
    }
    return taps;
}

// One source row over the worker's columns, premultiplied, with the state of every column.
struct CachedRow {
    std::uint32_t row = 0;
    std::uint64_t last_use = 0;
    std::vector<double> pixels;
    std::vector<std::uint8_t> state;
    // True when every column is present, which lets render_rows skip the state test per tap.
    bool complete = false;
};

// Holds up to three assembled source rows and replaces the least recently used. It belongs to one
// render_rows call and keeps only a reference to the source, which must outlive it.
class RowCache {
public:
    RowCache(const PlaneSource& source, std::uint32_t first_column, std::uint32_t columns)
        : source_(source), first_column_(first_column), columns_(columns) {
        entries_.reserve(3);  // fetched rows are referenced while the next is fetched
    }

    // Stamps must rise from call to call. Reading rows 4 and 5, then 5 and 6, fills three entries;
    // reading 6 and 7 next refreshes row 6 and replaces row 4, whose stamp is the oldest. A
    // returned reference holds its row until that entry is picked for replacement.
    const CachedRow& fetch(std::uint32_t row, std::uint64_t stamp) {
        for (auto& entry : entries_) {
            if (entry.row == row) {
                entry.last_use = stamp;
                return entry;
            }
        }
        CachedRow* target = nullptr;
        if (entries_.size() < 3) {
            target = &entries_.emplace_back();
        } else {
            target = &*std::ranges::min_element(entries_, {}, &CachedRow::last_use);
        }
        fill(*target, row);
        target->last_use = stamp;
        return *target;
    }

private:
    // Copies the part of one plane's row that overlaps the cached columns, over whatever earlier
    // layers put there. For a plane at x = 100 of width 50 and cached columns 120..199, columns
    // 120..149 are copied, starting 20 pixels into the plane's row.
    void write_plane(CachedRow& entry, const SourcePlane& plane) {
        const std::uint32_t row = entry.row;
        // The first test guards the unsigned subtraction in the second.
        if (row < plane.y || row - plane.y >= plane.height) return;
        const std::uint64_t begin = std::max<std::uint64_t>(plane.x, first_column_);
        const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{plane.x} + plane.width,
                                                          std::uint64_t{first_column_} + columns_);
        if (begin >= end) return;
        // The common case in one copy: the plane's bytes reach the end of the overlap and no
        // column of it has failed before.
        const std::uint64_t first_index = std::uint64_t{row - plane.y} * plane.width + (begin - plane.x);
        // Indices rise along the row, so checking the last one covers the whole run.
        const std::uint64_t last_index = first_index + (end - begin) - 1;
        const auto first_column = static_cast<std::size_t>(begin - first_column_);
        const auto count = static_cast<std::size_t>(end - begin);
        const auto states = std::span(entry.state).subspan(first_column, count);
        if (last_index < kIndexLimit && last_index * 4 + 4 <= plane.pixels.size() &&
            std::ranges::all_of(states, [](std::uint8_t state) { return state <= kMissing; })) {
            std::copy_n(plane.pixels.data() + first_index * 4, count * 4, bytes_.data() + first_column * 4);
            std::ranges::fill(states, std::uint8_t{kPresent});
            return;
        }
        // Column by column, so a plane whose bytes end early still gives the pixels it has and
        // only the rest are marked incomplete.
        for (std::uint64_t x = begin; x < end; ++x) {
            const std::size_t column = static_cast<std::size_t>(x - first_column_);
            if (entry.state[column] > kMissing) continue;
            const std::uint64_t index = std::uint64_t{row - plane.y} * plane.width + (x - plane.x);
            if (index >= kIndexLimit) {
                entry.state[column] = kIndexOverflow;
            } else if (index * 4 + 4 > plane.pixels.size()) {
                entry.state[column] = kIncomplete;
            } else {
                std::copy_n(plane.pixels.data() + index * 4, 4, bytes_.data() + column * 4);
                entry.state[column] = kPresent;
            }
        }
    }

    // Layers are applied bottom to top. State and bytes are reset first because the entry may be a
    // replaced one that still holds another row.
    void fill(CachedRow& entry, std::uint32_t row) {
        entry.row = row;
        entry.state.assign(columns_, kMissing);
        bytes_.assign(static_cast<std::size_t>(columns_) * 4, 0);
        for (const auto& plane : source_.planes) write_plane(entry, plane);
        if (source_.overlay) write_plane(entry, *source_.overlay);
        // The fill reaches only columns no layer covered; failed ones keep their error. The word's
        // low byte goes to channel 0, so 0x11223344 is stored as 44 33 22 11.
        if (source_.fill) {
            const std::uint32_t word = *source_.fill;
            for (std::size_t column = 0; column < columns_; ++column) {
                if (entry.state[column] != kMissing) continue;
                for (int channel = 0; channel < 4; ++channel)
                    bytes_[column * 4 + static_cast<std::size_t>(channel)] = static_cast<std::uint8_t>(word >> (8 * channel));
                entry.state[column] = kPresent;
            }
        }
        entry.complete = std::ranges::all_of(entry.state, [](std::uint8_t state) { return state == kPresent; });
        entry.pixels.clear();
        premultiply_pixels_f64(bytes_, entry.pixels);
    }

    const PlaneSource& source_;
    std::uint32_t first_column_;
    std::uint32_t columns_;
    std::vector<CachedRow> entries_;
    std::vector<std::uint8_t> bytes_;  // the row being filled, before premultiplying
};

std::uint8_t channel(double value) { return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0)); }

// The taps of the whole output, plus the range of source columns they touch; the chunks read it
// without changing it.
struct Taps {
    std::vector<AxisTap> columns;
    std::vector<AxisTap> rows;
    std::uint32_t first_column = 0;
    std::uint32_t column_count = 0;
};

// Renders output rows first_row up to but not including end_row. `out` is the start of the whole
// raster, not of the chunk, and `taps.rows` is indexed by the absolute row too. The first
// unreadable pixel ends the call, leaving rows already written in place.
core::Result<void> render_rows(const PlaneSource& source, const Taps& taps, std::uint32_t first_row,
                               std::uint32_t end_row, std::uint8_t* out) {
    RowCache cache(source, taps.first_column, taps.column_count);
    const std::size_t width = taps.columns.size();
    for (std::uint32_t y = first_row; y < end_row; ++y) {
        const AxisTap& ty = taps.rows[y];
        // Counted from the chunk's first row, so the stamps run 2, 3, then 4, 5 and keep rising.
        const std::uint64_t k = y - first_row;
        // Both rows stay cached: the third entry keeps the fetch of one from evicting the other.
        const CachedRow& upper = cache.fetch(ty.i0, 2 * k + 2);
        const CachedRow& lower = cache.fetch(ty.i1, 2 * k + 3);
        std::uint8_t* target = out + static_cast<std::size_t>(y) * width * 4;
        for (std::size_t x = 0; x < width; ++x, target += 4) {
            const AxisTap& tx = taps.columns[x];
            // Upper left, upper right, lower left, lower right. Fractions of 0.25 down and 0.5
            // across give 0.375, 0.375, 0.125 and 0.125.
            const double weights[4] = {(1 - ty.fraction) * (1 - tx.fraction), (1 - ty.fraction) * tx.fraction,
                                       (1 - tx.fraction) * ty.fraction, tx.fraction * ty.fraction};
            const CachedRow* rows[4] = {&upper, &upper, &lower, &lower};
            const std::uint32_t columns[4] = {tx.i0, tx.i1, tx.i0, tx.i1};
            double sum[4] = {0, 0, 0, 0};
            for (std::size_t c = 0; c < 4; ++c) {
                const double weight = weights[c];
                // A tap that lands exactly on a pixel or is clamped to the far edge gives its
                // neighbour no weight, so a gap there must not fail the render.
                if (weight == 0.0) continue;
                const CachedRow& row = *rows[c];
                const std::size_t at = columns[c] - taps.first_column;
                if (!row.complete && row.state[at] != kPresent) return std::unexpected(state_error(row.state[at]));
                const double* p = &row.pixels[at * 4];
                sum[0] += p[0] * weight;
                sum[1] += p[1] * weight;
                sum[2] += p[2] * weight;
                sum[3] += weight * p[3];
            }
            // Colours are divided by the blended alpha to undo the premultiplying. A colour sum of
            // 100 with alpha 127.5 gives colour 200 and alpha 128. Zero alpha would divide by
            // zero, so it writes a clear pixel instead.
            if (sum[3] > 0) {
                target[0] = channel(sum[0] * 255 / sum[3]);
                target[1] = channel(sum[1] * 255 / sum[3]);
                target[2] = channel(sum[2] * 255 / sum[3]);
                target[3] = channel(sum[3]);
            } else {
                std::fill_n(target, 4, std::uint8_t{0});
            }
        }
    }
    return {};
}

}  // namespace

int resample_worker_count(std::uint64_t output_bytes, unsigned logical_processors) {
    if (output_bytes < kMiB) return 1;
    // For 5.5 MiB on 8 logical processors this allows 4, and the 5 whole MiB are cut to 4 workers.
    const std::uint64_t cap = logical_processors < 2 ? 1 : std::min<std::uint64_t>(logical_processors / 2, 16);
    return static_cast<int>(std::min(output_bytes / kMiB, cap));
}

core::Result<image::BgraImage> resample_plane_source(const PlaneSource& source,
                                                     const render::OutputProjection& projection) {
    const std::uint64_t bytes = std::uint64_t{projection.output_width} * projection.output_height * 4;
    return resample_plane_source(source, projection, resample_worker_count(bytes, std::thread::hardware_concurrency()));
}

core::Result<image::BgraImage> resample_plane_source(const PlaneSource& source,
                                                     const render::OutputProjection& projection, int workers) {
    const auto& domain = source.domain;
    image::BgraImage out;
    out.width = projection.output_width;
    out.height = projection.output_height;
    // An empty output succeeds with no pixels, even when the source domain is empty too.
    if (out.width == 0 || out.height == 0) return out;
    if (domain.width == 0 || domain.height == 0) return std::unexpected(workspace_fault("取色位置缺少源像素"));
    // Keeps the domain's last column and row, computed below in 32 bits, from wrapping.
    if (std::uint64_t{domain.x} + domain.width > UINT32_MAX || std::uint64_t{domain.y} + domain.height > UINT32_MAX)
        return std::unexpected(workspace_fault("取色源范围溢出"));
    // Below this pixel count the byte size, four times as large, still fits 64 bits.
    if (std::uint64_t{out.width} * out.height >= (std::uint64_t{1} << 62))
        return std::unexpected(workspace_fault("贴图显示目标栅格溢出"));
    try {
        out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    } catch (const std::bad_alloc&) {
        return std::unexpected(workspace_fault("贴图显示目标栅格内存不足"));
    }
    Taps taps;
    taps.columns = axis_taps(out.width, projection.source.x, projection.offset_x, projection.scale_x, domain.x,
                             domain.x + domain.width - 1);
    taps.rows = axis_taps(out.height, projection.source.y, projection.offset_y, projection.scale_y, domain.y,
                          domain.y + domain.height - 1);
    // Only the columns the taps reach are cached: taps from 40 to 103 give first_column 40 and
    // column_count 64. The width is not zero here, so at least one tap sets both bounds.
    std::uint32_t low = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t high = 0;
    for (const auto& tap : taps.columns) {
        low = std::min(low, tap.i0);
        high = std::max(high, tap.i1);
    }
    taps.first_column = low;
    taps.column_count = high - low + 1;

    const auto chunks = static_cast<std::uint32_t>(std::max(workers, 1));
    // Rounded up so that the chunks cover every row: 10 rows in 4 chunks gives 3, 3, 3 and 1. With
    // more chunks than rows the later ones start at the height and render nothing.
    const std::uint32_t rows_per_chunk = (out.height + chunks - 1) / chunks;
    BRIVANTA_TRY_VOID(core::run_tasks_in_order<void>(
        "brivanta-pin-resample", chunks, static_cast<int>(chunks), [&](std::size_t chunk) {
            const auto first = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk * rows_per_chunk, out.height));
            const std::uint32_t end = std::min(out.height, first + rows_per_chunk);
            return render_rows(source, taps, first, end, out.pixels.data());
        }));
    return out;
}

}  // namespace brivanta::pin
