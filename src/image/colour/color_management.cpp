/*
 * Decides what happens to a decoded image's colours and records the outcome. inspect_source_icc
 * turns the source facts and profile bytes into a state, a note and the conversion_ready flag; the
 * two color_manage functions convert only when that flag is set. A profile that cannot be used, or
 * a conversion that fails, becomes a state in the record and the image is still returned.
 * Cancellation is different: it is returned as an error, so it has to be tested before a
 * conversion's result is interpreted.
 */
#include "image/colour/color_management.hpp"

#include <string>

#include "image/colour/color_transform.hpp"
#include "image/colour/icc_profile_validation.hpp"

namespace brivanta::image {

namespace {

// The note of a state whose own text says it all.
ColorInspection stated(ColorInspection inspection, ColorState state) {
    inspection.record.state = state;
    inspection.note = color_state_text(state);
    return inspection;
}

// Each language gets its own prefix, so the Chinese and English texts stay complete sentences.
core::BilingualText prefixed(const char* zh, const char* en, const core::BilingualText& message) {
    return {std::string(zh) + message.zh, std::string(en) + message.en};
}

} // namespace

core::Result<void> check_color_processing_cancelled(const core::CancelToken& cancel) {
    if (cancel.is_cancelled())
        return core::Error(core::ErrorKind::cancelled,
                           {"图片颜色处理已取消", "Image color processing canceled"});
    return {};
}

// Clearing conversion_ready keeps the flag in step with the state. The summary stays in the
// record, since the profile itself passed validation.
void mark_icc_conversion_failed(ColorInspection& inspection, const core::Error& error) {
    inspection.record.state = ColorState::NotAppliedConversionFailed;
    inspection.conversion_ready = false;
    inspection.note = prefixed("ICC转换失败，保留解码颜色：",
                               "ICC conversion failed; keeping decoded colors: ", error.message());
}

core::Result<ColorInspection> inspect_source_icc(const ImageSourceFacts& facts,
                                                 std::optional<std::span<const std::uint8_t>> profile,
                                                 const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
    ColorInspection inspection;
    inspection.record.facts = facts;
    switch (facts.icc_status) {
    // The record already starts as NotInspected, so it goes back with only the facts filled in and
    // no note.
    case IccReadStatus::NotInspected: return inspection;
    case IccReadStatus::Absent:
        inspection.record.state = ColorState::NoIccDisplayAsSrgb;
        return inspection;
    case IccReadStatus::TooLarge: return stated(std::move(inspection), ColorState::NotAppliedTooLarge);
    case IccReadStatus::Malformed:
        return stated(std::move(inspection), ColorState::NotAppliedMalformedMetadata);
    case IccReadStatus::Unsupported:
        return stated(std::move(inspection), ColorState::NotAppliedTypeNotApplied);
    case IccReadStatus::Present: break;
    }
    // Set before the checks so that both early returns below carry it: a missing byte span and a
    // profile that fails validation.
    inspection.record.state = ColorState::NotAppliedInvalidProfile;
    if (!profile) {
        inspection.note = prefixed("ICC配置未应用：", "ICC profile not applied: ",
                                   {"ICC元数据缺少配置字节", "ICC metadata has no profile bytes"});
        return inspection;
    }
    auto summary = validate_icc_profile(*profile);
    if (!summary) {
        inspection.note =
            prefixed("ICC配置未应用：", "ICC profile not applied: ", summary.error().message());
        return inspection;
    }
    // Stored before the model and class checks, so a valid profile that is then declined still has
    // its summary in the record.
    inspection.record.summary = *summary;
    // Unspecified is let through; any other model besides Rgb and Indexed is declined even when
    // the profile is valid.
    const SourceColorModel model = facts.color_model;
    if (model != SourceColorModel::Unspecified && model != SourceColorModel::Rgb &&
        model != SourceColorModel::Indexed)
        return stated(std::move(inspection), ColorState::NotAppliedUnsupportedSourceModel);
    // The conversion applies this same test, so an unsupported class gets its own state here
    // instead of showing up later as a failed conversion.
    if (!is_convertible_icc_class(*summary))
        return stated(std::move(inspection), ColorState::NotAppliedTypeNotApplied);
    BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
    // A provisional state that replaces the pessimistic one above. The caller must overwrite it
    // with a converted or failed state once the conversion has run.
    inspection.record.state = ColorState::NotInspected;
    inspection.conversion_ready = true;
    return inspection;
}

core::Result<ColorManagedImage> color_manage_decoded_image(
    BgraImage image, const ImageSourceFacts& facts,
    std::optional<std::span<const std::uint8_t>> profile, const core::CancelToken& cancel) {
    BRIVANTA_TRY(ColorInspection inspection, inspect_source_icc(facts, profile, cancel));
    if (inspection.conversion_ready) {
        // The dereference relies on conversion_ready, which is set only after the profile was
        // found present.
        auto converted = convert_bgra_to_srgb(image, *profile, cancel);
        // Comes before the result is read: a conversion stopped by cancellation also returns an
        // error, and would otherwise be recorded as a failed conversion.
        BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
        if (converted) {
            image = std::move(*converted);
            inspection.record.state = ColorState::ConvertedWithIcc;
            inspection.note.reset();
        } else {
            mark_icc_conversion_failed(inspection, converted.error());
        }
    }
    return ColorManagedImage{std::move(inspection.record), std::move(image),
                             std::move(inspection.note)};
}

core::Result<ColorManagedImage> color_manage_rgb16_image(
    const Rgb16Source& source, const ImageSourceFacts& facts,
    std::optional<std::span<const std::uint8_t>> profile, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
    // The input is refused before any inspection, with the profile's size counted in the budget
    // even if the profile turns out not to be used.
    BRIVANTA_TRY_VOID(check_16bit_color_input(source, profile ? profile->size() : 0));
    BRIVANTA_TRY(ColorInspection inspection, inspect_source_icc(facts, profile, cancel));
    BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
    if (inspection.conversion_ready) {
        auto converted = convert_rgb16_to_srgb(source, *profile, cancel);
        BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
        if (converted) {
            inspection.record.state = ColorState::ConvertedWith16BitIcc;
            inspection.note.reset();
            return ColorManagedImage{std::move(inspection.record), std::move(*converted),
                                     std::move(inspection.note)};
        }
        mark_icc_conversion_failed(inspection, converted.error());
    }
    // Reached when no conversion was due and when one failed; the state and note already set in
    // the inspection go out with the narrowed pixels.
    BRIVANTA_TRY(BgraImage narrowed, convert_rgb16_to_bgra(source, cancel));
    BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
    return ColorManagedImage{std::move(inspection.record), std::move(narrowed),
                             std::move(inspection.note)};
}

} // namespace brivanta::image
