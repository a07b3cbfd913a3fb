/*
 * Sizes a list of images by one rule, places them along a line or in a grid, and draws them into
 * one BGRA canvas. compose_collage gets the items and the canvas size from lay_out_collage first,
 * so the pixel buffers are allocated after the layout is accepted. Each item carries the index of
 * its image, which links layout to drawing. Drawing fills the background, then blends the items
 * row by row through one shared scratch row. Failure or cancellation returns an error and no
 * partly drawn image.
 */
#include "tools/collage_layout.hpp"

#include <algorithm>
#include <new>

#include "image/image_limits.hpp"
#include "image/resize.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {

namespace {

using core::Error;

Error overflow() { return Error::bad_input({"拼接图片尺寸溢出", "Collage dimensions overflow"}); }
Error no_layout_memory() { return Error::budget({"无法分配拼接布局", "Unable to allocate collage layout"}); }

// The elements start at zero, which the grid's running maxima and the first axis offset rely on. A
// bad_alloc becomes a budget error, so it travels in the Result like the other failures.
template <class T>
core::Result<std::vector<T>> reserve_zeroed(std::size_t count) {
    try {
        return std::vector<T>(count);
    } catch (const std::bad_alloc&) {
        return no_layout_memory();
    }
}

// The item must not be longer than its slot, or the unsigned subtraction wraps; callers pass the
// maximum over the items sharing the slot. Center rounds down: slot 10 and item 7 give 1, while
// End gives 3.
std::uint32_t aligned(std::uint32_t slot, std::uint32_t own, CollageAlignment alignment) {
    switch (alignment) {
    case CollageAlignment::Start: return 0;
    case CollageAlignment::Center: return (slot - own) / 2;
    case CollageAlignment::End: return slot - own;
    }
    return 0;
}

core::Result<std::uint32_t> add_u32(std::uint32_t a, std::uint32_t b) {
    std::uint32_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return overflow();
    return sum;
}

core::Result<CollageCanvas> lay_out_line(std::vector<CollageItem>& items, bool row, std::uint32_t gap,
                                         CollageAlignment alignment) {
    // The position is tested before each narrowing to 32 bits. Being at most UINT32_MAX after that
    // test, it cannot wrap 64 bits when one length and one gap are added.
    std::uint64_t p = 0;
    std::uint32_t cross = 0;
    for (CollageItem& item : items) {
        // source is the item's index, so the gap precedes each item but the first and none trails
        // the last.
        if (item.source != 0) p += gap;
        if (p > UINT32_MAX) return overflow();
        (row ? item.x : item.y) = static_cast<std::uint32_t>(p);
        p += row ? item.width : item.height;
        cross = std::max(cross, row ? item.height : item.width);
    }
    if (p > UINT32_MAX) return overflow();
    // A second pass, because the cross size is the largest over the whole list.
    for (CollageItem& item : items) {
        (row ? item.y : item.x) = aligned(cross, row ? item.height : item.width, alignment);
    }
    const auto main = static_cast<std::uint32_t>(p);
    return row ? CollageCanvas{main, cross} : CollageCanvas{cross, main};
}

}  // namespace

// other is the divisor and must not be zero. The 64-bit sum cannot wrap for 32-bit inputs, so one
// range test after the division is enough. Side 1080 with target 300 and other 1920 gives 324960 /
// 1920 = 169.
core::Result<std::uint32_t> scale_collage_side(std::uint32_t side, std::uint32_t target, std::uint32_t other) {
    if (target == 0) return Error::bad_input({"拼接目标尺寸必须大于零", "Collage target size must be positive"});
    const std::uint64_t v = (std::uint64_t{side} * target + other / 2) / other;
    if (v > UINT32_MAX) return overflow();
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(v), 1);
}

// Each offset after the first is the running total plus a gap, so no gap follows the last length.
// Lengths 100, 50, 70 with gap 10 give offsets 0, 110, 170 and total 240.
core::Result<AxisOffsets> collage_axis_offsets(std::span<const std::uint32_t> lengths, std::uint32_t gap) {
    AxisOffsets axis;
    BRIVANTA_TRY(axis.offsets, reserve_zeroed<std::uint32_t>(lengths.size()));
    if (lengths.empty()) return axis;
    axis.total = lengths[0];
    for (std::size_t i = 1; i < lengths.size(); ++i) {
        BRIVANTA_TRY(axis.offsets[i], add_u32(axis.total, gap));
        BRIVANTA_TRY(axis.total, add_u32(axis.offsets[i], lengths[i]));
    }
    return axis;
}

core::Result<CollageCanvas> layout_collage_grid(std::vector<CollageItem>& items, std::uint32_t columns,
                                                std::uint32_t gap, CollageAlignment alignment,
                                                std::uint64_t column_limit) {
    if (columns == 0 || columns > column_limit) {
        return Error::bad_input({"网格列数须大于零且不能超过图片项数上限",
                                 "Grid columns must be positive and within the image item limit"});
    }
    // Columns beyond the item count are dropped so that they add no gaps: 2 items in 5 columns use
    // 2, and 5 items in 3 columns need (5 + 2) / 3 = 2 rows. items must not be empty, since c is a
    // divisor; lay_out_collage refuses an empty list before calling.
    const std::size_t c = std::min<std::size_t>(items.size(), columns);
    const std::size_t rows = (items.size() + c - 1) / c;
    BRIVANTA_TRY(std::vector<std::uint32_t> widths, reserve_zeroed<std::uint32_t>(c));
    BRIVANTA_TRY(std::vector<std::uint32_t> heights, reserve_zeroed<std::uint32_t>(rows));
    for (std::size_t i = 0; i < items.size(); ++i) {
        widths[i % c] = std::max(widths[i % c], items[i].width);
        heights[i / c] = std::max(heights[i / c], items[i].height);
    }
    BRIVANTA_TRY(const AxisOffsets x, collage_axis_offsets(widths, gap));
    BRIVANTA_TRY(const AxisOffsets y, collage_axis_offsets(heights, gap));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t column = i % c, row = i / c;
        BRIVANTA_TRY(items[i].x, add_u32(x.offsets[column], aligned(widths[column], items[i].width, alignment)));
        BRIVANTA_TRY(items[i].y, add_u32(y.offsets[row], aligned(heights[row], items[i].height, alignment)));
    }
    return CollageCanvas{x.total, y.total};
}

core::Result<std::pair<std::vector<CollageItem>, CollageCanvas>> lay_out_collage(
    std::span<const image::BgraImage* const> images, const CollageOptions& options, const ProcessingLimits& limits) {
    if (images.empty() || images.size() > limits.item_limit) {
        return Error::bad_input({"拼接图片数量为空或超过上限", "Invalid number of collage images"});
    }
    std::uint64_t total = 0;
    for (const image::BgraImage* image : images) {
        BRIVANTA_TRY(const std::uint64_t pixels, image::check_bgra_buffer(*image, limits.input()));
        if (__builtin_add_overflow(total, pixels, &total)) return overflow();
    }
    // This cap holds for the sum of all inputs, on top of the check each image passed in the loop.
    if (total > limits.input_pixel_cap) {
        return Error::bad_input({"拼接输入图片合计超过像素上限", "Collage inputs exceed the pixel limit"});
    }
    BRIVANTA_TRY(std::vector<CollageItem> items, reserve_zeroed<CollageItem>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const image::BgraImage& image = *images[i];
        CollageItem& item = items[i];
        item.source = i;
        item.width = image.width;
        item.height = image.height;
        // The other side follows the original ratio. A zero target is refused inside
        // scale_collage_side, so Original sizing ignores the target.
        if (options.sizing == CollageSizing::Width) {
            item.width = options.target;
            BRIVANTA_TRY(item.height, scale_collage_side(image.height, options.target, image.width));
        } else if (options.sizing == CollageSizing::Height) {
            item.height = options.target;
            BRIVANTA_TRY(item.width, scale_collage_side(image.width, options.target, image.height));
        }
    }
    CollageCanvas canvas;
    if (options.layout == CollageLayout::Grid) {
        BRIVANTA_TRY(canvas, layout_collage_grid(items, options.columns, options.gap, options.alignment,
                                                 limits.item_limit));
    } else {
        BRIVANTA_TRY(canvas, lay_out_line(items, options.layout == CollageLayout::Row, options.gap, options.alignment));
    }
    return std::pair{std::move(items), canvas};
}

void blend_bgra_over(std::uint8_t* destination, const std::uint8_t* source) {
    const std::uint32_t a = source[3];
    if (a == 0) return;
    if (a == 255) {
        std::copy_n(source, 4, destination);
        return;
    }
    // Weights on a 255 × 255 scale put off rounding until the end, and w is not zero because a is
    // at least 1 here. Source 200 at alpha 128 over an opaque 100 has ws 32640 and wd 32385,
    // giving (6528000 + 32512 + 3238500) / 65025 = 150 and alpha 255.
    const std::uint32_t wd = (255 - a) * destination[3];
    const std::uint32_t ws = a * 255;
    const std::uint32_t w = wd + ws;
    for (int c = 0; c < 3; ++c) {
        destination[c] = static_cast<std::uint8_t>((source[c] * ws + w / 2 + destination[c] * wd) / w);
    }
    destination[3] = static_cast<std::uint8_t>((w + 127) / 255);
}

core::Result<ToolResultImage> compose_collage(std::span<const image::BgraImage* const> images,
                                              const CollageOptions& options, bool smooth,
                                              const ProcessingLimits& limits, std::uint64_t generation,
                                              const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    BRIVANTA_TRY(const auto laid_out, lay_out_collage(images, options, limits));
    const auto& [items, canvas] = laid_out;
    BRIVANTA_TRY(const std::uint64_t bytes, image::compute_bgra_length(canvas.width, canvas.height, limits.output()));
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    // One buffer serves all items, so it is sized for the widest; narrower items use a prefix of
    // it.
    std::uint32_t widest = 0;
    for (const CollageItem& item : items) widest = std::max(widest, item.width);
    BRIVANTA_TRY(const std::uint64_t scratch_bytes, image::compute_bgra_length(widest, 1, limits.output()));
    BRIVANTA_TRY(std::vector<std::uint8_t> scratch, image::try_allocate_pixel_buffer(scratch_bytes));
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    image::BgraImage out;
    BRIVANTA_TRY(out.pixels, image::try_allocate_pixel_buffer(bytes));
    out.width = canvas.width;
    out.height = canvas.height;
    // Taking the low byte first gives the B, G, R, A order of the pixels: 0xFF102030 becomes 30 20
    // 10 FF in hexadecimal.
    const std::uint8_t word[4] = {static_cast<std::uint8_t>(options.background),
                                  static_cast<std::uint8_t>(options.background >> 8),
                                  static_cast<std::uint8_t>(options.background >> 16),
                                  static_cast<std::uint8_t>(options.background >> 24)};
    const std::size_t stride = std::size_t{canvas.width} * 4;
    for (std::uint32_t y = 0; y < canvas.height; ++y) {
        BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
        for (std::size_t x = 0; x < stride; x += 4) std::copy_n(word, 4, out.pixels.data() + y * stride + x);
    }
    for (const CollageItem& item : items) {
        const image::BgraImage& source = *images[item.source];
        BRIVANTA_TRY_VOID(image::check_bgra_buffer(source, limits.input()));
        BRIVANTA_TRY(const std::uint64_t length, image::compute_bgra_length(item.width, item.height, limits.output()));
        const image::ResizeJob job{&source, std::uint64_t{source.width} * 4, std::uint64_t{item.width} * 4,
                                   length, item.width, item.height, smooth};
        const std::span<std::uint8_t> row(scratch.data(), std::size_t{item.width} * 4);
        for (std::uint32_t r = 0; r < item.height; ++r) {
            BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
            BRIVANTA_TRY_VOID(image::resize_bgra_rows(job, r, row, cancel));
            // The layout gives items separate slots inside the canvas, so each row blends over
            // background and not over another item.
            std::uint8_t* target = out.pixels.data() + (std::size_t{item.y} + r) * stride + std::size_t{item.x} * 4;
            for (std::size_t x = 0; x < row.size(); x += 4) blend_bgra_over(target + x, row.data() + x);
        }
    }
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    return ToolResultImage{std::move(out), generation};
}

}  // namespace brivanta::tools
