#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/error.hpp"

namespace brivanta::render {

// The numbers are how the scene pass tells the outcomes apart; append only.
enum class LocalFillMethod : std::uint8_t { DominantRing = 0, NeighbourhoodFallback = 1, NothingToFill = 2 };

struct LocalFillReport {
    std::uint32_t masked = 0;
    std::uint32_t filled = 0;
    LocalFillMethod method = LocalFillMethod::NothingToFill;
    friend bool operator==(const LocalFillReport&, const LocalFillReport&) = default;
};

// A BGRA view (possibly into a wider buffer) and a one-byte mask of the same size.
struct LocalFillInput {
    std::span<std::uint8_t> image;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t image_stride = 0;
    std::span<const std::uint8_t> mask;
    std::size_t mask_stride = 0;
    std::uint8_t ring_radius = 2;
    std::uint8_t threshold = 8;  // a pixel is masked when its byte is above this
};

// Paints every masked pixel with the dominant colour of the ring of unmasked pixels around the
// mask, or with its unmasked neighbourhood's mean when the ring has fewer than four samples. On
// error the image is unchanged.
core::Result<LocalFillReport> compute_local_fill(const LocalFillInput& input);

// Refuses a stride below the row length and a buffer too short (or too long to address) for
// `height` rows; `name` names the buffer in the message.
core::Result<void> check_local_fill_buffer(std::size_t length, std::size_t stride, std::size_t row_bytes,
                                           std::uint32_t height, const std::string& name);

}  // namespace brivanta::render
