/*
 * Turns one set of options into a processed image, its encoded file and a small picture for the
 * window. run_preview_job plans, transforms and encodes, decodes the file again where it may
 * differ from the pixels, then scales the picture; the first failing step or a noticed cancel ends
 * it with an error. add_resident_bytes and preview_memory_estimate work out what is already held
 * in memory, so that the decoder is told of it.
 */
#include "tools/image_tool_preview.hpp"

#include "image/codecs/encoded_tool_image.hpp"
#include "image/codecs/flatten.hpp"
#include "image/decode/export_record.hpp"
#include "tools/preview_picture.hpp"
#include "tools/processing_limits.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {

namespace {

core::Error resident_overflow() {
    return core::Error::bad_input({"图片工具驻留预算溢出", "Image-tool resident budget overflow"});
}

}  // namespace

core::Result<std::uint64_t> add_resident_bytes(std::initializer_list<std::uint64_t> items,
                                               const image::ExportSourceFacts* record, std::uint64_t base) {
    std::uint64_t total = base;
    for (const std::uint64_t item : items) {
        // Tested before adding, because an unsigned sum wraps silently: with total at UINT64_MAX -
        // 1, an item of 2 is refused and an item of 1 still fits.
        if (total > UINT64_MAX - item) return resident_overflow();
        total += item;
    }
    const std::uint64_t held = record ? image::estimate_decoded_image_bytes(*record) : 0;
    if (total > UINT64_MAX - held) return resident_overflow();
    return total + held;
}

std::optional<std::uint64_t> preview_memory_estimate(std::uint64_t pictures) {
    // The limit is divided instead of testing the product, which would already have wrapped by the
    // time it could be compared.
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
    // The choices 0, 1 and 2 are the policy's own numbers.
    BRIVANTA_TRY(image::EncodedToolImage file,
                 image::encode_tool_image(processed.image, encoding, static_cast<image::ExportMetadataPolicy>(in.metadata),
                                          in.record, cancel));
    // The file is already encoded, so the pixels can move into shared ownership here; from this
    // line on shared_processed must be read, not processed.
    auto shared_processed = std::make_shared<const ToolResultImage>(std::move(processed));

    // A lossless file without metadata looks exactly like the pixels; any other is decoded again
    // so the preview shows the real compression.
    const bool exact = (in.encoding.format == ToolFormat::Png || in.encoding.format == ToolFormat::Bmp) && in.metadata == 0;
    std::optional<image::BgraImage> decoded;
    // The source and the processed pixels stay alive while the file is decoded, so their
    // capacities join the picture estimate. Capacity counts the memory reserved, which may be more
    // than the size in use.
    if (!exact) {
        BRIVANTA_TRY(const std::uint64_t resident,
                     add_resident_bytes({std::uint64_t{in.source->pixels.capacity()}, std::uint64_t{shared_processed->image.pixels.capacity()}},
                                        in.record.get(), *in.memory_estimate));
        BRIVANTA_TRY(decoded, image::decode_encoded_preview(file, resident, cancel));
    }
    // Comes after the decoding, because file.bytes is moved out here and decode_encoded_preview
    // needs it.
    auto encoded = std::make_shared<CompressionResult>(
        CompressionResult{std::move(file.bytes), in.generation, file.width, file.height, file.encoding});
    BRIVANTA_TRY(image::BgraImage picture,
                 scale_preview_picture(decoded ? *decoded : shared_processed->image, kToolPreviewWidth, kToolPreviewHeight, cancel));
    // Formats without alpha show transparent areas as the file will: white.
    if (in.encoding.format == ToolFormat::Jpeg || in.encoding.format == ToolFormat::Bmp) image::flatten_alpha_onto_white(picture.pixels);
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    return PreviewOutcome{std::move(shared_processed), std::move(encoded), std::move(picture)};
}

core::Result<image::BgraImage> read_back_encoded(const CompressionResult& encoded, std::uint64_t resident_bytes,
                                                 const core::CancelToken& cancel) {
    const image::EncodedToolImage file{encoded.bytes, 0, encoded.width, encoded.height, encoded.encoding};
    return image::decode_encoded_preview(file, resident_bytes, cancel);
}

}  // namespace brivanta::tools
