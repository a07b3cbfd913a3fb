#pragma once

#include <cstdint>
#include <string>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "tools/processing_limits.hpp"

// The batch's text watermark: one annotation of the watermark tool spanning the whole image,
// painted by the same scene renderer as the capture window's and the pins' watermarks.
namespace brivanta::tools {

struct WatermarkOptions {
    std::string text;
    float size = 28.0F;          // pixels, 1..256
    std::uint32_t color = 0;     // 0x00RRGGBB
    float opacity = 0.3F;        // 0..1
};

core::Result<void> check_watermark_options(const WatermarkOptions& options);

// Draws the watermark into `image` in place; opacity 0 leaves it untouched.
core::Result<void> apply_watermark(image::BgraImage& image, const WatermarkOptions& options,
                                   const ProcessingLimits& limits, const core::CancelToken& cancel);

}  // namespace brivanta::tools
