#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/tiff/structure.hpp"

namespace brivanta::image {

// The TIFF check of the shared budget modes: the whole directory chain walked and validated, and
// the first directory (the image that is decoded) measured against the decoder's sample layouts,
// compressions and workspace before any decoding starts. `accounted_source` is the dispatcher's S.
core::Result<FormatWorkspace> check_tiff_workspace(std::span<const std::uint8_t> bytes,
                                                   std::uint64_t accounted_source,
                                                   const core::CancelToken& cancel);

// The first directory's budget record; `jpeg_allowance` is the largest chunk estimate of a
// JPEG-compressed directory, 0 otherwise.
core::Result<FormatWorkspace> check_tiff_budget(std::span<const TiffTagEntry> entries,
                                                bool big_endian, std::uint64_t jpeg_allowance,
                                                std::uint64_t resident,
                                                const core::CancelToken& cancel);

// What a JPEG decoder needs for one JPEG-compressed chunk, from its frame header (the position of
// the SOF segment's length field in the stream, the segment's length and its marker).
core::Result<std::uint64_t> check_tiff_sample_support(const TiffJpegStream& stream,
                                                      std::uint64_t position, std::uint64_t length,
                                                      std::uint8_t marker);

} // namespace brivanta::image
