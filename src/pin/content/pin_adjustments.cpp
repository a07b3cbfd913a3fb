/*
 * Turns a base image into its adjusted form: quarter turns, flips, grey, inversion and brightness
 * in a single pass. The settings are first reduced to a pass holding the geometry and a 256-entry
 * value table, so the pixel loop only looks values up. The pass is then cut into bands of output
 * rows, and each band works out for itself where in the base its pixels come from. The pass runner
 * checks no sizes or ranges, so its callers must do that first.
 */
#include "pin/content/pin_adjustments.hpp"

#include <algorithm>

#include "core/worker_pool.hpp"
#include "pin/workspace/ids.hpp"

namespace brivanta::pin {
namespace {

// Rows per task: enough work per task to pay for handing it out, few enough to balance.
constexpr std::uint32_t kRowsPerTask = 64;
constexpr std::uint32_t kTileColumns = 64;

// The weights add up to 256 and 128 rounds to nearest, so white stays white: (255 * 256 + 128) >>
// 8 = 255. Bytes are read in the order B, G, R.
std::uint8_t grey(const std::uint8_t* pixel) {
    return static_cast<std::uint8_t>((29 * pixel[0] + 150 * pixel[1] + 77 * pixel[2] + 128) >> 8);
}

// The base pixel that output pixel (x'', y'') shows (flips already undone), by the turns.
std::int64_t source_index(const AdjustmentPass& pass, std::int64_t xx, std::int64_t yy) {
    // For a 3 x 2 base and one turn, output (0, 0) reads index (2 - 1 - 0) * 3 + 0 = 3. The
    // bottom-left pixel lands at the top left, which is a clockwise turn.
    const std::int64_t w = pass.base.width;
    const std::int64_t h = pass.base.height;
    switch (pass.turns) {
        case 1: return (h - 1 - xx) * w + yy;
        case 2: return (h - 1 - yy) * w + (w - 1 - xx);
        case 3: return xx * w + (w - 1 - yy);
        default: return yy * w + xx;
    }
}

void adjust_rows(const AdjustmentPass& pass, const std::uint8_t* base, std::uint8_t* out, std::uint32_t first_row,
                 std::uint32_t end_row) {
    const PixelSize output = adjusted_size(pass.base, pass.turns);
    // Along an output row the base index moves by a fixed step: the row walk of the formulas
    // without their per-pixel arithmetic.
    const std::int64_t w = pass.base.width;
    // Indexed by the turns, which must therefore be 0 to 3; adjustment_pass reduces them. With one
    // turn, moving right in the output climbs one base row, hence -w.
    const std::int64_t along[4] = {1, -w, -1, w};
    // A horizontal flip walks the same base pixels backwards, so the step changes sign and
    // first_xx below starts from the mirrored column.
    const std::int64_t step = pass.flip_x ? -along[pass.turns] : along[pass.turns];
    // Tiles of 64 columns by the task's rows: a quarter turn reads the base down its columns, and
    // a tile keeps those reads within a small block of the base.
    for (std::uint32_t x_begin = 0; x_begin < output.width; x_begin += kTileColumns) {
        const std::uint32_t x_end = std::min(output.width, x_begin + kTileColumns);
        for (std::uint32_t y_out = first_row; y_out < end_row; ++y_out) {
            const std::int64_t yy = pass.flip_y ? std::int64_t{output.height} - 1 - y_out : y_out;
            const std::int64_t first_xx = pass.flip_x ? std::int64_t{output.width} - 1 - x_begin : x_begin;
            // The full formula runs once per row of a tile; the pixels after it are reached by
            // adding the step.
            std::int64_t index = source_index(pass, first_xx, yy);
            std::uint8_t* target = out + (static_cast<std::uint64_t>(y_out) * output.width + x_begin) * 4;
            for (std::uint32_t x_out = x_begin; x_out < x_end; ++x_out, target += 4, index += step) {
                const std::uint8_t* source = base + index * 4;
                if (pass.grayscale) {
                    // Grey is taken from the base colours first, and inversion and brightness then
                    // apply to that single value.
                    const std::uint8_t value = pass.table[grey(source)];
                    target[0] = target[1] = target[2] = value;
                } else {
                    target[0] = pass.table[source[0]];
                    target[1] = pass.table[source[1]];
                    target[2] = pass.table[source[2]];
                }
                target[3] = source[3];
            }
        }
    }
}

}  // namespace

std::uint64_t pack_pin_adjustments(const WireAdjustments& a) {
    // The cast to 16 unsigned bits stops a negative brightness from spreading its sign over the
    // other fields: -20 is stored as 0xFFEC.
    return static_cast<std::uint16_t>(a.brightness) | static_cast<std::uint64_t>(a.turns) << 16 |
           static_cast<std::uint64_t>(a.flip_x) << 24 | static_cast<std::uint64_t>(a.flip_y) << 32 |
           static_cast<std::uint64_t>(a.grayscale) << 40 | static_cast<std::uint64_t>(a.invert) << 48;
}

WireAdjustments unpack_pin_adjustments(std::uint64_t word) {
    // Any nonzero flag byte reads as true, and bits 56 to 63 are ignored, so different words can
    // unpack to the same adjustments.
    return {.turns = static_cast<std::uint8_t>(word >> 16),
            .flip_x = ((word >> 24) & 0xFF) != 0,
            .flip_y = ((word >> 32) & 0xFF) != 0,
            .grayscale = ((word >> 40) & 0xFF) != 0,
            .invert = ((word >> 48) & 0xFF) != 0,
            .brightness = static_cast<std::int16_t>(word & 0xFFFF)};
}

bool is_pin_image_size(PixelSize size) {
    // Both limits matter: 8000 x 4000 is exactly 32,000,000 and passes, while 65535 x 65535 meets
    // the side limit but not the total.
    return size.width >= 1 && size.width <= 65535 && size.height >= 1 && size.height <= 65535 &&
           std::uint64_t{size.width} * size.height <= 32'000'000;
}

PixelSize adjusted_size(PixelSize base, std::uint8_t turns) {
    return turns % 2 == 1 ? PixelSize{base.height, base.width} : base;
}

std::array<std::uint8_t, 256> adjustment_value_table(bool invert, std::int16_t brightness) {
    std::array<std::uint8_t, 256> table{};
    // Integer division drops the fraction: brightness 50 gives 127 and -50 gives -127. With
    // inversion, 200 becomes 55 and then 55 + 127 = 182.
    const int offset = brightness * 255 / 100;
    for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::clamp((invert ? 255 - v : v) + offset, 0, 255));
    return table;
}

AdjustmentPass adjustment_pass(PixelSize base, const WireAdjustments& adjustments) {
    return {.base = base,
            .turns = static_cast<std::uint8_t>(adjustments.turns % 4),
            .flip_x = adjustments.flip_x,
            .flip_y = adjustments.flip_y,
            .grayscale = adjustments.grayscale,
            .table = adjustment_value_table(adjustments.invert, adjustments.brightness)};
}

void run_adjustment_pass(const AdjustmentPass& pass, std::span<const std::uint8_t> base, std::span<std::uint8_t> out,
                         int workers) {
    const std::uint32_t rows = adjusted_size(pass.base, pass.turns).height;
    // Rounds up so that a short last band is kept: 130 rows make 3 tasks, the last covering rows
    // 128 and 129. Bands never share an output row, so the tasks need no locking. The output must
    // not overlap the base, which other tasks may still be reading.
    const std::size_t tasks = (rows + kRowsPerTask - 1) / kRowsPerTask;
    (void)core::run_tasks_in_order<void>("brivanta-pin-adjust", tasks, std::max(workers, 1), [&](std::size_t task) {
        const auto first = static_cast<std::uint32_t>(task * kRowsPerTask);
        adjust_rows(pass, base.data(), out.data(), first, std::min(rows, first + kRowsPerTask));
        return core::Result<void>{};
    });
}

core::Result<image::BgraImage> adjust_pin_pixels(const image::BgraImage& base, const WireAdjustments& adjustments,
                                                 int workers) {
    if (!base.has_consistent_size()) return std::unexpected(workspace_fault("贴图原始像素帧缺失"));
    if (adjustments.brightness < -100 || adjustments.brightness > 100)
        return std::unexpected(workspace_fault("贴图亮度参数越界"));
    const PixelSize size = adjusted_size({base.width, base.height}, static_cast<std::uint8_t>(adjustments.turns % 4));
    image::BgraImage out;
    out.width = size.width;
    out.height = size.height;
    // Turning only swaps the sides, so the output needs exactly as many bytes as the base.
    out.pixels.resize(base.pixels.size());
    run_adjustment_pass(adjustment_pass({base.width, base.height}, adjustments), base.pixels, out.pixels, workers);
    return out;
}

}  // namespace brivanta::pin
