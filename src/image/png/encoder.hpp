#pragma once

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/byte_writer.hpp"
#include "image/png/writer.hpp"

namespace brivanta::image {

struct PngOptions {
    PngPreset preset = PngPreset::UltraFast;
};

// The PNG core's file (RGBA, 8 bits, no ancillary chunk), streamed row by row; `cancel` is looked
// at before each piece the core writes (at most 4096 bytes of image data).
Result<void> encode_png(const BgraImage& image, const PngOptions& options, ByteWriter& out,
                        const core::CancelToken& cancel);

}  // namespace brivanta::image
