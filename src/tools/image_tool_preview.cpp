#include "tools/image_tool_preview.hpp"

#include "image/codecs/flatten.hpp"
#include "image/decode/entries.hpp"
#include "tools/preview_picture.hpp"
#include "tools/processing_limits.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {

namespace {

// What a re-decode of the encoded result may hold beside the buffers already resident.
constexpr std::uint64_t kPreviewDecodeBudget = 256ULL * 1024 * 1024;

core::Error resident_overflow() {
    return core::Error::bad_input({"图片工具驻留预算溢出", "Image-tool resident budget overflow"});
}

}  // namespace

std::optional<std::uint64_t> preview_memory_estimate(std::uint64_t pictures) {
    if (pictures > UINT64_MAX / kToolPreviewPictureBytes) return std::nullopt;
    return pictures * kToolPreviewPictureBytes;
}

core::Result<PreviewOutcome> run_preview_job(const PreviewInputs& in, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    if (!in.memory_estimate) return core::Error::bad_input({"图片预览驻留预算溢出", "Preview resident budget overflow"});
    BRIVANTA_TRY(const TransformPlan plan, build_transform_plan(*in.source, in.transform, kToolWindowLimits, in.generation));
    BRIVANTA_TRY(ToolResultImage processed, apply_transform_plan(plan, *in.source, in.steps, cancel));
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    const image::ImageEncoding encoding = to_image_encoding(in.encoding);
    BRIVANTA_TRY(std::vector<std::uint8_t> bytes, image::encode_image_by_format(processed.image, encoding, cancel));
    auto encoded = std::make_shared<CompressionResult>(
        CompressionResult{std::move(bytes), in.generation, processed.image.width, processed.image.height, encoding});
    auto shared_processed = std::make_shared<const ToolResultImage>(std::move(processed));

    // A lossless file without metadata looks exactly like the pixels; any other is decoded again
    // so the preview shows the real compression.
    const bool exact = (in.encoding.format == ToolFormat::Png || in.encoding.format == ToolFormat::Bmp) && in.metadata == 0;
    std::optional<image::BgraImage> decoded;
    if (!exact) {
        std::uint64_t resident = *in.memory_estimate;
        for (const std::uint64_t part : {std::uint64_t{in.source->pixels.capacity()}, std::uint64_t{shared_processed->image.pixels.capacity()}}) {
            if (resident > UINT64_MAX - part) return resident_overflow();
            resident += part;
        }
        image::SharedDecode shared;
        shared.output_budget = kPreviewDecodeBudget;
        shared.resident_bytes = resident;
        BRIVANTA_TRY(image::DecodedImage read,
                     image::decode_image_bytes_shared(encoded->bytes, encoded->bytes.capacity(), shared, cancel));
        if (read.pixels.width != encoded->width || read.pixels.height != encoded->height) {
            return core::Error::bad_input({"编码图片的回读尺寸不一致", "Decoded image dimensions do not match the encoding"});
        }
        decoded = std::move(read.pixels);
    }
    BRIVANTA_TRY(image::BgraImage picture,
                 scale_preview_picture(decoded ? *decoded : shared_processed->image, kToolPreviewWidth, kToolPreviewHeight, cancel));
    // Formats without alpha show transparent areas as the file will: white.
    if (in.encoding.format == ToolFormat::Jpeg || in.encoding.format == ToolFormat::Bmp) image::flatten_alpha_onto_white(picture.pixels);
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    return PreviewOutcome{std::move(shared_processed), std::move(encoded), std::move(picture)};
}

}  // namespace brivanta::tools
