#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::image {

// What decompressing one OpenEXR chunk will hold, measured from the compressed block itself
// without producing a pixel.
struct ExrBlockWorkspace {
    std::uint64_t workspace_bytes = 0; // the decompression's memory, compressed bytes included
    std::uint64_t retained_bytes = 0;  // the decompressed block RLE, ZIPS and ZIP keep; else 0
};

// One level-0 chunk of the part to decode: its data, the size it decompresses to
// (`expected_size`), the block's width and rows, and the part's channel-list value. A block
// whose size equals `expected_size` (or with compression 0) is stored uncompressed. Refuses a
// malformed block ("Invalid or truncated EXR compressed block"), any figure past 256 MiB
// ("EXR compression workspace exceeds its budget") and the methods without a model (10, 11).
core::Result<ExrBlockWorkspace>
estimate_exr_block_workspace(std::uint8_t compression, std::span<const std::uint8_t> block,
                             std::uint64_t expected_size, std::uint32_t block_width,
                             std::uint32_t block_rows, std::span<const std::uint8_t> channel_list,
                             const core::CancelToken& cancel);

struct ZlibMeasure {
    std::uint64_t output_bytes = 0;
    std::uint64_t run_length_total = 0; // with `run_length`: what the run-length scheme gave
};

// Follows every code of a zlib stream and counts its output, keeping nothing but (with
// `run_length`) a 32 KiB window through which the output also drives the OpenEXR run-length
// scheme, counted up to `run_length_limit`. The output may never pass `expected_size`; with
// `exact` it must reach it. The trailing check value must be present but is not verified.
core::Result<ZlibMeasure> measure_zlib_stream(std::span<const std::uint8_t> stream,
                                              std::uint64_t expected_size, bool exact,
                                              bool run_length, std::uint64_t run_length_limit,
                                              const core::CancelToken& cancel);

// The output size of an OpenEXR run-length stream; input after `expected_size` bytes of output
// is ignored, a run cut off by the end is refused.
core::Result<std::uint64_t> measure_exr_rle_stream(std::span<const std::uint8_t> stream,
                                                   std::uint64_t expected_size,
                                                   const core::CancelToken& cancel);

// The 20-byte header of a PIZ (or DWA static-Huffman) coded section and the bytes its bit count
// needs.
core::Result<void> check_piz_huffman_header(std::span<const std::uint8_t> bytes);

} // namespace brivanta::image
