#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/image_limits.hpp"

namespace brivanta::image {

struct ScaledImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Shrinks 4-byte pixels to fit the box (never enlarging, aspect kept up to rounding); each output
// pixel is the plain, truncated average of the source block under it, every byte on its own.
// `pixels` must hold at least width × height × 4 bytes.
ScaledImage downscale_to_fit_box(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                                 std::uint32_t box_width, std::uint32_t box_height);

// One resize, read by every destination row: rows are independent, so a caller may split a resize
// across workers (the collage lays out its own rows through `resize_bgra_rows`).
struct ResizeJob {
    const BgraImage* source = nullptr;
    std::uint64_t source_stride = 0;       // source width × 4
    std::uint64_t destination_row = 0;     // destination width × 4
    std::uint64_t destination_length = 0;  // destination row × height
    std::uint32_t width = 0;               // destination size
    std::uint32_t height = 0;
    bool smooth = false;                   // bilinear; else the nearest pixel
};

// Resizes to exactly `width` × `height`, row by row, with the cancel token checked around every
// row. Smooth resizing averages by alpha, so transparent pixels lend no colour.
core::Result<BgraImage> resize_bgra_image(const BgraImage& source, std::uint32_t width,
                                          std::uint32_t height, bool smooth,
                                          const ImageLimits& limits, const core::CancelToken& cancel);

// Destination row `row` into `destination` (exactly the job's row length).
core::Result<void> resize_bgra_rows(const ResizeJob& job, std::uint32_t row,
                                    std::span<std::uint8_t> destination,
                                    const core::CancelToken& cancel);

}  // namespace brivanta::image
