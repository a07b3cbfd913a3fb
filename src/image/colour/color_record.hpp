#pragma once

#include <cstdint>
#include <optional>

#include "core/bilingual_text.hpp"
#include "image/colour/icc_profile_validation.hpp"
#include "image/decode/source_facts.hpp"

namespace brivanta::image {

// What the user is told about a decoded image's colour (stored one byte: append only).
enum class ColorState : std::uint8_t {
    NotInspected = 0,
    SourceSignalNotMapped = 1,
    NoIccDisplayAsSrgb = 2,
    NotAppliedTooLarge = 3,
    NotAppliedMalformedMetadata = 4,
    NotAppliedInvalidProfile = 5,
    NotAppliedUnsupportedSourceModel = 6,
    NotAppliedTypeNotApplied = 7,
    NotAppliedConversionFailed = 8,
    ConvertedWithIcc = 9,
    ConvertedWith16BitIcc = 10,
    RasterizedToSrgb = 11,
    HdrMappedToSrgbPreview = 12,
};

// The state's text, as the properties panel shows it.
core::BilingualText color_state_text(ColorState state);

// The colour outcome a decoded image carries: the facts it was decided from, the profile's
// summary when the profile passed validation, and the state.
struct ColorRecord {
    ImageSourceFacts facts;
    std::optional<IccSummary> summary;
    ColorState state = ColorState::NotInspected;

    bool operator==(const ColorRecord&) const = default;
};

} // namespace brivanta::image
