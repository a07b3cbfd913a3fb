#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// What the bytes of one decode are.
enum class IconPayloadKind : std::uint8_t {
    WholeFile = 0, // a file or a free-standing buffer
    IconPng = 1,   // the PNG payload of an icon entry
    IconDib = 2,   // a bitmap payload of an icon entry, wrapped as a one-entry icon file
};

struct DecodeRequest {
    std::span<const std::uint8_t> bytes;
    // The capacity of the buffer that holds the bytes: what the source costs in the budget.
    std::uint64_t capacity = 0;
    // The most the caller accepts for width × height × 4.
    std::uint64_t output_budget = kDecodeCeiling;
    IconPayloadKind kind = IconPayloadKind::WholeFile;
    DecodeBudgetMode mode = DecodeBudgetMode::Own;
    // What the caller already holds for the same job; counted only when the mode is not `Own`.
    std::uint64_t resident_bytes = 0;
};

// Turns the bytes of one image into a `DecodedImage`: the format is recognised from the bytes
// alone, each format with a workspace check is checked before any decoder runs, the decoder's
// declared sizes pass the decode limits and (in the shared modes) every budget sum before its
// pixel buffer exists, and the orientation the source declares is applied. A cancel seen at any
// probe, also one set during the last step, ends the decode as "Image reading canceled".
core::Result<DecodedImage> decode_image_source(const DecodeRequest& request,
                                               const core::CancelToken& cancel);

} // namespace brivanta::image
