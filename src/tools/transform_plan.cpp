/*
 * Splits image processing into a plan, which validates options and fixes the output size, and its
 * application, which makes the pixels. The plan copies the limits, options and generation but not
 * the source, so the same image must be passed again and its dimensions are compared. Colour and
 * sharpening values come separately at application time, so they can change without a new plan.
 * The generation travels into the result, where it can be compared with the current one before a
 * save.
 */
#include "tools/transform_plan.hpp"

#include "image/resize.hpp"
#include "pin/content/pin_adjustments.hpp"
#include "tools/contrast_saturation.hpp"
#include "tools/sharpen.hpp"
#include "tools/tool_services.hpp"

namespace brivanta::tools {

namespace {

// Any field that differs from its default counts, so a default set skips the adjustment pass
// altogether.
bool has_adjustments(const pin::WireAdjustments& a) { return a != pin::WireAdjustments{}; }

}  // namespace

core::Result<TransformPlan> build_transform_plan(const image::BgraImage& source,
                                                 const TransformOptions& options,
                                                 const ProcessingLimits& limits,
                                                 std::uint64_t generation) {
    BRIVANTA_TRY(const std::uint64_t pixels, image::check_bgra_buffer(source, limits.input()));
    BRIVANTA_TRY_VOID(check_item_limit(limits));
    const pin::WireAdjustments& a = options.adjustments;
    if (a.turns > 3 || a.brightness < -100 || a.brightness > 100) {
        return core::Error::bad_input({"旋转须为 0–3 个直角，亮度须为 -100–100",
                                       "Rotation must be 0–3 quarter turns and brightness must be -100–100"});
    }
    // The adjustment pass addresses bytes with 32-bit offsets.
    if (has_adjustments(a) && pixels * 4 >= (std::uint64_t{1} << 32)) {
        return core::Error::bad_input(
            {"图片超过调整算法的像素索引范围", "Image exceeds the adjustment pixel index range"});
    }
    // An odd number of quarter turns swaps the sides: 4000×3000 with one turn becomes 3000×4000. A
    // given target size is the final size and is not swapped.
    const bool odd = a.turns % 2 == 1;
    const std::uint32_t width = options.target_size ? options.target_size->width : odd ? source.height : source.width;
    const std::uint32_t height = options.target_size ? options.target_size->height : odd ? source.width : source.height;
    // The computed length is dropped; the call is made for its failure, so an output beyond the
    // limits is refused before any pixel work.
    BRIVANTA_TRY_VOID(image::compute_bgra_length(width, height, limits.output()));
    return TransformPlan{source.width, source.height, width, height, limits, generation, options};
}

core::Result<ToolResultImage> apply_transform_plan(const TransformPlan& plan,
                                                   const image::BgraImage& source,
                                                   const ColourSteps& steps,
                                                   const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    BRIVANTA_TRY_VOID(check_adjustment_values(steps.contrast, steps.saturation));
    BRIVANTA_TRY_VOID(check_sharpen_amount(steps.sharpen_amount));
    BRIVANTA_TRY_VOID(image::check_bgra_buffer(source, plan.limits.input()));
    // Only dimensions are compared, so another image of the same size passes.
    if (source.width != plan.source_width || source.height != plan.source_height) {
        return core::Error::bad_input({"原图尺寸已变化，请重新建立处理计划",
                                       "Source dimensions changed; create a new transform plan"});
    }
    // Without a target size the output keeps the rotated source size, so smoothing is asked for
    // only when a size was chosen.
    const bool smooth = plan.options.target_size.has_value();
    image::BgraImage result;
    if (has_adjustments(plan.options.adjustments)) {
        auto adjusted = pin::adjust_pin_pixels(source, plan.options.adjustments);
        if (!adjusted) {
            return core::Error{core::ErrorKind::internal, std::move(adjusted).error().message()};
        }
        BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
        // A matching size takes over the adjusted buffer and skips a second pass over the pixels.
        if (adjusted->width == plan.output_width && adjusted->height == plan.output_height) {
            result = std::move(*adjusted);
        } else {
            BRIVANTA_TRY(result, image::resize_bgra_image(*adjusted, plan.output_width, plan.output_height,
                                                          smooth, plan.limits.output(), cancel));
        }
    } else {
        BRIVANTA_TRY(result, image::resize_bgra_image(source, plan.output_width, plan.output_height,
                                                      smooth, plan.limits.output(), cancel));
    }
    BRIVANTA_TRY_VOID(check_cancel_flag(cancel));
    // Both remaining steps work in place on the new buffer, so an error or a cancel drops the
    // partial result and leaves the source as it was.
    BRIVANTA_TRY_VOID(apply_contrast_saturation(result, steps.contrast, steps.saturation, plan.limits, cancel));
    BRIVANTA_TRY_VOID(sharpen_bgra_image(result, steps.sharpen_amount, steps.sharpen_threshold, plan.limits, cancel));
    return ToolResultImage{std::move(result), plan.generation};
}

}  // namespace brivanta::tools
