#pragma once

#include <array>
#include <cstdint>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "tools/processing_limits.hpp"

// The contrast and saturation adjustment of the image tools. Contrast is one 256-entry table per
// channel; saturation moves each channel away from or toward the pixel's integer BT.709 luma.
// Fully transparent pixels are never touched.
namespace brivanta::tools {

// Both values must lie in -100..100; 0 leaves that property as it is.
core::Result<void> check_adjustment_values(std::int16_t contrast, std::int16_t saturation);

// table[v] = ((v / 255 - 0.5) × ((100 + contrast) / 100)² + 0.5) × 255, clamped and truncated,
// in single precision.
std::array<std::uint8_t, 256> contrast_table(std::int16_t contrast);

// Changes `image` in place, row by row with the cancel flag looked at before every row (a cancel
// leaves the rows already done changed).
core::Result<void> apply_contrast_saturation(image::BgraImage& image, std::int16_t contrast,
                                             std::int16_t saturation, const ProcessingLimits& limits,
                                             const core::CancelToken& cancel);

}  // namespace brivanta::tools
