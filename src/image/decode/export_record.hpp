#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "core/error.hpp"
#include "image/colour/color_record.hpp"
#include "image/metadata/color_facts.hpp"

// The export metadata a decoded image carries for a later save: what colour management found
// and did, the source profile when the pixels are still in its colours, and the supported EXIF.
namespace brivanta::image {

// The colour record in the terms the export side reads.
SourceColorFacts export_color_facts(const ColorRecord& record);

// The record's memory: the EXIF set's estimate and the profile copy it holds.
std::uint64_t estimate_decoded_image_bytes(const ExportSourceFacts& facts);

// `prepare_icc_for_export` on the colour outcome and the source profile (when the container held
// one), then the EXIF extraction's outcome attached when the container had EXIF. The record is
// shared: copies of the decoded image share one.
core::Result<std::shared_ptr<const ExportSourceFacts>>
build_decoded_export_metadata(const ColorRecord& record,
                              std::optional<std::span<const std::uint8_t>> profile,
                              std::optional<core::Result<ExifSummary>> supported_exif);

} // namespace brivanta::image
