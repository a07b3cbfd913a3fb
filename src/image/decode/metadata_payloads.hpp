#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/image_orientation.hpp"
#include "image/decode/source_facts.hpp"
#include "image/metadata/color_facts.hpp"

namespace brivanta::image {

inline constexpr std::uint64_t kMaxIccProfileBytes = 4'194'304;   // 4 MiB, inflated or assembled
inline constexpr std::uint64_t kMaxImageMetadataBytes = 8'388'608; // 8 MiB per container
inline constexpr std::uint64_t kMaxExifPayloadBytes = 262'144;     // 256 KiB with its prefix

// "Image metadata reading canceled", the cancelled error of every metadata reader.
core::Error metadata_cancelled_error();
core::Result<void> check_metadata_cancelled(const core::CancelToken& cancel);
core::Error metadata_limit_error();
core::Error icc_allocation_error();

// The PNG chunk CRC over the ranges in order, with a cancellation probe every 64 KiB.
core::Result<std::uint32_t> crc32_chunks(std::initializer_list<std::span<const std::uint8_t>> ranges,
                                         const core::CancelToken& cancel);

// A zlib stream inflated to at most 4 MiB: the profile with status Present, or TooLarge or
// Malformed without bytes.
struct InflatedProfile {
    IccReadStatus status = IccReadStatus::Malformed;
    std::vector<std::uint8_t> bytes;
};
core::Result<InflatedProfile> inflate_icc_profile(std::span<const std::uint8_t> stream,
                                                  const core::CancelToken& cancel);

struct IccpChunkResult {
    bool profile_found = false;
    std::uint64_t profile_length = 0; // the inflated length
    std::uint64_t chunk_data_length = 0;
    IccReadStatus status = IccReadStatus::Malformed;
    std::optional<std::vector<std::uint8_t>> profile; // only with status Present
};

// A PNG iCCP chunk's data checked against its stored CRC, its name and compression method, and
// inflated. Problems of the profile are statuses; only size, allocation and cancel are errors.
core::Result<IccpChunkResult> read_iccp_chunk(std::span<const std::uint8_t> data,
                                              std::uint32_t stored_crc,
                                              const core::CancelToken& cancel);

// An owned copy of raw ICC bytes, reserved exactly and copied 64 KiB between cancel probes.
core::Result<std::vector<std::uint8_t>> copy_icc_bytes(std::span<const std::uint8_t> bytes,
                                                       const core::CancelToken& cancel);

// The Orientation tag of a TIFF-structured EXIF block's first directory (`NotRead` when absent).
// Every structural fault of the header or that directory is "Invalid first EXIF directory".
core::Result<ImageOrientation> read_exif_orientation(std::span<const std::uint8_t> tiff,
                                                     const core::CancelToken& cancel);

// What one EXIF payload of a container gives the source facts, and its supported fields (or why
// none could be extracted) for an export.
struct ExifPayloadFacts {
    ImageOrientation orientation = ImageOrientation::NotRead;
    std::uint64_t tiff_length = 0; // after an "Exif\0\0" prefix, when there is one
    std::uint64_t full_length = 0;
    core::Result<ExifSummary> supported = ExifSummary{};
};

// One EXIF payload met in a container: refused when one was already recorded or when it is above
// 256 KiB; the "Exif\0\0" prefix is dropped before its first directory is read. A fault the
// supported-EXIF extraction finds only becomes the result's reason; its cancellation fails.
core::Result<ExifPayloadFacts> record_exif_payload(bool already_recorded,
                                                   std::span<const std::uint8_t> payload,
                                                   const core::CancelToken& cancel);

} // namespace brivanta::image
