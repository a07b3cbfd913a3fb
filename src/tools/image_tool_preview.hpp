#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/metadata/color_facts.hpp"
#include "tools/compressor_save.hpp"
#include "tools/image_tool_state.hpp"
#include "tools/tool_output.hpp"
#include "tools/transform_plan.hpp"

// The image tools window's preview job, on a worker: the plan, the pixels, the file bytes exactly
// as a save writes them, and a picture of at most 960 × 600 of what that file will look like.
namespace brivanta::tools {

inline constexpr std::uint32_t kToolPreviewWidth = 960;
inline constexpr std::uint32_t kToolPreviewHeight = 600;
// What one preview picture holds: every picture still alive counts this much.
inline constexpr std::uint64_t kToolPreviewPictureBytes = std::uint64_t{kToolPreviewWidth} * kToolPreviewHeight * 4;

struct PreviewInputs {
    std::shared_ptr<const image::BgraImage> source;
    std::uint64_t generation = 0;
    TransformOptions transform;
    ColourSteps steps;
    ToolEncoding encoding;
    std::uint8_t metadata = 0;
    std::optional<std::uint64_t> memory_estimate;  // none when it overflowed
    // What the metadata choice keeps comes from here; none: only stripping is possible.
    std::shared_ptr<const image::ExportSourceFacts> record{};
};

struct PreviewOutcome {
    std::shared_ptr<const ToolResultImage> processed;
    std::shared_ptr<const CompressionResult> encoded;
    image::BgraImage picture;
};

// `pictures` × one picture's bytes; none when the product overflows.
std::optional<std::uint64_t> preview_memory_estimate(std::uint64_t pictures);

// `base` + every item + what the source record holds (nothing without one); "Image-tool resident
// budget overflow" when the sum passes 64 bits.
core::Result<std::uint64_t> add_resident_bytes(std::initializer_list<std::uint64_t> items,
                                               const image::ExportSourceFacts* record, std::uint64_t base);

core::Result<PreviewOutcome> run_preview_job(const PreviewInputs& inputs, const core::CancelToken& cancel);

// The picture the encoded file decodes to, at its full size, beside `resident_bytes` held already.
core::Result<image::BgraImage> read_back_encoded(const CompressionResult& encoded, std::uint64_t resident_bytes,
                                                 const core::CancelToken& cancel);

}  // namespace brivanta::tools
