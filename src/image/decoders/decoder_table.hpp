#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/decoders/decoder.hpp"

namespace brivanta::image {

// Every format we decode, in the order detection asks them.
std::span<const DecoderEntry* const> decoder_table();

// The first entry whose sniff accepts `bytes`, or null.
const DecoderEntry* find_decoder(std::span<const std::uint8_t> bytes);

// Decodes PNG, JPEG, WebP or BMP bytes (told apart by their first bytes) into straight-alpha
// BGRA rows top to bottom. Sources above the byte limit and images whose pixels would pass the
// pixel limit are refused with their own messages; a cancel seen before or after the decode
// wins over whatever it produced.
core::Result<BgraImage> decode_image(std::span<const std::uint8_t> bytes, const DecodeLimits& limits,
                                     const core::CancelToken& cancel);

}  // namespace brivanta::image
