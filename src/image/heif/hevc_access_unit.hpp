#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/heif/heif_directory.hpp"
#include "image/heif/heif_preflight.hpp"
#include "image/heif/item_bitstream.hpp"

namespace brivanta::image {

// A 10-bit HEVC still item as the native HDR route takes it: the coded picture the bitstream
// check described, the item's NAL units (4-byte big-endian lengths), its hvcC payload and the
// colour its container declares.
struct NativeHevcItem {
    ItemBitstream bitstream;
    std::span<const std::uint8_t> hvcc;
    CodedPictureInfo picture;
    std::optional<CicpColour> container_colour;
};

// A checked directory's HEVC item as the native route takes it: its NAL units where the file
// keeps them and its hvcC; the native refusal when it has no hvcC.
core::Result<NativeHevcItem> native_hevc_item(const HeifDirectory& directory,
                                              const HeifImageItem& item);

// The VPS, SPS and PPS of an hvcC, each one NAL unit with its 2-byte header.
using NativeParameterSets = std::array<std::span<const std::uint8_t>, 3>;

// The refusals of the native route: the item or its output outside the accepted subset
// (Unsupported), and malformed data or output (InvalidData).
core::Error native_hdr_refusal();
core::Error invalid_native_hevc();

// The hvcC of exactly the still subset: Main 10, 4:2:0, 10-bit luma and chroma, 4-byte NAL
// lengths, and three arrays of one VPS, one SPS and one PPS that end the payload.
core::Result<NativeParameterSets> check_native_hvcc(std::span<const std::uint8_t> payload);

// The Annex B access unit's size: the parameter sets, then every NAL unit of the item, each
// behind a 4-byte start code. At most 4,096 units and 256 MiB.
core::Result<std::uint64_t> measure_annexb_access_unit(const NativeHevcItem& item,
                                                       const core::CancelToken& cancel);

// The access unit built in one buffer of exactly `measured` bytes, the item's units copied in
// 64 KiB pieces between cancel probes.
core::Result<std::vector<std::uint8_t>> build_annexb_access_unit(const NativeHevcItem& item,
                                                                 std::uint64_t measured,
                                                                 const core::CancelToken& cancel);

// width × height × 3, the bytes of a P010 frame; sides must be non-zero and even.
core::Result<std::uint64_t> p010_frame_bytes(std::uint32_t width, std::uint32_t height);

// The decoder's output allowance: coded width × coded height × 8 + 65,536, in 32 bits.
std::uint32_t native_output_allowance(const CodedPictureInfo& picture);

// The memory rule every step of the native route re-evaluates: what is held, the two buffers of
// the step, the item's picture buffers, the output allowance, the frame and four bytes a pixel
// of output must together stay within 256 MiB.
core::Result<void> check_native_decode_budget(const NativeHevcItem& item, std::uint64_t held,
                                              std::uint64_t first, std::uint64_t second,
                                              std::uint64_t allowance, std::uint64_t frame_bytes,
                                              std::uint64_t output_budget);

} // namespace brivanta::image
