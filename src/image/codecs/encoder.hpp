#pragma once

#include <cstdint>
#include <span>

#include "core/error.hpp"
#include "image/byte_writer.hpp"

namespace brivanta::image {

// Every encoder has one shape, with a per-format options struct whose fields all have defaults:
//
//     Result<void> encode_<format>(const BgraImage& image, const <Format>Options& options,
//                                  ByteWriter& out, const core::CancelToken& cancel);
//
// It refuses a bad image layout or bad options before writing a byte, sends the whole file to
// `out` and flushes it last. A refusal of `out` becomes the result unchanged; a cancel seen between
// rows or chunks stops the work with a cancelled error. After a failure `out` may hold part of a
// file, so callers write into a temporary file or a buffer they drop.

// Checks that the pixel buffer matches the size exactly.
Result<void> check_image_layout(std::uint32_t width, std::uint32_t height,
                                std::span<const std::uint8_t> bgra);

core::Error encoding_cancelled();

// Hands bytes to `out` from inside a C library's callback, through which no exception may pass:
// a writer that cannot allocate gives an error value like any other refusal.
Result<void> write_from_callback(ByteWriter& out, std::span<const std::uint8_t> bytes);

}  // namespace brivanta::image
