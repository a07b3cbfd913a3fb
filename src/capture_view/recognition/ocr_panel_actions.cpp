/*
 * Carries out what the controls of the recognition panel ask for. apply_ocr_panel_action is the
 * way in: it drops a result that no longer fits the capture, then picks a branch by the type held
 * in the action. The branch changes the panel state itself or passes the action on to the
 * recognition, find, masking or translation code. The helpers read the result without checking
 * that there is one, so they rely on the checks made at that entry. Row presses work on line
 * ranges, which become byte ranges of the text before they are selected or copied.
 */
#include "capture_view/recognition/ocr_panel_actions.hpp"

#include <algorithm>

#include "annotation/object.hpp"
#include "capture_view/output_actions.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/capture_ocr_find.hpp"
#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "capture_view/recognition/capture_ocr_sensitive.hpp"
#include "capture_view/recognition/capture_ocr_table.hpp"
#include "capture_view/recognition/ocr_layer_commands.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/recognition/ocr_toolbar_start.hpp"
#include "capture_view/recognition/translation_show_source.hpp"
#include "capture_view/translation/panel_translation.hpp"

namespace brivanta::capture_view {

namespace {

// Returns true even when nothing was copied. A failed copy with `then_close` set leaves the
// capture open, so the user can try again.
bool run_command(CaptureView& view, const OcrPanelCommand& command, CaptureHost& host) {
    const bool copied = run_ocr_layer_command(view, command.code, host);
    if (copied && command.then_close) end_capture(view, host);
    return true;
}

bool select_view(CaptureView& capture, OcrPanelView view, CaptureHost& host) {
    auto& state = *capture.recognised.ocr();
    // Table only for a table recognition.
    if (view == OcrPanelView::Table && !state.shown.table) return false;
    // The tab is switched before a translation is started and the outcome of that start is
    // ignored, so the tab shows even when no translation begins.
    state.panel.set_view(view);
    // The tab of the translation starts one unless the shown content has one already.
    if (view == OcrPanelView::Translation && !current_panel_translation(capture)) (void)translate_capture_ocr_result(capture, host, true);
    return true;
}

bool row_press(CaptureView& view, const OcrPanelRowPress& press, CaptureHost& host) {
    auto& state = *view.recognised.ocr();
    // A plain double click copies, while Shift makes a press with a click count of two or more
    // extend the selection instead of copying and ending the capture.
    if (press.click_count >= 2 && !press.modifiers.shift) {
        copy_ocr_panel_rows(view, press.lines, host);
        return true;
    }
    return select_ocr_panel_rows(state, press.lines, press.modifiers.shift || press.click_count > 1);
}

// Open and Toggle pass on what the review reports, while Apply and Cancel count as a change in
// every case.
bool sensitive_hit(CaptureView& view, const OcrPanelSensitive& hit) {
    switch (hit.hit) {
    case OcrSensitiveHit::Open: return open_sensitive_review(view);
    case OcrSensitiveHit::Toggle: return toggle_sensitive_finding(view, hit.index);
    case OcrSensitiveHit::Apply: apply_sensitive_masking(view, hit.tool); return true;
    case OcrSensitiveHit::Cancel: cancel_sensitive_review(view); return true;
    }
    return false;
}

bool candidate_hit(CaptureView& view, const OcrPanelCandidate& hit, CaptureHost& host) {
    const auto& retry = view.recognised.ocr()->retry;
    if (!retry || !retry->shown()) return false;
    // Null while the popup has no candidate yet. A click recorded then carries null as well and
    // still matches; once a candidate has arrived, the same click fails the comparison below, and
    // Discard alone goes through.
    const void* shown = retry->candidate() ? retry->candidate()->request.get() : nullptr;
    // Discard needs no particular candidate; the others act only on the one they were shown with.
    if (hit.hit != OcrCandidateHit::Discard && shown != hit.request) return false;
    switch (hit.hit) {
    case OcrCandidateHit::Copy: copy_local_candidate(view, host); return true;
    case OcrCandidateHit::Retry: return retry_candidate_line(view, host);
    case OcrCandidateHit::Discard:
        // The keyboard goes back to the capture view with the popup.
        revoke_local_candidate(view);
        return true;
    case OcrCandidateHit::FocusText: focus_local_candidate(view, true); return true;
    }
    return false;
}

}  // namespace

bool select_ocr_panel_rows(CaptureOcrState& state, OcrLineRange lines, bool extend) {
    // Refused during a text drag, because the drag writes the same selection on each pointer move.
    if (!std::holds_alternative<OcrLayerIdle>(state.layer_gesture)) return false;
    state.panel.close_popups();
    // Growing takes in the rows between. With lines {2, 4} selected, a Shift press on row {6, 7}
    // gives {2, 7}. An empty selection is not grown from, and the pressed lines stand alone.
    if (extend && state.selection.range() && state.selection.range()->start < state.selection.range()->end) {
        if (const auto held = lines_of_text_range(state, *state.selection.range())) {
            lines = {std::min(lines.first, held->first), std::max(lines.end, held->end)};
        }
    }
    const auto& spans = state.shown.line_spans;
    // Checked before the spans are indexed: an empty range would read spans[end - 1] wrongly, and
    // a range past the last line would read beyond the vector.
    if (lines.first >= lines.end || lines.end > spans.size()) return false;
    const ocr::TextLayerRange range{spans[lines.first].start, spans[lines.end - 1].end};
    // With `extend`, a range equal to the selection is set again and not cleared. A row without
    // text gives an empty range, which never becomes a new selection.
    if (range.start < range.end && (state.selection.range() != range || extend)) {
        set_layer_selection(state, range);
    } else if (state.selection.range() == range) {
        // A second click on the same row takes the selection back.
        clear_layer_selection(state);
    }
    return true;
}

void copy_ocr_panel_rows(CaptureView& view, OcrLineRange lines, CaptureHost& host) {
    auto& state = *view.recognised.ocr();
    const auto& spans = state.shown.line_spans;
    if (lines.first >= lines.end || lines.end > spans.size()) return;
    const ocr::TextLayerRange range{spans[lines.first].start, spans[lines.end - 1].end};
    // The first click of a double click may have cleared a row that was selected before. The range
    // then differs here and the row is selected again; when it is still selected, the call is
    // skipped, since it would clear it.
    if (state.selection.range() != range) select_ocr_panel_rows(state, lines, false);
    // The copy follows the panel's view: the paragraph form of the command in the Paragraphs view,
    // the plain selection in the others.
    const auto command = state.panel.view() == OcrPanelView::Paragraphs ? OcrTextCommand::CopySelectionParagraphs
                                                                      : OcrTextCommand::CopySelection;
    run_command(view, {static_cast<std::uint64_t>(command), true}, host);
}

bool apply_ocr_panel_action(CaptureView& view, const OcrPanelAction& action, CaptureHost& host) {
    if (!view.recognised.ocr()) return false;
    close_stale_ocr_result(view);
    // The action was meant for the result just closed, so it is dropped. True is returned because
    // the panel has changed by losing that result.
    if (!view.recognised.ocr()) return true;
    auto& state = *view.recognised.ocr();
    // The dispatcher closes the filter popup before every action but its own and the filter's.
    if (!std::holds_alternative<OcrPanelRowHover>(action)) state.panel.set_filter_popup_open(false);
    // The last branch takes row presses. A new alternative of OcrPanelAction without a branch of
    // its own ends up there and does not compile unless row_press accepts it.
    return std::visit(
        [&](const auto& a) -> bool {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, OcrPanelCommand>) {
                return run_command(view, a, host);
            } else if constexpr (std::is_same_v<A, OcrPanelSelectView>) {
                return select_view(view, a.view, host);
            } else if constexpr (std::is_same_v<A, OcrPanelSetMenu>) {
                state.panel.set_menu_open(a.open);
                return true;
            } else if constexpr (std::is_same_v<A, OcrPanelSetShowBoxes>) {
                state.panel.close_popups();
                state.panel.set_boxes_visible(a.shown);
                return true;
            } else if constexpr (std::is_same_v<A, OcrPanelSetShowSource>) {
                // A returned error goes to the status line, and the action still counts as
                // handled.
                if (auto failed = set_translation_show_source(view.switches.settings_places(), a.shown)) set_status(view, *failed);
                return true;
            } else if constexpr (std::is_same_v<A, OcrPanelRecognize>) {
                // The offer is checked again at the click, as it may have lapsed since the button
                // was drawn. Repeating the shown kind skips this check: with `table` unset on a
                // table result, line kinds stay the same and a table recognition starts.
                if (a.table && !can_offer_table_recognition(view)) return false;
                if (!ocr_result_is_current(view)) return false;
                const bool table = a.table || state.shown.table;
                return start_toolbar_recognition(
                    view, {table ? CaptureActionKind::RecognizeTable : CaptureActionKind::RecognizeText}, host);
            } else if constexpr (std::is_same_v<A, OcrPanelFind>) {
                perform_capture_find_action(view, static_cast<ocr::FindAction>(a.action), host);
                return true;
            } else if constexpr (std::is_same_v<A, OcrPanelSensitive>) {
                return sensitive_hit(view, a);
            } else if constexpr (std::is_same_v<A, OcrPanelRetryLine>) {
                state.panel.close_popups();
                return start_local_line_retry(view, a.start, a.end, host);
            } else if constexpr (std::is_same_v<A, OcrPanelCandidate>) {
                return candidate_hit(view, a, host);
            } else if constexpr (std::is_same_v<A, OcrPanelTableCell>) {
                return pick_table_cell(view, a.index);
            } else if constexpr (std::is_same_v<A, OcrPanelTranslateAll>) {
                state.panel.close_popups();
                (void)translate_capture_ocr_result(view, host, true);
                return true;
            } else if constexpr (std::is_same_v<A, OcrPanelCopyTranslation>) {
                (void)copy_panel_translation(view, host);
                return true;
            } else if constexpr (std::is_same_v<A, OcrPanelRowHover>) {
                // Leaving a row clears the highlight only while it is still that row's: the next
                // row may have been entered first.
                if (a.entered) return state.panel.set_hovered_range(a.lines);
                if (state.panel.hovered_range() != a.lines) return false;
                return state.panel.set_hovered_range(std::nullopt);
            } else {
                // Closed here as well as in select_ocr_panel_rows, because a double click on rows
                // that are already selected copies them without going through that function.
                state.panel.close_popups();
                return row_press(view, a, host);
            }
        },
        action);
}

bool can_offer_table_recognition(const CaptureView& view) {
    // Only a running table recognition blocks the offer; a running text recognition does not.
    if (!view.recognised.ocr() || running_recognition(view) == RecognitionKind::Table || !ocr_result_is_current(view)) return false;
    // The structure model's grid is the best a table recognition gives.
    const auto* table = current_capture_ocr_table(view);
    return !table || table->grid.source != ocr::TableSource::StructureModel;
}

// Counts over the whole result, so lines hidden by the filter are included. The state must hold a
// result.
std::size_t non_blank_line_count(const CaptureOcrState& state) {
    return static_cast<std::size_t>(std::ranges::count_if(
        state.shown.result->lines, [](const ocr::OcrLine& line) { return !annotation::text_is_blank(line.text); }));
}

}  // namespace brivanta::capture_view
