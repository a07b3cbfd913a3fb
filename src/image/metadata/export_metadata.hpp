#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/codecs/image_encoding.hpp"
#include "image/metadata/color_facts.hpp"

namespace brivanta::image {

using core::Result;

// What a save keeps of the source's metadata. There is no EXIF without a colour profile.
enum class ExportMetadataPolicy : std::uint8_t { Strip = 0, KeepColor = 1, KeepColorAndExif = 2 };

// The export facts of a freshly decoded source: its colour facts, and a copy of its profile only
// when the pixels still are in that profile's colours (the conversion failed) and it is an RGB
// profile a file may carry.
Result<ExportSourceFacts> prepare_icc_for_export(const SourceColorFacts& color,
                                                 std::optional<std::span<const std::uint8_t>> profile);

// The profile a save embeds for these facts, or why none can be.
Result<std::shared_ptr<const std::vector<std::uint8_t>>> select_export_profile(const ExportSourceFacts& facts);

// Attaches the profile (and with `KeepColorAndExif` the rebuilt EXIF) to bytes this program's
// encoder has just written for a `width` × `height` image, in the places the format gives them,
// without touching the image data. Fails closed: a policy that cannot be honoured is an error,
// never a silent strip. `Strip` returns the encoding as it is (after the same structure check).
Result<std::vector<std::uint8_t>> build_export_metadata(std::vector<std::uint8_t> encoded, ImageFormat format,
                                                        std::uint32_t width, std::uint32_t height,
                                                        ExportMetadataPolicy policy,
                                                        const std::shared_ptr<const ExportSourceFacts>& facts,
                                                        const core::CancelToken& cancel);

}  // namespace brivanta::image
