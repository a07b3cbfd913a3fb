#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::image {

// What the WebP checks share while they measure one file: the cancel flag and the effective
// resident bytes R, against which every total T(x) (R + x at most 256 MiB) is tested.
struct WebpBudget {
    const core::CancelToken& cancel;
    std::uint64_t resident = 0;
};

// The WebP check's three refusals beside cancellation.
core::Error webp_invalid_data();
core::Error webp_overflow();
core::Error webp_over_budget();

// The total test T(x).
core::Result<void> check_webp_total(const WebpBudget& budget, std::uint64_t bytes);

// What a decoder holds while it decodes a lossless bitstream of `width` × `height` (starting after
// its 5-byte header, or after an alpha chunk's header byte): the peak workspace W and the
// transform data T. Reads the stream up to the main image's pixels: decodes the transform and
// entropy sub-images (their content sets the number of code groups), measures every prefix code
// and tests the running total after each.
struct LosslessWorkspace {
    std::uint64_t workspace = 0;
    std::uint64_t transform_data = 0;
};
core::Result<LosslessWorkspace> vp8l_workspace(std::span<const std::uint8_t> bitstream,
                                               std::uint32_t width, std::uint32_t height,
                                               const WebpBudget& budget);

} // namespace brivanta::image
