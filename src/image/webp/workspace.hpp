#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// The shared modes' check of a WebP file: walks the RIFF container (simple lossy and lossless
// files, the extended format with VP8X, ANIM, ANMF and ALPH) and the bitstream headers, refuses
// malformed or unsupported structure ("Invalid WebP data or code table"), estimates what decoding
// the first image takes (the lossless model for VP8L image and alpha data) and refuses a file
// whose estimate does not fit beside `resident_bytes`. A caller granting less than 256 MiB passes
// its `limit_bytes`: what it does not grant counts as held.
core::Result<FormatWorkspace> check_webp_workspace_within(std::span<const std::uint8_t> bytes,
                                                          std::uint64_t resident_bytes,
                                                          std::uint64_t limit_bytes,
                                                          const core::CancelToken& cancel);

// The dispatcher's entry: the limit is 256 MiB and the resident bytes its S.
core::Result<FormatWorkspace> check_webp_workspace(std::span<const std::uint8_t> bytes,
                                                   std::uint64_t accounted_source,
                                                   const core::CancelToken& cancel);

} // namespace brivanta::image
