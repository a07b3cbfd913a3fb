#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "image/image_limits.hpp"

// The limits every tool step is given: images it receives are checked against the first pixel
// cap, buffers it creates against the second, and `item_limit` bounds what the step counts
// (pieces, pages, batch images).
namespace brivanta::tools {

struct ProcessingLimits {
    std::uint64_t input_pixel_cap = 0;
    std::uint64_t output_pixel_cap = 0;
    std::uint64_t item_limit = 0;
    std::uint32_t max_side = 0;

    image::ImageLimits input() const { return {input_pixel_cap, max_side}; }
    image::ImageLimits output() const { return {output_pixel_cap, max_side}; }
};

// What the tool windows open, split, batch and save with.
inline constexpr ProcessingLimits kToolWindowLimits{32'000'000, 32'000'000, 4096, 65'535};

// The refusal of a step given an item limit of 0.
core::Result<void> check_item_limit(const ProcessingLimits& limits);

}  // namespace brivanta::tools
