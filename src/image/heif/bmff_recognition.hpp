#pragma once

#include <cstdint>
#include <span>

#include "core/error.hpp"

namespace brivanta::image {

// Whether an input is a still image of the ISO-BMFF family, which the system decoders read.
enum class BmffImageKind : std::uint8_t {
    Avif = 0,
    Heif = 1,    // HEIF or HEIC
    NotBmff = 2, // anything else: the caller takes its ordinary route
};

// Recognises HEIF, HEIC and AVIF stills by their file-type box (`ftyp`) and its brands. A format
// the decoder table recognises is `NotBmff` at once. Reads at most the first 4096 bytes and
// allocates nothing but an error's message; a damaged or oversized `ftyp` box is refused.
core::Result<BmffImageKind> detect_image_format(std::span<const std::uint8_t> bytes);

} // namespace brivanta::image
