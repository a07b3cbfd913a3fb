#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/decode/metadata_payloads.hpp"

namespace brivanta::image {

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

// One change the metadata walk makes to the bytes a decoder sees: `length` bytes at `offset`
// replaced by `replacement` (empty for a removal). Edits are in file order and never overlap.
struct ViewEdit {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::vector<std::uint8_t> replacement;
};

struct ContainerMetadata {
    ImageSourceFacts facts;
    std::vector<ViewEdit> edits;
    std::optional<std::vector<std::uint8_t>> profile; // only with ICC status Present
};

// Walks a PNG, JPEG or WebP file once within fixed budgets: the source facts, the ICC profile
// (inflated or assembled), the EXIF orientation, and the edits that cut the metadata out. Any
// other format gets the neutral result. Structural faults fail the read; faults of the ICC profile
// itself only set its status.
core::Result<ContainerMetadata> read_container_metadata(std::span<const std::uint8_t> file,
                                                        const core::CancelToken& cancel);

} // namespace brivanta::image
