#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// The extended mode's check of netpbm (P1 to P7) and Radiance RGBE sources: parses their text
// headers itself and models what a decoder allocates while it reads them (line buffers doubling
// from their first capacity, the Radiance attribute list) and needs to decode, against the shared
// budget beside `accounted_source` (the dispatcher's S). None for any other source. Allocates
// nothing; the cancel flag is probed every 4096 bytes of header.
core::Result<std::optional<FormatWorkspace>>
check_text_image_workspace(std::span<const std::uint8_t> bytes, std::uint64_t accounted_source,
                           const core::CancelToken& cancel);

} // namespace brivanta::image
