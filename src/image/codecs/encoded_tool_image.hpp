#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/codecs/image_encoding.hpp"
#include "image/metadata/export_metadata.hpp"

// An image tool's result as the bytes of its output file, and the picture those very bytes decode
// to, so what the user is shown is what the saved file will hold. Nothing here writes a file.
namespace brivanta::image {

// What an encoded output may weigh, before and after its metadata.
inline constexpr std::uint64_t kEncodedOutputLimit = 134'217'728;
// What the read-back decode may take.
inline constexpr std::uint64_t kEncodedPreviewBudget = 268'435'456;

struct EncodedToolImage {
    std::vector<std::uint8_t> bytes;
    std::uint64_t extra = 0; // the image's own descriptor, carried over
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ImageEncoding encoding;
};

// Refuses more than 128 MiB.
core::Result<void> check_encoded_size(std::uint64_t bytes);

// Checks the image (1 to 65,535 pixels a side, at most 32,000,000 pixels) and the choice, encodes
// it and attaches the metadata the policy keeps. A cancel between the steps wins.
core::Result<EncodedToolImage> encode_tool_image(const BgraImage& image, const ImageEncoding& encoding,
                                                 ExportMetadataPolicy policy,
                                                 const std::shared_ptr<const ExportSourceFacts>& source,
                                                 const core::CancelToken& cancel);

// Decodes the bytes again within 256 MiB besides `resident_bytes`; a picture of another size than
// the one encoded is refused.
core::Result<BgraImage> decode_encoded_preview(const EncodedToolImage& encoded, std::uint64_t resident_bytes,
                                               const core::CancelToken& cancel);

}  // namespace brivanta::image
