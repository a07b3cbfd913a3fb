/*
 * Sends the selection's pixels to a worker for text or table recognition and hands the outcome
 * back only if the view still shows what was read. start_recognition_job renders the output,
 * registers a task with a stamp of the view's state, and gives the worker one closure to run there
 * and one that leads to take_receipt. The slot's pending request is the state they share: a
 * receipt is matched to it by id, and a cancel empties it. The job counted in view.jobs is ended
 * by whichever of receipt and cancel gets to that request first.
 */
#include "capture_view/recognition/capture_recognition.hpp"

#include "canvas/text_result/capture_text_result.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "ocr/recognition.hpp"
#include "ocr/table/recognition.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_view {

namespace {

// The request kinds the click trace records: 0 a text recognition, 2 a table recognition.
std::uint8_t trace_kind(RecognitionKind kind) { return kind == RecognitionKind::Table ? 2 : 0; }

// Stamps are compared as a whole, so a receipt is refused when any of the three parts differs: the
// selected area, the frozen source's stamp or the document's change stamp. A selection one pixel
// wider than at the start is enough.
RecognitionStamp stamp_of(const CaptureView& view, const image::PixelRect& area) {
    return {area, view.frozen.source_stamp(), view.editing.editor().document.change_stamp};
}

// Holds by value what the worker needs, so nothing in it points into the view. The token is the
// registered task's, and the trace is shared with the UI side.
struct RecognitionWork {
    image::BgraImage image;
    RecognitionKind kind = RecognitionKind::Text;
    ocr::OcrProfile profile = ocr::OcrProfile::Tiny;
    core::Environment environment;
    core::CancelToken token;
    SharedClickTrace trace;
};

// Runs on a worker and touches nothing of the view.
RecognitionOutcome run_recognition(RecognitionWork work) {
    append_ocr_click_trace(work.trace, "worker_started");
    RecognitionFound found;
    if (work.kind == RecognitionKind::Table) {
        auto table = ocr::recognize_table(std::move(work.image), work.profile, work.environment, work.token);
        // Written before the error check, in both branches, so a failed reading leaves its time in
        // the trace too.
        append_ocr_click_trace(work.trace, "worker_done");
        if (!table) return std::unexpected(std::move(table).error());
        found.result = std::move(table->ocr);
        found.table = std::move(table->table);
        found.table_lines = std::move(table->covered_lines);
        found.note = std::move(table->note);
        return found;
    }
    // A text reading leaves the table, its covered lines and the note at their defaults.
    auto text = ocr::recognize_text(std::move(work.image), ocr::OcrProvider::Ppocr, work.profile, work.environment,
                                    work.token);
    append_ocr_click_trace(work.trace, "worker_done");
    if (!text) return std::unexpected(std::move(text).error());
    found.result = std::move(*text);
    return found;
}

// Back on the UI thread: only the receipt of the running request, for the pixels still shown,
// reaches the caller.
void take_receipt(CaptureView& view, CaptureHost& host, std::uint64_t id, const SharedClickTrace& trace,
                  RecognitionOutcome outcome, const RecognitionReceipt& receipt) {
    append_ocr_click_trace(trace, "receipt_callback");
    auto& recognition = view.recognition;
    const auto& pending = recognition.slot().pending();
    // A receipt that is not the pending request's must leave the slot and the job state alone,
    // since they belong to a newer request or to none. If request 4 was replaced by 5, the receipt
    // of 4 finds id 5 here and ends.
    if (!pending || pending->id != id || pending->token.is_cancelled()) {
        append_ocr_click_trace(trace, "result_not_installed");
        return;
    }
    // Copied out first: pending refers into the slot, which the release on the next line changes,
    // while the stamp and the kind are still needed below.
    const PendingRecognition request = pending->request;
    (void)canvas::release_task_on_receipt(recognition.slot(), id);
    // Slot and job are released before the stamp is compared, so an outdated result also ends the
    // running state instead of leaving the window waiting.
    view.jobs.end_recognition();
    // Dropped only if the view still follows this trace; another one stays.
    if (recognition.trace() == trace) recognition.drop_trace();
    const auto area = selection_rect(view);
    if (!area || !(stamp_of(view, *area) == request.stamp)) {
        append_ocr_click_trace(trace, "result_not_installed");
        set_status(view, {"截图范围或内容已改变，请重新识别", "Capture changed; recognize again"});
        host.redraw();
        return;
    }
    append_ocr_click_trace(trace, "receipt_claimed");
    recognition.present(trace);
    // The progress text goes; what the result leads to says its own.
    if (view.output.status_message() == settings::pick_ui_text_pair(recognition_progress_text(request.kind))) view.output.clear_status();
    // Comes after the release and the clearing of the progress text, so a status set by the
    // receiver is not wiped here. A failed outcome is passed on as well; the receiver has to check
    // it.
    receipt(view, host, std::move(outcome));
    host.redraw();
}

}  // namespace

core::BilingualText recognition_progress_text(RecognitionKind kind) {
    if (kind == RecognitionKind::Table)
        return {"正在本机识别表格，首次使用需下载模型…", "Recognizing table locally; first use downloads the model…"};
    return {"正在本机识别文字…", "Recognizing text locally…"};
}

// The checks that can fail come first and return false before the formula panel is closed or a
// task is registered. From the registration on, the function runs through to handing over the
// work.
bool start_recognition_job(CaptureView& view, RecognitionKind kind, RecognitionReceipt receipt) {
    auto& recognition = view.recognition;
    if (!recognition.worker()) {
        set_status(view, {"此窗口无法在后台识别文字", "This window cannot recognize text in the background"});
        return false;
    }
    // Begun before the output is rendered, so the trace's elapsed times include the rendering. It
    // is null when the switch is off, and later uses allow for that.
    auto trace = OcrClickTrace::begin(recognition.environment().ocr_click_trace, "action_dispatch");
    if (!ensure_output_ready(view)) return false;
    auto output = capture_output_image(view);
    if (!output) {
        set_status(view, output.error().message());
        return false;
    }
    append_ocr_click_trace(trace, "bgra_ready");
    // The text result panel takes the place beside the selection from a formula panel.
    view.formula.close();
    // A new reading of the whole area outdates a line's candidate.
    revoke_local_candidate(view);
    // The output exists, so the selection does; a lasso may cut the output smaller than it.
    const auto task = recognition.slot().register_task({kind, stamp_of(view, *selection_rect(view))});
    // Binding needs the task's id and must come before the worker gets the trace, as the worker's
    // records read the bound values.
    if (trace) trace->bind(task.id, trace_kind(kind), recognition.profile());
    // Lets the view's paint code reach the trace through recognition.trace().
    recognition.follow(trace);
    view.jobs.start_recognition();
    set_status(view, recognition_progress_text(kind));
    RecognitionWork work{std::move(output->image), kind, recognition.profile(), recognition.environment(), task.token, trace};
    // The first closure is mutable because it moves the image out of its own capture, so it can
    // run only once. The second captures the id and not the view, which it gets as an argument
    // when the outcome arrives.
    recognition.worker()([work = std::move(work)]() mutable { return run_recognition(std::move(work)); },
                       [id = task.id, trace, receipt = std::move(receipt)](CaptureView& live, CaptureHost& host,
                                                                          RecognitionOutcome outcome) {
                           take_receipt(live, host, id, trace, std::move(outcome), receipt);
                       });
    return true;
}

// Narrows the outcome to its text result: an error is forwarded, while a table, its covered lines
// and the note are dropped. If nothing starts, on_result is not called.
void start_capture_recognition(CaptureView& view, RecognitionKind kind,
                               std::function<void(CaptureView&, core::Result<ocr::OcrResult>)> on_result) {
    (void)start_recognition_job(view, kind,
                                [on_result = std::move(on_result)](CaptureView& live, CaptureHost&, RecognitionOutcome outcome) {
                                    if (!outcome) return on_result(live, std::unexpected(std::move(outcome).error()));
                                    on_result(live, std::move(outcome->result));
                                });
}

std::optional<RecognitionKind> running_recognition(const CaptureView& view) {
    const auto& pending = view.recognition.slot().pending();
    if (!pending) return std::nullopt;
    return pending->request.kind;
}

// Passes the pending id and kind along so the trace can refuse a paint that belongs to a request
// it is not bound to.
void trace_recognition_scan_paint(const CaptureView& view, std::uint64_t present_serial) {
    const auto& recognition = view.recognition;
    const auto& pending = recognition.slot().pending();
    if (!recognition.trace() || !pending) return;
    recognition.trace()->scan_painted(pending->id, trace_kind(pending->request.kind), present_serial);
}

// Taking the task empties the slot, so a second call returns early and the job is ended once. A
// receipt that still arrives finds no pending request with its id and is dropped in take_receipt.
void cancel_capture_recognition(CaptureView& view, const std::string& reason) {
    auto task = view.recognition.slot().take();
    if (!task) return;
    canvas::cancel_ocr_task_with_reason(std::move(*task), reason);
    view.recognition.drop_trace();
    view.jobs.end_recognition();
}

}  // namespace brivanta::capture_view
