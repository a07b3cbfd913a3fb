/*
 * Checks a pin's content and stops at the first broken rule, keeping no state between calls.
 * Raster documents have two levels: the full validation starts with the shape check, then adds the
 * budget and the trial restore. The rectangle and raw pixel checks hand back the value they have
 * proved, so a caller can carry on with the result instead of its unchecked input.
 */
#include "pin/content/content_checks.hpp"

#include <limits>

#include "pin/document_snapshot.hpp"
#include "pin/pin_capture_source.hpp"
#include "pin/raster_document_restore.hpp"
#include "pin/workspace/ids.hpp"
#include "settings/selection_style_store.hpp"

namespace brivanta::pin {
namespace {

bool fits_i32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// The far edges count as one past the last pixel and must fit as well: x = 2147483647 with width 1
// ends at 2147483648 and is refused.
core::Result<GlobalPhysicalRect> check_capture_pin_global_rect(std::int64_t x, std::int64_t y, std::uint32_t width,
                                                               std::uint32_t height) {
    if (width == 0 || height == 0) return std::unexpected(workspace_fault("截图贴图全局物理范围为空"));
    if (!fits_i32(x)) return std::unexpected(workspace_fault("截图贴图左边界溢出"));
    if (!fits_i32(y)) return std::unexpected(workspace_fault("截图贴图上边界溢出"));
    // x and y now fit 32 bits, so adding a 32-bit size cannot overflow 64.
    if (!fits_i32(x + width)) return std::unexpected(workspace_fault("截图贴图右边界溢出"));
    if (!fits_i32(y + height)) return std::unexpected(workspace_fault("截图贴图下边界溢出"));
    return GlobalPhysicalRect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), width, height};
}

core::Result<image::BgraImage> check_capture_pin_raw_pixels(image::BgraImage raw, std::uint32_t selection_width,
                                                            std::uint32_t selection_height) {
    const std::uint64_t pixels = std::uint64_t{raw.width} * raw.height;
    // Tested before the multiplication by 4 below: 2^62 pixels would make 2^64 bytes, which wraps
    // to 0 and would match an empty buffer.
    if (pixels >= (std::uint64_t{1} << 62)) return std::unexpected(workspace_fault("截图贴图像素尺寸溢出"));
    if (raw.width != selection_width || raw.height != selection_height || raw.pixels.size() != pixels * 4)
        return std::unexpected(workspace_fault("截图贴图 raw 像素与选区尺寸不一致"));
    return raw;
}

PixelSize raster_pin_content_size(const WireRasterDocument& document) {
    if (document.capture_source) {
        // Entries 2 and 3 of the content range are its width and height. They are returned as
        // stored, without validation.
        const auto& content = document.capture_source->content;
        return {content[2], content[3]};
    }
    return {document.width, document.height};
}

core::Result<void> check_raster_pin_document_shape(const WireRasterDocument& document) {
    BRIVANTA_TRY_VOID(check_raster_wire_document(document));
    if (const auto& source = document.capture_source) {
        BRIVANTA_TRY_VOID(validate_capture_source(*source));
        // The canvas is compared with the whole source, not with its content range, which may be
        // smaller.
        if (document.width != source->width || document.height != source->height)
            return std::unexpected(workspace_fault("截图贴图文档必须覆盖完整采样域"));
    }
    return core::ok();
}

core::Result<void> validate_raster_pin_document(const WireRasterDocument& document) {
    // Goes from the cheap check to the costly one, so the trial restore only sees a document whose
    // shape and budget have passed.
    BRIVANTA_TRY_VOID(check_raster_pin_document_shape(document));
    BRIVANTA_TRY_VOID(check_pin_document_budget(document));
    return check_restorable_raster_document(document);
}

core::Result<void> check_presentation_style_normalised(const WirePresentationStyle& style) {
    // Fields that cannot be read as a style skip the block and end in the same error as values out
    // of range.
    const auto finish = settings::selection_style_from_fields(style);
    if (finish) {
        settings::SelectionFinishStyle clamped = *finish;
        settings::clamp_selection_finish_style(clamped);
        // Field by field with floats compared exactly: a NaN never equals its clamp.
        if (clamped == *finish) return core::ok();
    }
    return std::unexpected(workspace_fault("截图贴图外观必须是规范化参数"));
}

core::Result<void> check_pin_edit_source(const image::BgraImage& frame,
                                         const std::optional<WirePresentationStyle>& style,
                                         const WireRasterDocument& document) {
    if (style) BRIVANTA_TRY_VOID(check_presentation_style_normalised(*style));
    // Bounds the frame before its sides are compared with the canvas and its buffer length is
    // checked.
    if (!is_pin_image_size({frame.width, frame.height})) return std::unexpected(workspace_fault("文字贴图尺寸无效"));
    if (frame.width != document.width || frame.height != document.height || !frame.has_consistent_size())
        return std::unexpected(workspace_fault("贴图编辑来源与完整内容文档尺寸不匹配"));
    return core::ok();
}

}  // namespace brivanta::pin
