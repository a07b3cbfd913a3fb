#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/metadata_payloads.hpp"

namespace brivanta::image {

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
    // With EXIF status Present: its supported fields, or why none could be kept.
    std::optional<core::Result<ExifSummary>> supported_exif;
};

// Walks a PNG, JPEG or WebP file once within fixed budgets: the source facts, the ICC profile
// (inflated or assembled), the EXIF orientation, and the edits that cut the metadata out. Any
// other format gets the neutral result. Structural faults fail the read; faults of the ICC profile
// itself only set its status.
core::Result<ContainerMetadata> read_container_metadata(std::span<const std::uint8_t> file,
                                                        const core::CancelToken& cancel);

} // namespace brivanta::image
