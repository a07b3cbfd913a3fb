/*
 * Ties the press on a result button to its release and runs the button's action, and opens and
 * closes the full-text editor those buttons belong to. A press stores a snapshot of the result,
 * text and view state under a lease token; the release takes it out, rebuilds the snapshot and
 * accepts the click only if both are equal. The stored press lives in the recognition state, next
 * to the editor field the snapshot refers to, so opening or closing the editor drops it. Running
 * the action is a separate call that does no matching itself, so callers resolve the click first.
 */
#include "capture_view/recognition/capture_ocr_result_click.hpp"

#include <cmath>
#include <utility>
#include <variant>

#include "annotation/object.hpp"
#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_layer_commands.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/recognition/result_input_lease.hpp"
#include "capture_view/translation/panel_translation.hpp"

namespace brivanta::capture_view {

namespace {

// No gesture, annotation text edit, edit popup, layer drag or drawing tool.
bool view_idle_without_tool(const CaptureView& view) {
    // Crop counts here as having no drawing tool. An active pointer press or a refresh job also
    // makes the view busy, and both the opening of the editor and each press on a result button
    // are refused then.
    const auto& editor = view.editing.editor();
    return editor.tool == annotation::Tool::Crop && !editor.text_edit &&
           std::holds_alternative<std::monostate>(editor.gesture) && !view.popup.holds_edit() && !ocr_layer_dragging(view) &&
           !view.pointer_press.active() && !view.jobs.refresh();
}

// A press needs the capture to be free. A release passes without capture whatever the button
// state, but with capture held only while the primary button is down: captured with the button up
// is refused.
bool capture_rule_holds(const ResultPointerFacts& facts, ResultInputMode mode) {
    if (mode == ResultInputMode::Press) return !facts.pointer_captured;
    return !facts.pointer_captured || facts.primary_down;
}

}  // namespace

std::optional<ResultClickContext> result_click_context(const CaptureView& view) {
    const auto* s = view.recognised.ocr();
    if (!s || !s->shown.result || !s->full_text.is_open()) return std::nullopt;
    // A text edit of the drawing pending, or no text at all: nothing to press on.
    if (view.editing.editor().text_edit) return std::nullopt;
    const auto transform = result_view_transform(view);
    if (!transform) return std::nullopt;
    const auto& field = s->full_text.field();
    // The addresses identify the field, view, result and layer, so a replaced object shows up in a
    // comparison; the revision, source stamp and text catch changes made inside the same objects.
    return ResultClickContext{true,
                              field.get(),
                              &view,
                              s->shown.recognised_area,
                              s->shown.document_revision,
                              view.frozen.source_stamp(),
                              s->shown.result.get(),
                              field->model().text(),
                              s->shown.layer.get(),
                              *transform};
}

// The state and the open editor are tested first, so the field can be dereferenced for its drag
// state below.
bool result_press_allowed(const CaptureView& view, const ResultPointerFacts& facts, ResultInputMode mode) {
    const auto* s = view.recognised.ocr();
    if (!facts.window_active || !facts.focus_in_view || !view_idle_without_tool(view) || !s || !s->full_text.is_open())
        return false;
    // A press while the editor's own press (a drag selection) runs belongs to that press.
    if (mode == ResultInputMode::Press && s->full_text.field()->model().dragging()) return false;
    return capture_rule_holds(facts, mode);
}

// The cheaper state checks run first; the context is then built anew and compared with the one
// drawn, so an element painted before a change no longer takes presses.
bool result_press_allowed_at(const CaptureView& view, const ResultClickContext& drawn, const ResultPointerFacts& facts,
                             ResultInputMode mode) {
    if (!result_press_allowed(view, facts, mode)) return false;
    const auto now = result_click_context(view);
    return now && *now == drawn;
}

std::optional<ResultPressRecord> result_press_record(const CaptureView& view, ResultButtonKind kind, std::string target,
                                                     std::array<float, 4> geometry) {
    auto context = result_click_context(view);
    if (!context) return std::nullopt;
    const auto& s = *view.recognised.ocr();
    const auto& m = s.full_text.field()->model();
    const auto* translation = current_panel_translation(view);
    // Beyond the context, the record holds what can change between press and release without
    // touching the text: the selection, whether a translation is done, whether the result is
    // current and whether a recognition is running.
    return ResultPressRecord{std::move(*context),
                             {m.selection_start(), m.selection_end()},
                             geometry,
                             std::move(target),
                             translation && translation->status == PanelTranslationStatus::done,
                             ocr_result_is_current(view),
                             running_recognition(view).has_value(),
                             kind};
}

bool result_release_matches_press(const CaptureView& view, const ResultPressRecord& record, const ResultPointerFacts& facts,
                                  ResultInputMode mode) {
    if (!result_press_allowed_at(view, record.context, facts, mode)) return false;
    // Kind, target and geometry are fed back from the record and so cannot differ here; a mismatch
    // comes from the view's state. The caller compares the target and the pointer position itself.
    const auto now = result_press_record(view, record.kind, record.target, record.geometry);
    return now && *now == record;
}

ResultToken begin_result_press(CaptureView& view, const ResultClickContext& drawn, ResultButtonKind kind,
                               std::string target, std::array<float, 4> geometry, ui::Point position,
                               std::uint64_t focus, const ResultPointerFacts& facts) {
    auto* s = view.recognised.ocr();
    if (!s) return nullptr;
    // The reset comes before the checks, so a refused press also leaves no earlier press behind
    // that a later release could pick up.
    s->result_click.reset();
    if (!result_press_allowed_at(view, drawn, facts, ResultInputMode::Press)) return nullptr;
    auto record = result_press_record(view, kind, std::move(target), geometry);
    // The record took its own snapshot after the first check, so it is held against the drawn
    // context once more before it is stored.
    if (!record || record->context != drawn) return nullptr;
    auto lease = new_result_token();
    // The same token goes into the state and back to the caller, who needs it to cancel exactly
    // this press.
    s->result_click.begin({lease, std::move(*record), position, focus});
    return lease;
}

std::optional<ResultPressRecord> resolve_result_click(CaptureView& view, const std::string& target, ui::Point position,
                                                      const ResultPointerFacts& facts) {
    auto* s = view.recognised.ocr();
    if (!s) return std::nullopt;
    // Taking the press empties the state before any check, so a refused release uses it up too and
    // a second release finds nothing.
    auto press = s->result_click.take();
    if (!press || press->record.target != target) return std::nullopt;
    // Each axis is tested on its own and a move of exactly the slop still passes, so a diagonal
    // move may be longer than the slop.
    if (std::abs(position.x - press->position.x) > kResultClickSlop ||
        std::abs(position.y - press->position.y) > kResultClickSlop)
        return std::nullopt;
    if (!result_release_matches_press(view, press->record, facts, ResultInputMode::Release)) return std::nullopt;
    return std::move(press->record);
}

void cancel_result_click(CaptureView& view, const ResultToken& lease) {
    if (auto* s = view.recognised.ocr()) (void)s->result_click.cancel(lease);
}

// Refuses unless the result is shown and current, no recognition is running and the view is idle.
// All refusals come before the first change, so a false return leaves the drag, popups and stored
// press as they were.
bool open_full_text_editor(CaptureView& view, CaptureHost& host) {
    auto* s = view.recognised.ocr();
    if (!s || !s->shown.result || s->full_text.is_open() || !ocr_result_is_current(view) || running_recognition(view) ||
        !view_idle_without_tool(view))
        return false;
    // What was under way over the result ends: a drag, its popups, a candidate's input.
    end_ocr_overlay_drag(view);
    s->panel.close_popups();
    revoke_local_candidate(view);
    s->result_click.reset();
    // Every edit goes to the lease of the frame, which takes it in or gives the lease up.
    toolbar::TextFieldOwner owner;
    // The callback holds the cell weakly, so the field does not keep it alive, and an event that
    // arrives after the cell or its handler is gone does nothing. Only text changes are passed on.
    owner.on_event = [cell = std::weak_ptr<ResultLeaseCell>(s->lease_cell)](toolbar::TextFieldEvent event) {
        const auto held = cell.lock();
        if (event == toolbar::TextFieldEvent::Changed && held && held->handler()) held->handler()->edited();
    };
    // The opening text may be a kept edit shorter than the recognised text, so the layer's
    // selection is checked against the field's length before it is used.
    auto field = toolbar::TextField::create(
        toolbar::TextFieldModel::multiline(s->full_text.opening_text(s->shown.result->text), ""), std::move(owner));
    // The caret starts where the layer's selection ended, else at the end.
    if (const auto& range = s->selection.range(); range && range->end <= field->model().text().size())
        field->model().select_range(range->start, range->end);
    s->full_text.open(std::move(field));
    set_status(view, {"编辑全文 · 复制全文使用修改后的文字", "Editing full text · Copy all uses the edited text"});
    host.redraw();
    return true;
}

bool close_full_text_editor(CaptureView& view) {
    auto* s = view.recognised.ocr();
    if (!s || !s->full_text.is_open()) return false;
    s->full_text.collapse(s->shown.result->text);
    // A stored or pending press describes an open editor, and no context can be built once it is
    // closed, so both are dropped with it.
    s->result_click.reset();
    s->lease_cell->clear_pending_press();
    set_status(view, core::BilingualText::untranslated(""));
    return true;
}

// True means the button was handled, not that its work succeeded: a failed copy or a translation
// that did not start still returns true.
bool run_result_button(CaptureView& view, ResultButtonKind kind, CaptureHost& host) {
    auto* s = view.recognised.ocr();
    if (!s) return false;
    switch (kind) {
    case ResultButtonKind::OpenEditor: return !s->full_text.is_open() && open_full_text_editor(view, host);
    case ResultButtonKind::CloseEditor: return s->full_text.is_open() && close_full_text_editor(view);
    case ResultButtonKind::Copy: {
        const std::string text = s->full_text.is_open() ? s->full_text.field()->model().text() : s->shown.result->text;
        OcrCopyOutcome outcome;
        // Blank text never reaches the clipboard; the outcome then keeps its default value, and
        // the status text is made from that.
        if (!annotation::text_is_blank(text)) {
            auto copied = host.copy_text(text);
            outcome = copied ? OcrCopyOutcome{OcrCopyOutcomeKind::Copied, {}}
                             : OcrCopyOutcome{OcrCopyOutcomeKind::Failed, copied.error().message()};
        }
        set_status(view, copy_outcome_text(0, outcome));
        return true;
    }
    case ResultButtonKind::Close:
        // Back to the capture: the view's own request goes with the result.
        cancel_capture_recognition(view, "返回截图，撤销自己的 OCR 请求");
        close_capture_ocr_result(view);
        set_status(view, core::BilingualText::untranslated(""));
        return true;
    case ResultButtonKind::Translate:
        // The translation shows in the panel's Translation view, of the text as edited.
        (void)close_full_text_editor(view);
        // The panel turns to the translation only when one was started. The state is fetched again
        // after the call and tested, so the panel is touched only if a result is still there.
        if (!translate_capture_ocr_result(view, host)) return true;
        if (auto* shown = view.recognised.ocr()) shown->panel.set_view(OcrPanelView::Translation);
        return true;
    case ResultButtonKind::Retry: return apply_ocr_panel_action(view, OcrPanelRecognize{false}, host);
    }
    // Each case above returns, so only a value outside the listed kinds gets here.
    return false;
}

}  // namespace brivanta::capture_view
