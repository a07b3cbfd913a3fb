#pragma once

#include <optional>
#include <span>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/colour/color_record.hpp"
#include "image/colour/color_transform.hpp"

namespace brivanta::image {

// The inspection's outcome: the record, the note that goes with its state, and whether a
// conversion should be tried.
struct ColorInspection {
    ColorRecord record;
    std::optional<core::BilingualText> note;
    bool conversion_ready = false;
};

// Decides from the source facts and the profile bytes whether to convert, and what the user is
// told when not. Only a cancellation fails it ("Image color processing canceled").
core::Result<ColorInspection> inspect_source_icc(const ImageSourceFacts& facts,
                                                 std::optional<std::span<const std::uint8_t>> profile,
                                                 const core::CancelToken& cancel);

// "Image color processing canceled" once `cancel` is set: every colour step's cancellation.
core::Result<void> check_color_processing_cancelled(const core::CancelToken& cancel);

// A conversion that was tried failed: the decoded colours stay, the state says so and the note
// gives the conversion's message.
void mark_icc_conversion_failed(ColorInspection& inspection, const core::Error& error);

struct ColorManagedImage {
    ColorRecord record;
    BgraImage image;
    std::optional<core::BilingualText> note;
};

// A decoded 8-bit image converted from its embedded profile to sRGB when the inspection allows;
// a failed conversion keeps the decoded colours and says why. Only a cancellation fails it.
core::Result<ColorManagedImage> color_manage_decoded_image(
    BgraImage image, const ImageSourceFacts& facts,
    std::optional<std::span<const std::uint8_t>> profile, const core::CancelToken& cancel);

// A decoded 16-bit RGB or RGBA image converted from its embedded profile to sRGB at 16-bit
// precision when the inspection allows, else (or when that conversion fails, with the note)
// narrowed without colour management. A refused input or a cancellation fails it.
core::Result<ColorManagedImage> color_manage_rgb16_image(
    const Rgb16Source& source, const ImageSourceFacts& facts,
    std::optional<std::span<const std::uint8_t>> profile, const core::CancelToken& cancel);

} // namespace brivanta::image
