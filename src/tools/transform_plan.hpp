#pragma once

#include <cstdint>
#include <optional>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/processing_history.hpp"
#include "tools/processing_limits.hpp"
#include "tools/tool_output.hpp"

// One source image turned into one processed image, as the single-image tools and the batch do
// it: rotation, flips, grey, invert and brightness in one pass (the pins' own adjustment, so a
// tool result and a pin adjusted alike have the same pixels), then the resize, then contrast and
// saturation, then the sharpen.
namespace brivanta::tools {

struct TargetSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct TransformOptions {
    std::optional<TargetSize> target_size;  // absent: the source size after rotation
    pin::WireAdjustments adjustments;
};

struct TransformPlan {
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
    std::uint32_t output_width = 0;
    std::uint32_t output_height = 0;
    ProcessingLimits limits;
    std::uint64_t generation = 0;
    TransformOptions options;
};

// Checks the options against the source's size and buffer (no pixel is read) and fixes the
// output size.
core::Result<TransformPlan> build_transform_plan(const image::BgraImage& source,
                                                 const TransformOptions& options,
                                                 const ProcessingLimits& limits,
                                                 std::uint64_t generation);

struct ColourSteps {
    std::int16_t contrast = 0;
    std::int16_t saturation = 0;
    std::uint16_t sharpen_amount = 0;
    std::uint8_t sharpen_threshold = 0;
};

// The processed image in a new buffer, carrying the plan's generation; the source is never
// changed.
core::Result<ToolResultImage> apply_transform_plan(const TransformPlan& plan,
                                                   const image::BgraImage& source,
                                                   const ColourSteps& steps,
                                                   const core::CancelToken& cancel);

}  // namespace brivanta::tools
