#pragma once

#include <cstdint>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/image_view.hpp"

namespace brivanta::image {

// The view read whole into one new buffer of exactly its length: the decode stream's request for
// the whole input, for a decoder that parses its input in one piece when the view is in several.
// `base` is what the budget already holds beside it (source total, view bytes and reserves); the
// buffer is allocated only when base + its length fits 256 MiB, else the shared-budget error.
// Read from the start in pieces of 64 KiB with the cancel flag probed around each; a view that
// ends early gives "image input truncated".
core::Result<std::vector<std::uint8_t>> read_whole_view(ImageView& view, std::uint64_t base,
                                                        const core::CancelToken& cancel);

} // namespace brivanta::image
