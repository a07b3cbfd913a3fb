#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// The shared modes' check of a GIF: walks the blocks up to the first image descriptor (the LZW
// data is not read), models the colour-profile and XMP buffers a decoder keeps from application
// extensions and the first frame's index and composite buffers, and refuses a structure it
// cannot follow or a first image that does not fit beside `accounted_source` (the dispatcher's
// S). Allocates nothing.
core::Result<FormatWorkspace> check_gif_first_image(std::span<const std::uint8_t> bytes,
                                                    std::uint64_t accounted_source,
                                                    const core::CancelToken& cancel);

} // namespace brivanta::image
