#pragma once

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// JPEG through libjpeg-turbo, straight into BGRA rows, looking at `cancel` before each row.
extern const DecoderEntry kJpegDecoder;

}  // namespace brivanta::image
