#pragma once

#include <cstdint>
#include <span>

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// Every format we decode, in the order detection asks them: the one magic-number table.
std::span<const DecoderEntry* const> decoder_table();

// The first entry whose sniff accepts `bytes`, or null.
const DecoderEntry* find_decoder(std::span<const std::uint8_t> bytes);

}  // namespace brivanta::image
