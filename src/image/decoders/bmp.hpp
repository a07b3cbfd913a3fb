#pragma once

#include "image/decoders/decoder.hpp"

namespace brivanta::image {

// Uncompressed 24- and 32-bit BMPs (BI_RGB, or BI_BITFIELDS with the usual BGRA masks), the forms
// screenshots and our own encoder produce, read by hand, looking at `cancel` before each row.
// 32-bit BI_RGB alpha is unused by convention, so those pixels are opaque.
extern const DecoderEntry kBmpDecoder;

}  // namespace brivanta::image
