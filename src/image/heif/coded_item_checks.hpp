#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/heif/heif_directory.hpp"
#include "image/heif/item_bitstream.hpp"

namespace brivanta::image {

// The bitstream checks of the two coded item kinds. Each reads only headers, refuses everything
// outside its controlled still-image subset, and reports what the bitstream says of the picture.
// `config` is the item's configuration record (hvcC or av1C payload), the declared size its ispe.

// HEVC: one layer and sub-layer, 4:2:0 or 4:0:0, 8 or 10 bits, Main, Main 10, Main Still Picture
// or the range extensions profile within that syntax (timing and HRD information read past),
// exactly one VPS, SPS and PPS (in the record, repeated in the bitstream only byte-identical) and
// one IDR picture of one or more slice segments.
core::Result<CodedPictureInfo> check_hevc_item_bitstream(std::span<const std::uint8_t> config,
                                                         const ItemBitstream& bitstream,
                                                         std::uint32_t declared_width,
                                                         std::uint32_t declared_height,
                                                         std::uint64_t byte_budget,
                                                         const core::CancelToken& cancel);

// AV1: a single-layer, single-frame still with the reduced still-picture header, no
// super-resolution and no film grain, whose sequence header agrees with the record.
core::Result<CodedPictureInfo> check_av1_item_bitstream(std::span<const std::uint8_t> config,
                                                        const ItemBitstream& bitstream,
                                                        std::uint32_t declared_width,
                                                        std::uint32_t declared_height,
                                                        std::uint64_t byte_budget,
                                                        const core::CancelToken& cancel);

} // namespace brivanta::image
