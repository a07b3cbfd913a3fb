#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// The payload of one icon or cursor entry, handed back to the decode path. Payloads are never
// turned by an orientation, never taken for SVG, HEIF, PSD or nested icons, and a wrapped bitmap
// passes the shared mode although ICO has no workspace check there.
struct IconPayload {
    std::span<const std::uint8_t> bytes;
    std::uint64_t capacity = 0;
    std::uint64_t output_budget = kDecodeCeiling;
    std::uint64_t resident_bytes = 0; // what the icon reader holds for the job (shared mode)
};

// A complete PNG file: "Icon payload is not PNG" unless it starts with the PNG signature.
core::Result<DecodedImage> decode_icon_png_payload(const IconPayload& payload,
                                                   const core::CancelToken& cancel);
core::Result<DecodedImage> decode_icon_png_payload_shared(const IconPayload& payload,
                                                          const core::CancelToken& cancel);

// A bitmap wrapped as a one-entry icon file (directory, one entry whose image starts at byte 22,
// then a bitmap header of 12, 40, 52, 56, 108 or 124 bytes): "Invalid internal icon DIB payload"
// otherwise. The result's format is ICO.
core::Result<DecodedImage> decode_icon_dib_payload(const IconPayload& payload,
                                                   const core::CancelToken& cancel);
core::Result<DecodedImage> decode_icon_dib_payload_shared(const IconPayload& payload,
                                                          const core::CancelToken& cancel);

} // namespace brivanta::image
