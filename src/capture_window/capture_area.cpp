/*
 * Passes a capture area to the annotation editor after checking it against the canvas, the signed
 * coordinate range and the area already set; false means the editor was left unchanged.
 */
#include "capture_window/capture_area.hpp"

#include <limits>

#include "annotation/editor/operations.hpp"

namespace brivanta::capture_window {

bool apply_capture_area(annotation::AnnotationEditor& editor, const image::PixelRect& rect) {
    if (!core::fits_within(rect, editor.canvas.width, editor.canvas.height)) return false;
    // Inside a canvas of at most 2^32 − 1 pixels a side, but the editor's area is signed.
    constexpr auto kMaxSigned = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    if (rect.x > kMaxSigned || rect.y > kMaxSigned) return false;
    const annotation::EditorRect area{static_cast<std::int32_t>(rect.x), static_cast<std::int32_t>(rect.y), rect.width,
                                      rect.height};
    // Stops here for an equal area, because the reset below would end a gesture or text edit
    // without any change.
    if (editor.area == area) return false;
    if (editor.tool == annotation::Tool::SmartMosaic) {
        annotation::editor_update_smart_mosaic_area(editor, area);
    } else {
        annotation::editor_reset_for_area(editor, area);
    }
    return true;
}

}  // namespace brivanta::capture_window
