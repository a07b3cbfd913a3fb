#pragma once

#include <cstdint>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/metadata/color_facts.hpp"

namespace brivanta::image {

using core::Result;

// A new little-endian EXIF block for an exported image: IFD0 with the kept IFD0 fields,
// Orientation 1 (the pixels are upright) and the Exif IFD pointer; the Exif IFD with the kept
// Exif fields, ExifVersion "0232", ColorSpace (1 with the built-in sRGB profile, else
// uncalibrated) and the encoded size. No GPS IFD, thumbnail or maker data.
Result<std::vector<std::uint8_t>> rebuild_exif_for_export(const ExifSummary& summary, std::uint32_t width,
                                                          std::uint32_t height, bool builtin_profile,
                                                          const core::CancelToken& cancel);

}  // namespace brivanta::image
