#pragma once

#include <cstdint>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "tools/processing_limits.hpp"

// The unsharp mask of the image tools: each colour channel moves away from a 5-tap Gaussian blur
// (σ 1.1, edges replicated) of the premultiplied image by `amount` percent of the difference,
// where that difference exceeds `threshold`. The blur runs over 256-pixel tiles with a 2-pixel
// apron, so no blurred copy of the whole image is ever held.
namespace brivanta::tools {

// The amount is a percentage of 0..200; every threshold is valid.
core::Result<void> check_sharpen_amount(std::uint16_t amount);

// The bytes the sharpen needs besides the image: refused beyond 160 MiB.
core::Result<void> check_sharpen_budget(std::uint32_t width, std::uint32_t height);

// Replaces the image's pixels with the sharpened ones on success only.
core::Result<void> sharpen_bgra_image(image::BgraImage& image, std::uint16_t amount,
                                      std::uint8_t threshold, const ProcessingLimits& limits,
                                      const core::CancelToken& cancel);

}  // namespace brivanta::tools
