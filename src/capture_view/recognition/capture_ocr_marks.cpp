/*
 * Turns quads of the recognised text layer into annotations in the drawing. The selection path
 * resolves the selected range to quads, picks a colour and hands both to the general path, which
 * shifts the quads onto the canvas, builds a batch against the document and applies it. Both read
 * the recognition state, whose mark session takes part in building and applying, and whose stored
 * document revision is moved forward once a batch is in.
 */
#include "capture_view/recognition/capture_ocr_marks.hpp"

#include <vector>

#include "capture_view/recognition/ocr_result_layer.hpp"
#include "ocr/find/find_bar_state.hpp"
#include "ocr/find/find_match_quads.hpp"
#include "ocr/marks/text_mark_session.hpp"

namespace brivanta::capture_view {

std::optional<core::BilingualText> apply_capture_text_marks(CaptureView& view, ocr::TextMarkKind kind,
                                                            std::span<const ocr::OcrQuad> quads, std::uint32_t colour) {
    if (!view.recognised.ocr() || quads.empty()) return std::nullopt;
    auto& state = *view.recognised.ocr();
    // The layer's pixels are the recognised area's; the document's are the canvas's.
    const auto dx = static_cast<float>(state.shown.recognised_area.x), dy = static_cast<float>(state.shown.recognised_area.y);
    std::vector<ocr::OcrQuad> placed(quads.begin(), quads.end());
    // With the area at (100, 40), a layer corner at (5, 7) lands at (105, 47); only the copy is
    // shifted, the caller's quads stay in layer pixels.
    for (auto& quad : placed) {
        for (auto& corner : quad) corner = {corner.x + dx, corner.y + dy};
    }
    auto style = view.editing.editor().working_style;
    style.color = colour;
    // The batch is built from the read-only document, so a build error returns before the writable
    // editor is asked for.
    const auto batch = ocr::build_text_marks(state.marks, view.editing.editor().document, kind, placed, style);
    if (!batch) return batch.error().message();
    if (!ocr::apply_text_mark_batch(state.marks, view.editing.writable_editor().document, *batch)) return std::nullopt;
    // The marks are the result's own change: it still belongs to what is shown.
    state.shown.document_revision = view.editing.editor().document.revision;
    return std::nullopt;
}

bool mark_capture_selection(CaptureView& view, ocr::TextMarkKind kind) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->shown.layer || !selected_layer_text(*view.recognised.ocr())) return false;
    const auto& state = *view.recognised.ocr();
    const auto& area = state.shown.recognised_area;
    // The bounds start at 0, 0 because the quads are still in layer pixels here; the area's offset
    // is added later, when the marks are applied.
    const ocr::FindBounds bounds{0, 0, static_cast<float>(area.width), static_cast<float>(area.height)};
    const auto range = *state.selection.range();
    const ocr::FindMatch match{range.start, range.end};
    const auto quads = ocr::find_match_quads(*state.shown.layer, std::span(&match, 1), bounds, ocr::kMarkAllGraphemeBudget);
    if (!quads) {
        set_status(view, ocr::find_refusal_text(static_cast<std::uint8_t>(quads.error())));
        return false;
    }
    const auto colour = ocr::find_mark_colour(kind, view.editing.editor().working_style.color, state.mark_colour);
    if (const auto error = apply_capture_text_marks(view, kind, *quads, colour)) {
        set_status(view, *error);
        return false;
    }
    return true;
}

}  // namespace brivanta::capture_view
