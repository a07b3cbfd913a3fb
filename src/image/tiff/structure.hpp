#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::image {

// The checked walk over a TIFF or BigTIFF file's directory structure, done in memory before any
// pixel decoder sees the file: every directory, out-of-line value, strip, tile and embedded JPEG
// stream must lie inside the source, the directory graph must be finite and acyclic, and the
// metadata must stay within fixed budgets. No pixel is decoded here.

inline constexpr std::uint64_t kTiffMaxSource = 268'435'456;
inline constexpr std::size_t kTiffMaxDirectories = 128;
inline constexpr std::uint64_t kTiffMaxTags = 256;
inline constexpr std::uint64_t kTiffMaxSubPointers = 128;
inline constexpr std::uint64_t kTiffMaxExternalMetadata = 1'048'576;

struct TiffHeader {
    bool big_endian = false;
    bool big_tiff = false;
    std::uint64_t first_ifd = 0;
};

struct TiffTagEntry {
    std::span<const std::uint8_t> value; // the inline field, or the source range the offset names
    std::uint64_t byte_length = 0;
    std::uint64_t count = 0;
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
};

struct TiffVisited {
    std::uint64_t offset = 0;
    bool on_path = false;
};

// One embedded JPEG stream of a chunk: the directory's JPEGTables (without their end marker)
// followed by the chunk's own bytes (without their start marker), read as one.
struct TiffJpegStream {
    std::span<const std::uint8_t> prefix;
    std::span<const std::uint8_t> segment;
    std::uint64_t size() const { return prefix.size() + segment.size(); }
    std::uint8_t at(std::uint64_t i) const {
        return i < prefix.size() ? prefix[i] : segment[i - prefix.size()];
    }
};

// One walk's state, owned by its caller.
struct TiffWalkState {
    std::span<const std::uint8_t> source;
    bool big_endian = false;
    bool big_tiff = false;
    std::vector<TiffVisited> visited;
    std::uint64_t external_metadata_bytes = 0;
    std::uint64_t jpeg_header_bytes = 0;
    std::uint64_t jpeg_inspection_bytes = 0;
    std::uint64_t decode_budget = kTiffMaxSource;
    core::CancelToken cancel;
    // The budget mode of the walk: the first directory's JPEG chunks are each estimated by
    // `estimate_jpeg_chunk` (the SOF segment's length-field position, its length and its marker),
    // and the first directory is measured by `measure_first_directory` with the largest estimate
    // (0 when not JPEG-compressed). Every further directory is only walked and validated.
    std::function<core::Result<std::uint64_t>(const TiffJpegStream&, std::uint64_t, std::uint64_t,
                                              std::uint8_t)>
        estimate_jpeg_chunk;
    std::function<core::Result<void>(std::span<const TiffTagEntry>, std::uint64_t)>
        measure_first_directory;
    std::uint64_t jpeg_allowance = 0;
    bool measuring = false; // the directory being walked is the first one, in budget mode
};

struct TiffStructureSummary {
    std::size_t directories = 0;
    std::uint64_t external_metadata_bytes = 0;
    std::uint64_t jpeg_header_bytes = 0;
    bool big_tiff = false;
};

// Walks the whole structure of `source` with the smaller of `decode_budget` and 256 MiB as the
// budget of an embedded JPEG frame. The decode dispatcher calls it before the TIFF decoder.
core::Result<TiffStructureSummary> inspect_tiff_structure(std::span<const std::uint8_t> source,
                                                          std::uint64_t decode_budget,
                                                          const core::CancelToken& cancel = {});

core::Result<TiffHeader> parse_tiff_header(std::span<const std::uint8_t> source);

// A walk's state over `source` from its parsed header, with the smaller of `decode_budget` and
// 256 MiB as the budget of an embedded JPEG frame.
TiffWalkState make_tiff_walk_state(std::span<const std::uint8_t> source, const TiffHeader& header,
                                   std::uint64_t decode_budget, const core::CancelToken& cancel);

// Walks the directory at `offset`, its successors and its sub-directories, depth first.
core::Result<void> walk_tiff_directories(TiffWalkState& state, std::uint64_t offset);

// Element `index` of an integer or pointer value (BYTE, SHORT, LONG, IFD, LONG8, IFD8).
core::Result<std::uint64_t> read_tiff_value_array(const TiffTagEntry& entry, bool big_endian,
                                                  std::uint64_t index);

// The tag's one value; `fallback` when the tag is absent; any other count is the directory error.
core::Result<std::uint64_t> read_tiff_single_value(std::span<const TiffTagEntry> entries,
                                                   bool big_endian, std::uint16_t tag,
                                                   std::uint64_t fallback);

core::Result<void> check_tiff_data_ranges(const TiffWalkState& state,
                                          std::span<const TiffTagEntry> entries);

// Checks the marker structure of a directory's embedded JPEG streams (compression 7).
core::Result<void> preflight_tiff_jpeg(TiffWalkState& state, std::span<const TiffTagEntry> entries);

// "Invalid TIFF metadata directory or range": every range check without a message of its own.
core::Error make_tiff_directory_error();
core::Error tiff_cancelled_error();

// The unsigned number in the first `width` bytes (1 to 8) in the file's byte order.
std::uint64_t read_tiff_uint(std::span<const std::uint8_t> bytes, std::size_t width, bool big_endian);

// Element size of a TIFF type, 0 for a type that is not accepted.
std::uint64_t tiff_type_size(std::uint16_t type);

} // namespace brivanta::image
