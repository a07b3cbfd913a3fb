/*
 * Applies an animation's colour profile to its frames. Preparation inspects the profile once and
 * leaves an `AnimationColor` with or without a converter, and each frame call then passes that
 * state back in. With a converter the frame is converted; without one it is copied row by row. A
 * failed conversion drops the converter for good and the same frame takes the copy path, so the
 * state must not be shared between concurrent frame calls. Cancellation is tested before a failure
 * is acted on.
 */
#include "image/colour/animation_color.hpp"

#include <cstring>
#include <new>

#include "image/colour/color_management.hpp"
#include "image/decode/export_record.hpp"
#include "image/metadata/export_metadata.hpp"

namespace brivanta::image {

namespace {

constexpr std::uint64_t kMaxFramePixels = 32'000'000;
constexpr std::uint32_t kMaxFrameSide = 65'535;

core::Result<void> check_frame(std::uint32_t width, std::uint32_t height,
                               std::span<const std::uint8_t> frame) {
    // Widened before multiplying, since two 32-bit sides can overflow 32 bits. The limit tests run
    // before `4 * pixels`, which is therefore at most 128,000,000.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide ||
        pixels > kMaxFramePixels || frame.size() != 4 * pixels)
        return core::Error::bad_input(
            {"动画颜色帧尺寸无效或超限", "Animation color frame is invalid or too large"});
    return {};
}

// The export facts of frames that keep the source profile's colours.
core::Result<std::shared_ptr<const ExportSourceFacts>>
export_facts_of(const ColorRecord& record, const std::shared_ptr<const std::vector<std::uint8_t>>& profile) {
    // Stays empty without a profile, which keeps a missing profile distinct from one of zero
    // bytes.
    std::optional<std::span<const std::uint8_t>> bytes;
    if (profile) bytes = std::span<const std::uint8_t>(*profile);
    BRIVANTA_TRY(ExportSourceFacts facts, prepare_icc_for_export(export_color_facts(record), bytes));
    return std::make_shared<const ExportSourceFacts>(std::move(facts));
}

// Conversion is over for this animation: the converter goes, a new shared record says why, and
// the profile is prepared for export with the frames that now keep its colours.
core::Result<void> give_up_conversion(AnimationColor& color, const core::Error& error) {
    color.converter.reset();
    // Works on a copy of the record: frames already delivered share the old one, and it must keep
    // saying how they were made.
    ColorInspection inspection{*color.record, std::nullopt, false};
    mark_icc_conversion_failed(inspection, error);
    // Moving the pointer out clears `color.profile`, so the profile no longer counts towards the
    // held bytes; the local keeps it alive while the export facts are built from it.
    const auto profile = std::move(color.profile);
    BRIVANTA_TRY(color.export_facts, export_facts_of(inspection.record, profile));
    color.record = std::make_shared<const ColorRecord>(std::move(inspection.record));
    color.note = std::move(inspection.note);
    return {};
}

// Capacity must equal the length too, since spare capacity is memory that the frame's size does
// not account for.
bool has_frame_shape(const BgraImage& image, std::uint32_t width, std::uint32_t height,
                     std::size_t length) {
    return image.width == width && image.height == height && image.pixels.size() == length &&
           image.pixels.capacity() == length;
}

core::Result<ColorManagedFrame> copy_frame(const AnimationColor& color, std::uint32_t width,
                                           std::uint32_t height, std::span<const std::uint8_t> frame,
                                           const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
    BRIVANTA_TRY_VOID(check_frame(width, height, frame));
    BgraImage copy;
    try {
        // Reserved in one go so that the row inserts below never reallocate. The memory is not
        // zeroed first, as a resize would do.
        copy.pixels.reserve(frame.size());
    } catch (const std::bad_alloc&) {
        return core::Error::budget({"动画颜色帧分配失败", "Animation color frame allocation failed"});
    }
    // `reserve` may give more than was asked, and the surplus would go uncounted.
    if (copy.pixels.capacity() > frame.size())
        return core::Error::budget({"动画颜色帧实际容量超过预留",
                                    "Animation color frame capacity exceeds its reservation"});
    const std::size_t row = 4 * std::size_t{width};
    for (std::uint32_t y = 0; y < height; ++y) {
        // Asked for each row, so a cancel need not wait for a large frame to finish copying.
        BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
        const auto source = frame.subspan(y * row, row);
        copy.pixels.insert(copy.pixels.end(), source.begin(), source.end());
    }
    BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
    copy.width = width;
    copy.height = height;
    // The note is copied and the record shared, so each frame carries its own explanation even
    // after the state changes.
    return ColorManagedFrame{std::move(copy), color.note, color.record};
}

} // namespace

core::Result<AnimationColor> prepare_animation_color(const ImageSourceFacts& facts,
                                                     std::optional<std::vector<std::uint8_t>> profile,
                                                     const core::CancelToken& cancel) {
    // Only a view; `profile` keeps the bytes until they are moved into shared ownership below.
    std::optional<std::span<const std::uint8_t>> bytes;
    if (profile) bytes = std::span<const std::uint8_t>(*profile);
    BRIVANTA_TRY(ColorInspection inspection, inspect_source_icc(facts, bytes, cancel));
    AnimationColor color;
    if (inspection.conversion_ready) {
        auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*profile));
        auto converter = create_frame_color_converter(shared, cancel);
        // Comes before the converter's result is read, so a cancelled creation is returned as a
        // cancel and not recorded as a profile that failed.
        BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
        if (converter) {
            color.converter.emplace(std::move(*converter));
            // Kept beside the converter because a later frame may fail, and the export facts are
            // then built from these bytes.
            color.profile = std::move(shared);
            inspection.record.state = ColorState::ConvertedWithIcc;
            inspection.note.reset();
        } else {
            mark_icc_conversion_failed(inspection, converter.error());
            // Must run before the record is moved from below. `color.profile` stays null here, as
            // no later conversion can need it.
            BRIVANTA_TRY(color.export_facts, export_facts_of(inspection.record, shared));
            color.note = std::move(inspection.note);
            color.record = std::make_shared<const ColorRecord>(std::move(inspection.record));
            return color;
        }
    }
    BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
    color.note = std::move(inspection.note);
    color.record = std::make_shared<const ColorRecord>(std::move(inspection.record));
    return color;
}

AnimationColorFigures animation_color_figures(const AnimationColor& color, std::uint32_t frame_width) {
    AnimationColorFigures figures;
    // Two rows of 3 bytes a pixel: a frame 100 pixels wide needs 600 bytes.
    if (color.converter) figures.per_frame = 6 * std::uint64_t{frame_width};
    const std::uint64_t kept = color.profile ? color.profile->size() : 0;
    const std::uint64_t exported =
        color.export_facts && color.export_facts->icc ? color.export_facts->icc->size() : 0;
    // With a 1,000-byte profile, a converter and a width of 100 this is 3,000 + 0 + 600 = 3,600.
    // Once conversion is given up, only the exported copy still counts.
    figures.held = 3 * kept + exported + figures.per_frame;
    return figures;
}

core::Result<ColorManagedFrame> color_manage_animation_frames(AnimationColor& color,
                                                              std::uint32_t width,
                                                              std::uint32_t height,
                                                              std::span<const std::uint8_t> frame,
                                                              const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
    BRIVANTA_TRY_VOID(check_frame(width, height, frame));
    if (color.converter) {
        auto converted = convert_frame_to_srgb(*color.converter, width, height, frame, cancel);
        // Has to precede the failure handling: a conversion stopped by a cancel would otherwise
        // look like a failed one and end conversion for the whole animation.
        BRIVANTA_TRY_VOID(check_color_processing_cancelled(cancel));
        if (converted && has_frame_shape(*converted, width, height, frame.size()))
            return ColorManagedFrame{std::move(*converted), std::nullopt, color.record};
        // A conversion that succeeds with the wrong shape or spare capacity counts as a failure
        // and needs an error of its own for the note.
        const core::Error error =
            converted ? core::Error::budget({"动画颜色输出无效或超过容量预算",
                                             "Animation color output is invalid or exceeds its "
                                             "capacity budget"})
                      : converted.error();
        BRIVANTA_TRY_VOID(give_up_conversion(color, error));
    }
    // Reached without a converter and also by the frame that has just failed; `frame` is read-only
    // input, so the copy still has its decoded colours.
    return copy_frame(color, width, height, frame, cancel);
}

} // namespace brivanta::image
