/*
 * A retry runs from a selected line to a cropped image, to a worker job, and back to the view as a
 * candidate text. The session belongs to one result; its slot holds the running job and the
 * finished candidate, and its request records the source the job started from. When the job
 * reports back, request and source are compared with the present state, so a late answer cannot be
 * taken for a newer one. Entry points that act on a candidate drop or refuse stale sessions first.
 * The worker owns its data and never touches the view.
 */
#include "capture_view/recognition/capture_ocr_local_retry.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "capture_view/capture_output.hpp"
#include "capture_view/recognition/capture_ocr_candidate_input.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "core/cancel_token.hpp"
#include "ocr/readonly_navigation.hpp"
#include "ocr/recognition.hpp"
#include "ocr/retry/line_retry_texts.hpp"
#include "ocr/retry/local_candidate_rules.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_view {

namespace {

// The margin round the line's quadrilateral, so that its ink is never cut.
constexpr std::uint32_t kRetryPadding = 4;

// The pointer leads into an optional of the recognition state. It dangles once the session is
// reset, so it must be fetched again after a call that may drop stale sessions.
OcrLineRetry* session(CaptureView& view) { return view.recognised.ocr() && view.recognised.ocr()->retry ? &*view.recognised.ocr()->retry : nullptr; }
const OcrLineRetry* session(const CaptureView& view) {
    return view.recognised.ocr() && view.recognised.ocr()->retry ? &*view.recognised.ocr()->retry : nullptr;
}

// A snapshot of what a retry depends on: result, area, drawing revision and text. It is taken at
// the start and again on completion; a retry started at revision 7 no longer matches at 8.
std::optional<LineRetrySource> current_source(const CaptureView& view) {
    const auto area = selection_rect(view);
    if (!view.recognised.ocr() || !view.recognised.ocr()->shown.result || !area) return std::nullopt;
    return LineRetrySource{view.recognised.ocr()->shown.result.get(), *area, view.editing.editor().document.revision,
                           view.recognised.ocr()->shown.result->text};
}

// The job's outcome as the slot reads it.
ocr::RetryOutcome retry_outcome(RecognitionOutcome outcome) {
    if (outcome) return std::move(outcome->result);
    // Cancelling is told apart from failing, so that a stopped job does not show up as an error
    // message.
    if (core::is_cancelled_error(outcome.error())) return ocr::RetryCancelled{};
    return settings::pick_ui_text_pair(outcome.error().message());
}

void apply_local_retry_outcome(CaptureView& view, CaptureHost& host, const ocr::RetryReceipt& receipt,
                               RecognitionOutcome outcome) {
    if (!session(view)) return;
    // This may reset the session, which is why it is looked up a second time below. A session that
    // was just dropped still needs a redraw, as its popup has to disappear.
    revoke_stale_local_candidate(view, host.window_focused());
    auto* retry = session(view);
    if (!retry) return host.redraw();
    const auto request = retry->request();
    const auto source = current_source(view);
    // The ticket comparison catches a newer request, the source comparison a changed result, area
    // or drawing under the same request. Losing the window's focus also makes the answer outdated.
    const bool still_current = host.window_focused() && request && request == receipt.ticket && source &&
                               request->source == *source;
    auto& slot = retry->slot();
    switch (ocr::complete_local_retry(slot, receipt, still_current, retry_outcome(std::move(outcome)))) {
    case ocr::LocalRetryVerdict::Accepted:
        // The slot must hold the candidate of this very job before its text is shown.
        if (!slot.candidate || slot.candidate->ticket != receipt.ticket) return;
        retry->accept(slot.candidate->text);
        retry->set_status(ocr::line_candidate_ready_text());
        break;
    case ocr::LocalRetryVerdict::Failed: retry->set_status(ocr::line_retry_failed_text(slot.failure.value_or(""))); break;
    case ocr::LocalRetryVerdict::Cancelled:
    case ocr::LocalRetryVerdict::Stale: retry->revoke(); break;
    // The answer belongs to no request the slot still follows, so the popup is left exactly as it
    // is, without even a redraw.
    case ocr::LocalRetryVerdict::NotCurrent: return;
    }
    host.redraw();
}

// Everything the worker needs, held by the job itself, so the view may change or close while it
// runs. The token is the one of the registration, through which the slot can stop the job.
struct LineRetryWork {
    image::BgraImage crop;
    ocr::OcrProfile profile = ocr::OcrProfile::Tiny;
    core::Environment environment;
    core::CancelToken token;
};

// On a worker: one recognition of the crop, with nothing of the view.
RecognitionOutcome run_line_retry(LineRetryWork work) {
    auto text = ocr::recognize_text(std::move(work.crop), ocr::OcrProvider::Ppocr, work.profile, work.environment,
                                    work.token);
    if (!text) return std::unexpected(std::move(text).error());
    RecognitionFound found;
    found.result = std::move(*text);
    return found;
}

}  // namespace

void install_local_retry_session(CaptureView& view) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->shown.result) return;
    // The old session goes before the budget check, so that a result over the budgets does not
    // inherit the one of its predecessor.
    view.recognised.ocr()->retry.reset();
    if (!ocr::ocr_result_within_budgets(*view.recognised.ocr()->shown.result)) return;
    view.recognised.ocr()->retry.emplace(view.recognised.ocr()->shown.result.get());
}

bool local_retry_session_is_current(const CaptureView& view) {
    const auto* retry = session(view);
    // The result is compared by address, not by content: an identical text recognised anew still
    // ends the session.
    return retry && retry->result() == view.recognised.ocr()->shown.result.get() && ocr_result_is_current(view);
}

bool local_retry_allowed(const CaptureView& view, CaptureHost& host) {
    return host.window_focused() && local_retry_session_is_current(view) && ocr_layer_takes_input(view) &&
           !ocr_layer_dragging(view) && !view.pointer_press.active();
}

bool local_retry_can_act(const CaptureView& view, CaptureHost& host) {
    if (!local_retry_allowed(view, host)) return false;
    // A free pointer is enough. While it is captured, the primary button must be down and the
    // candidate must be both selecting and dragging; if the host cannot tell the buttons, the
    // answer is no.
    if (!host.holds_pointer_capture()) return true;
    const auto* retry = session(view);
    const auto buttons = host.pointer_buttons();
    return buttons && buttons->primary && retry->candidate() && retry->candidate()->selecting &&
           retry->candidate()->pointer.dragging;
}

std::optional<ocr::TextLayerRange> retry_line_target(const CaptureOcrState& state) {
    const auto& range = state.selection.range();
    if (!state.retry || !range || range->start >= range->end) return std::nullopt;
    const auto lines = lines_of_text_range(state, *range);
    // The line range is half open: first 3 and end 4 is one line and passes, first 3 and end 5 is
    // two and is refused. What is returned is the selection itself, not the whole line.
    if (!lines || lines->end != lines->first + 1) return std::nullopt;
    return range;
}

bool start_local_line_retry(CaptureView& view, std::uint64_t start, std::uint64_t end, CaptureHost& host) {
    // Stale sessions go first, so the checks below and the reference to the session rest on one
    // that is still current.
    revoke_stale_local_candidate(view, host.window_focused());
    if (!local_retry_can_act(view, host)) return false;
    auto& retry = *session(view);
    // A retry never starts under a selection drag over the candidate.
    if (retry.candidate() && retry.candidate()->pointer.dragging) return false;
    const auto source = current_source(view);
    if (!source) return false;
    if (!view.recognition.worker()) {
        set_status(view, {"此窗口无法在后台识别文字", "This window cannot recognize text in the background"});
        host.redraw();
        return false;
    }
    // What was recognised is the output of the area; the retry cuts its line out of the same.
    auto output = capture_output_image(view);
    if (!output) {
        set_status(view, output.error().message());
        host.redraw();
        return false;
    }
    const auto& image = output->image;
    // Canvas pixels, far below the limit the plan checks; a larger one fails that check.
    const auto signed_at = [](std::uint32_t v) {
        return static_cast<std::int32_t>(std::min<std::uint32_t>(v, std::numeric_limits<std::int32_t>::max()));
    };
    // The position comes from the selected area, the size from the image actually produced.
    const ocr::RetryImageRect rect{signed_at(source->source_area.x), signed_at(source->source_area.y), image.width, image.height};
    // The request is made with an empty plan because the registration needs it as its ticket; the
    // plan is filled in once the registration has worked it out.
    auto request = std::make_shared<LineRetryRequest>(LineRetryRequest{*source, {}});
    auto registration = ocr::begin_line_retry_request(retry.slot(), request, true, true, *view.recognised.ocr()->shown.result,
                                                      start, end, rect, kRetryPadding);
    if (!registration) {
        // Nothing started: the popup stays as it was and the status line says why.
        set_status(view, ocr::local_retry_message(registration.error()));
        host.redraw();
        return false;
    }
    request->plan = registration->plan;
    const auto title = ocr::line_candidate_header(registration->plan.line);
    auto crop = ocr::crop_line_for_retry(registration->plan, image);
    if (!crop) {
        // The slot already counts this request as started, so it is cancelled before the failure
        // is shown. The failure keeps the plan's line, from which the popup can try again.
        ocr::cancel_local_retry_slot(retry.slot());
        retry.show_failure(registration->plan, title, ocr::local_retry_message(static_cast<std::uint8_t>(crop.error())));
        host.redraw();
        return false;
    }
    retry.begin(request, title, ocr::line_retry_running_text());
    // A new retry does not take the keyboard; the text layer keeps it until the popup is given the
    // focus.
    retry.focus(false);
    // Ticket and generation travel with the job, so its answer can be matched to the request that
    // started it.
    const ocr::RetryReceipt receipt{request, registration->generation};
    LineRetryWork work{std::move(*crop), view.recognition.profile(), view.recognition.environment(), registration->cancel};
    // The completion captures only the receipt and is handed the live view and host when it runs,
    // so no reference from this call has to survive the job.
    view.recognition.worker()([work = std::move(work)]() mutable { return run_line_retry(std::move(work)); },
                            [receipt](CaptureView& live, CaptureHost& live_host, RecognitionOutcome outcome) {
                                apply_local_retry_outcome(live, live_host, receipt, std::move(outcome));
                            });
    host.redraw();
    return true;
}

bool retry_candidate_line(CaptureView& view, CaptureHost& host) {
    const auto* retry = session(view);
    if (!retry || !local_retry_can_act(view, host)) return false;
    const auto request = retry->request();
    const auto source = current_source(view);
    // With an unchanged source, the line's range is taken from the request's plan, not from the
    // selection, which may have moved since.
    if (request && source && request->source == *source) return start_local_line_retry(view, request->plan.start, request->plan.end, host);
    // A failure (a crop that could not be cut, a job that failed) leaves no request; the popup still
    // names its line, and the session that kept it is still the result's.
    if (retry->candidate() || !retry->shown() || !retry->retried_line()) return false;
    const auto line = *retry->retried_line();
    return start_local_line_retry(view, line.start, line.end, host);
}

void copy_local_candidate(CaptureView& view, CaptureHost& host) {
    auto* retry = session(view);
    // Stricter than the general check: a captured pointer forbids copying even during a permitted
    // selection drag.
    if (host.holds_pointer_capture() || !retry || !retry->candidate() || !local_retry_can_act(view, host)) return;
    const auto& candidate = *retry->candidate();
    // A selection still being dragged is not what the user means to copy yet.
    if (candidate.selecting) return;
    const auto& slot = retry->slot();
    // The text on show must come from the current request; otherwise the popup says it has expired
    // and nothing reaches the clipboard.
    if (!slot.candidate || slot.candidate->ticket != retry->request() || !retry->request()) {
        retry->set_status(ocr::candidate_expired_status());
        return host.redraw();
    }
    const std::string text(ocr::candidate_copy_range(candidate.candidate_text, candidate.start, candidate.end));
    retry->set_status(ocr::candidate_copy_status(host.copy_text(text), {"候选已复制；截图保持打开", "Candidate copied; capture stays open"}));
    host.redraw();
}

void revoke_local_candidate(CaptureView& view) {
    if (auto* retry = session(view)) retry->revoke();
}

void revoke_stale_local_candidate(CaptureView& view, bool window_active) {
    if (!session(view)) return;
    if (!local_retry_session_is_current(view)) {
        // A session of another result is dropped entirely, while an inactive window below only
        // revokes what is shown and keeps the session for a later retry.
        view.recognised.ocr()->retry.reset();
        return;
    }
    if (!window_active && view.recognised.ocr()->retry->shown()) view.recognised.ocr()->retry->revoke();
}

bool local_retry_running(const CaptureView& view) {
    const auto* retry = session(view);
    return retry && retry->request() && retry->slot().running;
}

void focus_local_candidate(CaptureView& view, bool focused) {
    if (auto* retry = session(view)) retry->focus(focused);
}

bool handle_local_candidate_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host) {
    auto* retry = session(view);
    if (!retry || !retry->focused()) return false;
    const auto& m = key.modifiers;
    const std::string& k = key.key;
    const bool moves = k == "left" || k == "right" || k == "home" || k == "end";
    const bool vertical = k == "up" || k == "down";
    // Combinations with these modifiers do nothing but are still consumed. Key repeats count only
    // for caret movement, so a held Ctrl+C copies once.
    if (m.alt || m.platform || m.function || (key.is_repeat && !moves && !vertical)) return true;
    // Escape stands before the check on acting, so the popup can be dismissed even when a retry is
    // not allowed at that moment.
    if (k == "escape" && !m.control && !m.shift) {
        retry->revoke();
        host.redraw();
        return true;
    }
    if (k == "c" && m.control && !m.shift) {
        copy_local_candidate(view, host);
        return true;
    }
    if (!retry->candidate() || !local_retry_can_act(view, host) || host.holds_pointer_capture()) return true;
    auto& candidate = *retry->candidate_input();
    if (k == "a" && m.control && !m.shift) {
        candidate.caret_memory.reset();
        retry->select(0, candidate.candidate_text.size(), false);
    } else if (moves) {
        candidate.caret_memory.reset();
        const auto move = ocr::move_readonly_caret(candidate.candidate_text, candidate.start, candidate.end, candidate.reversed,
                                                   k, m.shift, m.control);
        if (!move) return true;
        // The selection is stored in ascending order plus a direction flag: with the anchor at 8
        // and the caret at 5 it becomes 5 to 8, reversed, so the next Shift move continues from 5.
        retry->select(std::min(move->anchor, move->caret), std::max(move->anchor, move->caret),
                      move->caret < move->anchor);
    } else if (!vertical || m.control || !move_candidate_caret_vertically(view, k == "down", m.shift)) {
        return true;
    }
    reveal_candidate_caret(*retry->candidate_input());
    host.redraw();
    return true;
}

}  // namespace brivanta::capture_view
