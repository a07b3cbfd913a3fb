#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::image {

// What the structure walk of a JPEG found: the frame size and the decoder's workspace J in bytes
// (coefficient arrays of every component plus row buffers and a fixed 4 MiB).
struct JpegPreflight {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t workspace_bytes = 0;
};

enum class JpegPreflightStrength : std::uint8_t {
    Lenient, // the shared modes
    Strict,  // the streaming mode: at most 4096 segments, common sampling only, nothing after the
             // end
};

// Walks a JPEG marker by marker before any decoder sees it, accepting one 8-bit Huffman frame
// (baseline, extended or progressive) with 1, 3 or 4 components; everything else is "JPEG
// structure is outside bounded reading support". Allocates nothing.
core::Result<JpegPreflight> preflight_jpeg_structure(std::span<const std::uint8_t> bytes,
                                                     const core::CancelToken& cancel,
                                                     JpegPreflightStrength strength);

} // namespace brivanta::image
