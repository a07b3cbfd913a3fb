#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/metadata/color_facts.hpp"

namespace brivanta::image {

// Bytes a TIFF type takes per count (BYTE, ASCII, SBYTE, UNDEFINED and UTF-8 one; SHORT and
// SSHORT two; LONG, SLONG, FLOAT and IFD four; RATIONAL, SRATIONAL and DOUBLE eight); 0 for a type
// TIFF does not define.
std::size_t exif_type_size(std::uint16_t type);

// The whitelisted fields of an EXIF block (TIFF bytes from the byte-order mark on): IFD0's
// description, make, model, artist and rights notice, the Exif IFD's exposure, date and lens
// fields, each kept only when its type, count and value are exactly what EXIF requires, with
// numbers turned little-endian. GPS, thumbnail and vendor data are only flagged. A malformed
// directory fails the whole extraction.
core::Result<ExifSummary> extract_supported_exif(std::span<const std::uint8_t> block,
                                                 const core::CancelToken& cancel);

// What a kept set holds in memory: 32 bytes per listed field plus the value buffers.
std::uint64_t estimate_exif_summary_bytes(const ExifSummary& summary);

// Attaches an extraction's outcome to a decoded image's export facts: the set, or the reason its
// EXIF cannot be preserved (the extraction's error, or a set above 256 KiB).
void attach_supported_exif(ExportSourceFacts& facts, core::Result<ExifSummary> outcome);

} // namespace brivanta::image
