#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/bilingual_text.hpp"

namespace brivanta::image {

// What the decoder found out about a source's colour and did with it (the labels are the
// viewer's). 9 is never produced; an unknown value is treated as not inspected.
enum class ExportColorState : std::uint8_t {
    NotAppliedTooLarge = 0,
    NotAppliedMalformed = 1,
    NotAppliedInvalid = 2,
    NotAppliedUnsupportedModel = 3,
    NotAppliedUnsupportedType = 4,
    ConversionFailed = 5,
    NotInspected = 6,
    SignalNotMapped = 7,
    NoProfile = 8,
    ConvertedIcc = 10,
    ConvertedIcc16 = 11,
    Rasterized = 12,
    HdrMapped = 13,
};

// Whether the source's container held a profile.
enum class ContainerProfile : std::uint8_t {
    NotInspected = 0,
    None = 1,
    Present = 2,
    TooLarge = 3,
    Malformed = 4,
    Unsupported = 5,
};

// The header facts of a valid ICC profile.
struct IccProfileSummary {
    std::uint32_t size = 0;
    std::array<char, 4> device_class{};
    std::array<char, 4> color_space{};
    std::array<char, 4> connection_space{};
    std::uint32_t tag_count = 0;
    std::uint8_t major_version = 0;
    bool operator==(const IccProfileSummary&) const = default;
};

struct SourceColorFacts {
    ContainerProfile container_profile = ContainerProfile::NotInspected;
    std::optional<std::uint64_t> inspected_profile_length;
    std::optional<IccProfileSummary> profile_summary;
    // 0, 1 and 4 are the models an RGB profile applies to.
    std::uint8_t source_color_model = 0;
    // 0: 8-bit source; 1: high bit depth with `significant_bits` of 10, 12 or 16.
    std::uint8_t bit_depth_class = 0;
    std::uint8_t significant_bits = 8;
    ExportColorState color_state = ExportColorState::NotInspected;
};

// One kept EXIF field: its tag, TIFF type, count and value bytes (little-endian).
struct ExifField {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> value;
};

// The whitelisted EXIF of a source, by directory, in the source's order; how many scanned tags
// were kept and dropped, and whether GPS data, a thumbnail or vendor data was there.
struct ExifSummary {
    std::vector<ExifField> ifd0;
    std::vector<ExifField> exif;
    std::uint16_t kept = 0;
    std::uint16_t not_kept = 0;
    bool gps_seen = false;
    bool thumbnail_seen = false;
    bool vendor_seen = false;
};

// What a decoded image carries for a later save with metadata; immutable once built and shared.
struct ExportSourceFacts {
    SourceColorFacts color;
    // The verified source profile, kept only when it still describes the decoded pixels.
    std::shared_ptr<const std::vector<std::uint8_t>> icc;
    std::optional<core::BilingualText> exif_unavailable;
    std::shared_ptr<const ExifSummary> exif_summary;
};

}  // namespace brivanta::image
