/*
 * Excluding lines marks them in the filter, plans their erasure, tries the outcome in a render and
 * then commits it to the drawing; undoing takes both parts back. Filter and erase record live in
 * the recognition state, the erasure in the editor's document. The kept text reads the filter
 * alone, never the drawing.
 */
#include "capture_view/recognition/capture_ocr_filter.hpp"

#include <vector>

#include "capture_view/recognition/capture_ocr_sensitive.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "render/scene_build.hpp"

namespace brivanta::capture_view {

namespace {

// A filter step that changed the drawing keeps the result shown over it.
void follow_document(CaptureView& view) {
    // Without this the result would still name the revision from before the step. The find bar
    // remembers the revision it was opened at, so it would be stale now and goes at once.
    view.recognised.ocr()->shown.document_revision = view.editing.editor().document.revision;
    view.recognised.ocr()->find.reset();
}

// The line's quad in canvas pixels; none for a line without a place in the image.
std::vector<ocr::OcrQuad> placed_line_quads(const CaptureOcrState& state, std::uint64_t line) {
    const auto& layer = *state.shown.layer;
    if (line >= layer.lines.size()) return {};
    const auto& q = layer.lines[line].quad;
    if (q == ocr::TextLayerQuad{}) return {};
    // Quad points count from the recognised area's corner, so its origin is added: with the area
    // at (100, 50), a point at (10, 5) lands on (110, 55).
    const auto dx = static_cast<float>(state.shown.recognised_area.x), dy = static_cast<float>(state.shown.recognised_area.y);
    ocr::OcrQuad quad{};
    for (std::size_t i = 0; i < 4; ++i) quad[i] = {q[i].x + dx, q[i].y + dy};
    return {quad};
}

// The built scene is thrown away; only whether it reported failures counts. This lets an erasure
// be tried before the document holds it.
bool trial_render_succeeds(const CaptureView& view, const std::vector<annotation::AnnotationObject>& objects) {
    const auto previous = view.scene.scene() ? view.scene.scene() : render::new_empty_scene();
    return render::build_scene(previous, objects, view.frozen.source())->failure_messages.empty();
}

}  // namespace

bool exclude_selected_ocr_lines(CaptureView& view) {
    close_stale_ocr_result(view);
    if (!ocr_layer_takes_input(view) || ocr_layer_dragging(view)) return false;
    auto& state = *view.recognised.ocr();
    const auto& range = state.selection.range();
    if (!range || range->start >= range->end) return false;
    const auto lines = lines_of_text_range(state, *range);
    if (!lines) return false;
    cancel_sensitive_review(view);
    state.filter.select_filter_range({}, lines->first, lines->end, ocr::SelectionMode::Replace);
    const auto picked = state.filter.selection();
    if (!state.filter.exclude_selected_lines()) return false;
    std::vector<ocr::ExcludedLine> excluded;
    for (const auto line : picked) excluded.push_back({line, placed_line_quads(state, line)});
    auto& document = view.editing.writable_editor().document;
    const auto plan = ocr::plan_exclude_lines(state.erase, document, excluded);
    const bool rendered = trial_render_succeeds(view, ocr::objects_with_line_erase(plan, document));
    if (ocr::commit_line_erase(state.erase, plan, document, rendered)) follow_document(view);
    clear_layer_selection(state);
    set_status(view, ocr::line_filter_message(plan.affected, plan.unlocated));
    return true;
}

bool undo_ocr_line_filter(CaptureView& view) {
    if (!view.recognised.ocr()) return false;
    auto& state = *view.recognised.ocr();
    const auto undo = ocr::filter_undo_state(state.erase, view.editing.editor().document, !state.filter.history().empty());
    if (undo != 0 && undo != 1) return false;
    // The text step goes back first; the revision follows only if the drawing changed too.
    state.filter.undo_filter_step();
    if (ocr::undo_line_erase(state.erase, view.editing.writable_editor().document)) follow_document(view);
    return true;
}

std::optional<std::string> kept_lines_text(const CaptureOcrState& state, bool selection_only) {
    if (!state.filter.any_line_excluded()) return std::nullopt;
    std::optional<OcrLineRange> touched;
    if (selection_only) {
        const auto& range = state.selection.range();
        // An empty string, not none: none stands for unfiltered text.
        if (!range || range->start >= range->end) return std::string();
        touched = lines_of_text_range(state, *range);
        if (!touched) return std::string();
    }
    std::string text;
    // A flag rather than a test for empty text, so that a kept empty line still gets its
    // separator: "" and "b" give a line feed, then "b".
    bool first = true;
    const auto& lines = state.shown.result->lines;
    for (std::uint64_t i = 0; i < lines.size(); ++i) {
        if (!state.filter.is_line_visible(i) || (touched && (i < touched->first || i >= touched->end))) continue;
        if (!first) text += '\n';
        text += lines[i].text;
        first = false;
    }
    return text;
}

}  // namespace brivanta::capture_view
