#include "capture_view/recognition/result_input_lease.hpp"

#include <cmath>
#include <variant>

#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "core/invariant.hpp"

namespace brivanta::capture_view {

namespace {

// The view is settled for result input: no drawing tool, annotation text edit, gesture or edit
// popup, and a result shown.
bool view_settled(const CaptureView& view) {
    const auto& editor = view.editing.editor();
    return view.recognised.ocr() && editor.tool == annotation::Tool::Crop && !editor.text_edit &&
           std::holds_alternative<std::monostate>(editor.gesture) && !view.popup.holds_edit() && !ocr_layer_dragging(view);
}

const std::string& displayed_text(const CaptureOcrState& s) {
    if (s.full_text.is_open()) return s.full_text.field()->model().text();
    return s.full_text.opening_text(s.shown.result->text);
}

}  // namespace

std::optional<ImageViewTransform> result_view_transform(const CaptureView& view) {
    const float s = view.session.scale_factor();
    if (!(s > 0) || !std::isfinite(s)) return std::nullopt;
    return ImageViewTransform{0, 0, 1 / s};
}

std::optional<OcrResultTarget> current_result_target(const CaptureView& view) {
    const auto* s = view.recognised.ocr();
    const auto transform = result_view_transform(view);
    if (!s || !s->shown.result || !transform) return std::nullopt;
    return OcrResultTarget{view.recognised.generation(),
                           &view,
                           {s->shown.layer.get(), s->shown.recognised_area, s->shown.document_revision, s->panel.show_boxes()},
                           s->shown.result.get(),
                           displayed_text(*s),
                           &s->shown.layout,
                           *transform};
}

std::optional<FullTextEditorSnapshot> current_editor_snapshot(const CaptureView& view) {
    const auto* s = view.recognised.ocr();
    if (!s || !s->full_text.is_open()) return std::nullopt;
    const auto& field = s->full_text.field();
    const auto& m = field->model();
    return FullTextEditorSnapshot{field.get(), m.text(), m.selection_start(), m.selection_end(),
                                  m.reversed(),  m.composing(), m.marked()};
}

bool view_accepts_result_input(const CaptureView& view) {
    return view_settled(view) && view.recognised.ocr()->full_text.is_open() && ocr_result_is_current(view) &&
           !running_recognition(view);
}

bool lease_matches(const ResultInputLease& lease, const OcrResultTarget& target, const FullTextEditorSnapshot& editor,
                   const ResultToken& paint_token) {
    return lease.target == target && lease.editor == editor && lease.paint_token == paint_token;
}

std::shared_ptr<ResultInputLease> install_result_input_lease(CaptureView& view, const ResultInputFacts& facts,
                                                             ResultToken paint_token) {
    const auto target = current_result_target(view);
    if (!core::invariant_holds(target.has_value(), "真实paint已核结果owner")) return nullptr;
    const auto editor = current_editor_snapshot(view);
    if (!core::invariant_holds(editor.has_value(), "真实输入paint拥有全文编辑器")) return nullptr;
    auto lease = std::make_shared<ResultInputLease>(
        ResultInputLease{*target, *editor, facts.window_id, facts.view_id, facts.view, paint_token, true, facts.scroll});
    auto& cell = *view.recognised.ocr()->lease_cell;
    cell.store_record(ResultLeaseRecord{*target, paint_token, facts.scroll}, true);
    const auto& record = *cell.record();
    if (record.target == lease->target && record.paint_token == lease->paint_token) cell.set_lease(lease);
    return lease;
}

void release_result_input_lease(CaptureView& view, ResultInputLease& lease) {
    if (auto* s = view.recognised.ocr()) (void)s->lease_cell->release(lease);
    lease.active = false;
}

bool result_lease_is_current(const CaptureView& view, const ResultInputLease& lease, ResultScroll scroll) {
    if (!view_accepts_result_input(view) || !lease.active) return false;
    const auto target = current_result_target(view);
    const auto editor = current_editor_snapshot(view);
    if (!target || !editor || !lease_matches(lease, *target, *editor, lease.paint_token)) return false;
    const auto& cell = *view.recognised.ocr()->lease_cell;
    return cell.lease().get() == &lease && cell.record() && cell.record()->paint_token == lease.paint_token &&
           scroll == lease.scroll;
}

bool result_input_allowed(const CaptureView& view, const ResultInputLease& lease, const ResultInputFacts& facts,
                          bool geometry) {
    if (facts.window_id != lease.window_id || facts.view_id != lease.view_id || facts.view != lease.view) return false;
    if (!facts.editor_focused || !result_lease_is_current(view, lease, facts.scroll)) return false;
    if (!geometry) return true;
    const auto& record = view.recognised.ocr()->lease_cell->record();
    return record && record->target == lease.target;
}

bool refresh_result_input_lease(CaptureView& view, ResultInputLease& lease, const ResultInputFacts& facts) {
    const auto fail = [&lease] {
        lease.active = false;
        return false;
    };
    if (!view_accepts_result_input(view) || !facts.editor_focused) return fail();
    auto& cell = *view.recognised.ocr()->lease_cell;
    if (cell.lease().get() != &lease || !cell.record() || cell.record()->paint_token != lease.paint_token ||
        cell.record()->target != lease.target)
        return fail();
    if (facts.scroll != lease.scroll) return fail();
    auto target = current_result_target(view);
    auto editor = current_editor_snapshot(view);
    if (!lease.active || !target || !editor || target->view != lease.target.view || !target->request_id ||
        !lease.target.request_id || target->layer != lease.target.layer || target->transform != lease.target.transform ||
        target->layout != lease.target.layout)
        return fail();
    // The cell's record follows, so that the next edit of the same frame is checked against it.
    cell.store_record(ResultLeaseRecord{*target, lease.paint_token, lease.scroll}, true);
    lease.target = std::move(*target);
    lease.editor = std::move(*editor);
    return true;
}

std::optional<ResultEditingState> current_editing_state(const CaptureView& view) {
    const auto* s = view.recognised.ocr();
    if (!s) return std::nullopt;
    ResultEditingState state;
    if (const auto editor = current_editor_snapshot(view)) {
        state.selection_start = editor->selection_start;
        state.selection_end = editor->selection_end;
        state.text_length = editor->text.size();
    }
    state.generation = view.recognised.generation();
    state.selection_revision = s->selection.revision();
    state.panel_token = s->panel.change_token();
    return state;
}

bool press_target_is_current(const CaptureView& view, const PendingResultPress& press) {
    if (!view_settled(view)) return false;
    const auto target = current_result_target(view);
    if (!target || *target != press.target) return false;
    return current_editing_state(view) == press.editing;
}

bool release_signature_matches(const PressSignature& press, const std::optional<PressSignature>& release) {
    if (!release || release->first_click == 2) return false;
    return std::abs(release->x - press.x) <= kResultClickSlop && std::abs(release->y - press.y) <= kResultClickSlop &&
           release->click_count == press.click_count && release->modifiers == press.modifiers &&
           release->left == press.left && release->first_click == press.first_click;
}

std::optional<PendingResultPress> take_pending_result_press(CaptureView& view, const ResultRelease& release) {
    auto* s = view.recognised.ocr();
    if (!s) return std::nullopt;
    auto press = s->lease_cell->take_pending_press();
    if (!press || !release.confirmed || press->text != release.text ||
        !release_signature_matches(press->signature, release.signature))
        return std::nullopt;
    const auto target = current_result_target(view);
    if (!target || *target != press->target || press->button != release.button || press->focus != release.focus)
        return std::nullopt;
    if (!press_target_is_current(view, *press) || release.pointer_captured || release.primary_down) return std::nullopt;
    return press;
}

}  // namespace brivanta::capture_view
