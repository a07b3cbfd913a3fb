/*
 * Wraps the format encoders for image tools and reads their output back. Encoding runs as a fixed
 * chain: validate the image and the choice, encode, check the size, attach metadata, check the
 * size again. The resulting bytes travel with the width and height they were made from, and the
 * read-back later compares its decoded picture with those. The cancel token is looked at around
 * each expensive step.
 */
#include "image/codecs/encoded_tool_image.hpp"

#include "image/decode/entries.hpp"
#include "image/image_limits.hpp"

namespace brivanta::image {

namespace {

// Both caps hold at once: 65,535 by 488 is 31,981,080 pixels and fits, while 65,535 by 489 is
// 32,046,615 and is refused although each side is allowed.
constexpr ImageLimits kToolImageLimits{.pixel_cap = 32'000'000, .side_cap = 65'535};

core::Result<void> check_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return core::Error::cancelled();
    return {};
}

}  // namespace

core::Result<void> check_encoded_size(std::uint64_t bytes) {
    if (bytes > kEncodedOutputLimit)
        return core::Error::budget({"编码图片超过 128 MiB 上限", "Encoded image exceeds the 128 MiB limit"});
    return {};
}

core::Result<EncodedToolImage> encode_tool_image(const BgraImage& image, const ImageEncoding& encoding,
                                                 ExportMetadataPolicy policy,
                                                 const std::shared_ptr<const ExportSourceFacts>& source,
                                                 const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    BRIVANTA_TRY_VOID(check_bgra_buffer(image, kToolImageLimits));
    BRIVANTA_TRY_VOID(validate_image_encoding(encoding));
    auto encoded = encode_image_by_format(image, encoding, cancel);
    // Asked before the encoder's own error is looked at, so a cancelled run reports the cancel and
    // not whatever failure it caused.
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    if (!encoded) return std::move(encoded).error();
    // Refused before any metadata work: it could only grow.
    BRIVANTA_TRY_VOID(check_encoded_size(encoded->size()));
    auto with_metadata = build_export_metadata(std::move(*encoded), encoding.format, image.width, image.height, policy, source, cancel);
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    if (!with_metadata) return std::move(with_metadata).error();
    // The first check saw the bare encoding; metadata can push a file that passed it over the
    // limit.
    BRIVANTA_TRY_VOID(check_encoded_size(with_metadata->size()));
    return EncodedToolImage{std::move(*with_metadata), image.extra, image.width, image.height, encoding};
}

core::Result<BgraImage> decode_encoded_preview(const EncodedToolImage& encoded, std::uint64_t resident_bytes,
                                               const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    // Capacity, not size, is what the vector occupies in memory.
    auto decoded = decode_image_bytes_shared(encoded.bytes, encoded.bytes.capacity(),
                                             {.output_budget = kEncodedPreviewBudget, .resident_bytes = resident_bytes}, cancel);
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    if (!decoded) return std::move(decoded).error();
    if (decoded->width != encoded.width || decoded->height != encoded.height)
        return core::Error::bad_input({"编码图片的回读尺寸不一致", "Decoded image dimensions do not match the encoding"});
    return std::move(decoded->pixels);
}

}  // namespace brivanta::image
