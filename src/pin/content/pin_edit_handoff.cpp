/*
 * Builds an editor from a stored raster pin. The frame, style and document are checked before the
 * costlier restore, and the editor is created only once that has succeeded, so a failure leaves
 * nothing to undo.
 */
#include "pin/content/pin_edit_handoff.hpp"

#include "pin/content/content_checks.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/raster_document_restore.hpp"

namespace brivanta::pin {

core::Result<annotation::AnnotationEditor> load_pin_edit_source(const image::BgraImage& frame,
                                                                const std::optional<WirePresentationStyle>& style,
                                                                const WireRasterDocument& document,
                                                                const FontNameResolver& resolve_font) {
    BRIVANTA_TRY_VOID(check_pin_edit_source(frame, style, document));
    // Also proves the crop lies inside the canvas, so its corners fit the editor's signed area.
    BRIVANTA_TRY_VOID(check_raster_wire_document(document));
    BRIVANTA_TRY(auto restored, restore_pin_raster_document(document, resolve_font));
    // Stays empty when the document has no crop.
    std::optional<annotation::EditorRect> area;
    if (document.crop) {
        const auto& [x, y, width, height] = *document.crop;
        area = annotation::EditorRect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), width, height};
    }
    // The canvas starts at (0, 0), so the crop is passed on in canvas coordinates without any
    // shift.
    auto editor = annotation::new_annotation_editor({0, 0, frame.width, frame.height}, area);
    editor.document = std::move(restored);
    return editor;
}

}  // namespace brivanta::pin
