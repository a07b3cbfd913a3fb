#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "image/decode/image_orientation.hpp"

namespace brivanta::image {

// What reading a container's ICC profile found (stored one byte: append only).
enum class IccReadStatus : std::uint8_t {
    NotInspected = 0,
    Absent = 1,
    Present = 2,
    TooLarge = 3,
    Malformed = 4,
    Unsupported = 5, // a kind of profile that is never applied
};

enum class ExifReadStatus : std::uint8_t { NotInspected = 0, Absent = 1, Present = 2 };

enum class SourceColorModel : std::uint8_t {
    Unspecified = 0,
    Rgb = 1,
    Grey = 2,
    Cmyk = 3,
    Indexed = 4,
    Other = 5,
};

// What a container says about its colour, EXIF and orientation, read before any decoder runs.
struct ImageSourceFacts {
    std::optional<std::uint64_t> icc_length;
    std::uint64_t icc_stored_bytes = 0; // every ICC carrier's payload, summed
    IccReadStatus icc_status = IccReadStatus::NotInspected;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> exif_lengths; // TIFF part, full payload
    ExifReadStatus exif_status = ExifReadStatus::NotInspected;
    bool header_facts_read = false;
    std::uint8_t bit_depth = 0;
    SourceColorModel color_model = SourceColorModel::Other;
    ImageOrientation orientation = ImageOrientation::NotRead;

    bool operator==(const ImageSourceFacts&) const = default;
};

} // namespace brivanta::image
