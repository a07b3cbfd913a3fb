/*
 * Translates the colour record of a decode into the facts kept for a later export.
 * export_color_facts maps the two status enumerations and copies the numbers;
 * build_decoded_export_metadata passes the result with the profile to prepare_icc_for_export,
 * attaches the EXIF outcome and freezes everything behind a shared pointer to const.
 * estimate_decoded_image_bytes then tells what such a record costs in memory.
 */
#include "image/decode/export_record.hpp"

#include "image/metadata/exif_extract.hpp"
#include "image/metadata/export_metadata.hpp"

namespace brivanta::image {

namespace {

// The switch has no default, so a compiler can warn when a new status lacks a case. The return
// after it covers a value outside the enumerators and claims no more than "not inspected".
ContainerProfile container_profile_of(IccReadStatus status) {
    switch (status) {
    case IccReadStatus::NotInspected: return ContainerProfile::NotInspected;
    case IccReadStatus::Absent: return ContainerProfile::None;
    case IccReadStatus::Present: return ContainerProfile::Present;
    case IccReadStatus::TooLarge: return ContainerProfile::TooLarge;
    case IccReadStatus::Malformed: return ContainerProfile::Malformed;
    case IccReadStatus::Unsupported: return ContainerProfile::Unsupported;
    }
    return ContainerProfile::NotInspected;
}

// Each outcome keeps its own export value, so the different reasons for not applying a profile
// stay distinguishable, as do 16-bit and ordinary ICC conversions.
ExportColorState export_state_of(ColorState state) {
    switch (state) {
    case ColorState::NotInspected: return ExportColorState::NotInspected;
    case ColorState::SourceSignalNotMapped: return ExportColorState::SignalNotMapped;
    case ColorState::NoIccDisplayAsSrgb: return ExportColorState::NoProfile;
    case ColorState::NotAppliedTooLarge: return ExportColorState::NotAppliedTooLarge;
    case ColorState::NotAppliedMalformedMetadata: return ExportColorState::NotAppliedMalformed;
    case ColorState::NotAppliedInvalidProfile: return ExportColorState::NotAppliedInvalid;
    case ColorState::NotAppliedUnsupportedSourceModel:
        return ExportColorState::NotAppliedUnsupportedModel;
    case ColorState::NotAppliedTypeNotApplied: return ExportColorState::NotAppliedUnsupportedType;
    case ColorState::NotAppliedConversionFailed: return ExportColorState::ConversionFailed;
    case ColorState::ConvertedWithIcc: return ExportColorState::ConvertedIcc;
    case ColorState::ConvertedWith16BitIcc: return ExportColorState::ConvertedIcc16;
    case ColorState::RasterizedToSrgb: return ExportColorState::Rasterized;
    case ColorState::HdrMappedToSrgbPreview: return ExportColorState::HdrMapped;
    }
    return ExportColorState::NotInspected;
}

} // namespace

SourceColorFacts export_color_facts(const ColorRecord& record) {
    const ImageSourceFacts& facts = record.facts;
    SourceColorFacts color;
    color.container_profile = container_profile_of(facts.icc_status);
    color.inspected_profile_length = facts.icc_length;
    // Without a summary profile_summary stays at its default, while the status and length above
    // are still reported.
    if (record.summary) {
        const IccSummary& summary = *record.summary;
        color.profile_summary = IccProfileSummary{summary.declared_size, summary.device_class,
                                                  summary.colour_space, summary.connection_space,
                                                  summary.tag_count, summary.major_version};
    }
    // The two enumerations number the models alike (0 unspecified, 1 RGB, 4 indexed ...).
    color.source_color_model = static_cast<std::uint8_t>(facts.color_model);
    // Depths up to 8 share class 0 and report 8 significant bits, so a 1-bit source gives 0 and 8.
    // A 10-bit source gives 1 and 10, a 16-bit source 1 and 16.
    const bool high_depth = facts.bit_depth > 8;
    color.bit_depth_class = high_depth ? 1 : 0;
    color.significant_bits = high_depth ? facts.bit_depth : 8;
    color.color_state = export_state_of(record.state);
    return color;
}

// Counts only the two optional parts, so a record with neither costs 0; the fixed size of the
// struct is left out. The profile counts with its capacity, which is what its buffer really
// occupies.
std::uint64_t estimate_decoded_image_bytes(const ExportSourceFacts& facts) {
    std::uint64_t bytes = 0;
    if (facts.exif_summary) bytes += estimate_exif_summary_bytes(*facts.exif_summary);
    if (facts.icc) bytes += facts.icc->capacity();
    return bytes;
}

// A failed profile preparation ends the call before EXIF is looked at. supported_exif has three
// states: empty for no EXIF, a summary, or an extraction error; the error is handed to
// attach_supported_exif and not returned from here.
core::Result<std::shared_ptr<const ExportSourceFacts>>
build_decoded_export_metadata(const ColorRecord& record,
                              std::optional<std::span<const std::uint8_t>> profile,
                              std::optional<core::Result<ExifSummary>> supported_exif) {
    BRIVANTA_TRY(ExportSourceFacts facts, prepare_icc_for_export(export_color_facts(record), profile));
    if (supported_exif) attach_supported_exif(facts, std::move(*supported_exif));
    return std::make_shared<const ExportSourceFacts>(std::move(facts));
}

} // namespace brivanta::image
