/*
 * Turns a PSD's merged composite into the record the decode path hands on. decode_psd_composite
 * does the parsing and refusing; decode_psd_view then moves the pixels into a DecodedImage and
 * fills in the colour facts as constants. Those constants hold because the reader accepts only
 * 8-bit RGB.
 */
#include "image/psd/view.hpp"

#include "image/decode/export_record.hpp"
#include "image/psd/composite.hpp"

namespace brivanta::image {

core::BilingualText psd_view_notice() {
    return {"仅查看PSD的RGB8不透明合并图；未映射颜色，不保留图层，另存为普通图片",
            "Viewing the opaque RGB8 PSD composite; color is unmapped. Save a regular image "
            "without layers."};
}

core::Result<DecodedImage> decode_psd_view(std::span<const std::uint8_t> bytes,
                                           std::uint64_t capacity, std::uint64_t resident_bytes,
                                           std::uint64_t output_budget,
                                           const core::CancelToken& cancel) {
    BRIVANTA_TRY(BgraImage composite,
                 decode_psd_composite(bytes, {capacity, resident_bytes, output_budget}, cancel));
    // A cancel that arrives during the composite decode ends here as an error, not as a finished
    // image.
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    DecodedImage result;
    result.encoded_size = bytes.size();
    result.width = composite.width;
    result.height = composite.height;
    result.encoded_width = composite.width;
    result.encoded_height = composite.height;
    result.orientation = ImageOrientation::NotRead;
    result.source_color_type = SourceColorType::Rgb8;
    result.source_format = ImageSourceFormat::Psd;
    // The sizes are taken from the composite before this move; nothing may read it afterwards.
    result.pixels = std::move(composite);
    // The composite carries no profile and no EXIF: the reader refuses documents that do.
    ImageSourceFacts& facts = result.color.facts;
    facts.icc_status = IccReadStatus::Absent;
    facts.exif_status = ExifReadStatus::Absent;
    facts.header_facts_read = true;
    facts.bit_depth = 8;
    facts.color_model = SourceColorModel::Rgb;
    facts.orientation = ImageOrientation::Unchanged;
    result.color.state = ColorState::SourceSignalNotMapped;
    result.color_note = psd_view_notice();
    // Takes result.color as input, so the facts, state and note above have to be set first.
    BRIVANTA_TRY(result.metadata, build_decoded_export_metadata(result.color, std::nullopt, std::nullopt));
    return result;
}

} // namespace brivanta::image
