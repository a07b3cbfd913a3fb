/*
 * Turns quads of recognised text into annotation objects on the pin's drawing layer.
 * apply_pin_text_marks settles the colour, makes sure a layer exists, shifts the quads onto its
 * canvas, then builds one batch and applies it to the layer's document. The mark session sits with
 * the recognition panels and the objects sit in the document, so both go into each of the two
 * batch calls.
 */
#include "pin_window/pin_text_marks.hpp"

#include <vector>

#include "ocr/find/find_bar_state.hpp"
#include "ocr/marks/text_mark_session.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_view.hpp"

namespace brivanta::pin_window {

namespace {

constexpr std::uint32_t kDefaultAnnotationColour = 0xFF4B5C;

}  // namespace

std::uint32_t pin_find_mark_colour(const PinView& view, ocr::TextMarkKind kind) {
    const PinAnnotationLayer* layer = view.annotations().layer();
    // Only the low 24 bits of the working style's colour are passed on, the same form as
    // kDefaultAnnotationColour.
    const std::uint32_t annotation = layer ? layer->editor.working_style.color & 0xFFFFFFu : kDefaultAnnotationColour;
    return ocr::find_mark_colour(kind, annotation, view.ocr().panels().mark_colour());
}

std::optional<core::BilingualText> apply_pin_text_marks(PinView& view, ui::Window& window, ocr::TextMarkKind kind,
                                                        std::span<const ocr::OcrQuad> quads) {
    if (quads.empty()) return std::nullopt;
    // Picked before the layer is made, so a first mark on a pin without one falls back on the
    // default above, not on the new layer's working style.
    const std::uint32_t colour = pin_find_mark_colour(view, kind);
    // Read before pin_enter_annotation_edit, because afterwards a failure could no longer tell a
    // new layer from one that already held drawings.
    const bool had_layer = view.annotations().layer() != nullptr;
    if (auto made = pin_enter_annotation_edit(view); !made) return made.error().message();
    PinAnnotationLayer& layer = *view.annotations().layer();
    // The layer's canvas may start before the shown part (a capture pin draws over its whole capture).
    const auto dx = static_cast<float>(layer.visible.x), dy = static_cast<float>(layer.visible.y);
    // A copy, as the caller's span is read-only. With the visible part at (100, 40), a corner at
    // (5, 5) lands on (105, 45).
    std::vector<ocr::OcrQuad> placed(quads.begin(), quads.end());
    for (auto& quad : placed) {
        for (auto& corner : quad) corner = {corner.x + dx, corner.y + dy};
    }
    auto style = layer.editor.working_style;
    style.color = colour;
    auto& session = view.ocr().panels().marks();
    const auto batch = ocr::build_text_marks(session, layer.editor.document, kind, placed, style);
    if (!batch || !ocr::apply_text_mark_batch(session, layer.editor.document, *batch)) {
        // A layer made only for these marks goes again.
        if (!had_layer) view.annotations().drop_layer();
        return batch ? std::nullopt : std::optional(batch.error().message());
    }
    redraw_pin_annotations(view, window);
    view.show_status({"标记已应用；可继续选字，Ctrl+Z 撤销", "Mark applied; select more text or use Ctrl+Z to undo"});
    return std::nullopt;
}

}  // namespace brivanta::pin_window
