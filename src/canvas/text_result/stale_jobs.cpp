/*
 * Withdraws recognition requests and a pending automatic copy once the capture or the shown result
 * no longer matches them. The view passes a snapshot of its present state and references to its
 * jobs, so the sweep changes the view's own slots and status text. A request that finishes
 * normally leaves its slot by being claimed through its token's identity.
 */
#include "canvas/text_result/stale_jobs.hpp"

#include "settings/ui_language.hpp"

namespace brivanta::canvas {

namespace {

using render::CaptureContentKey;
using render::KeyKind;

constexpr const char* kClaimedReason = "匹配回执已返回，释放任务拥有者";
constexpr const char* kStaleReason = "冻结源、稳定选区或读取内容已改变";

// The key a request of this kind is compared with, and whether areas count.
std::pair<std::optional<CaptureContentKey>, bool> key_for(KeyKind kind, const CaptureNow& now) {
    // An exact key wins and is compared with its area. Only when it is missing in the state
    // without an output area does the whole-canvas key stand in, areas ignored; otherwise there is
    // no key and the pending recognition request counts as stale.
    const auto& key = kind == KeyKind::Selection ? now.selection_key : now.content_key;
    if (key) return {key, true};
    if (now.without_area) return {now.whole_canvas_key, false};
    return {std::nullopt, true};
}

void withdraw(RecognitionRequestSlot& slot, const char* reason) {
    // Taking the task empties the slot before the cancel runs.
    if (auto task = slot.take()) cancel_ocr_task_with_reason(std::move(*task), reason);
}

}  // namespace

OcrTask<render::KeyedRequest> register_recognition_request(RecognitionRequestSlot& slot,
                                                           const render::CaptureContentKey& key) {
    return slot.register_task({KeyKind::Full, key});
}

bool claim_recognition_request(RecognitionRequestSlot& slot, const void* token_identity) {
    if (!slot.pending() || !token_identity || slot.pending()->token.identity() != token_identity) return false;
    withdraw(slot, kClaimedReason);
    return true;
}

bool auto_copy_retry_valid(const AutoCopyRetry& retry, const CaptureNow& now) {
    if (now.shown_result_identity != retry.result_identity || now.full_text_edit_open || now.pin_editing ||
        now.view_transform)
        return false;
    // Unlike the requests, the copy has no whole-canvas fallback: without an exact key it is
    // invalid, and areas are always compared.
    const auto& key = retry.request.kind == KeyKind::Selection ? now.selection_key : now.content_key;
    return key && render::keyed_request_matches(retry.request, *key, true);
}

SweepOutcome sweep_stale_capture_jobs(CaptureJobs jobs, const CaptureNow& now) {
    // This comes before the early return below, since a copy can be waiting when no request is.
    if (jobs.auto_copy && !auto_copy_retry_valid(*jobs.auto_copy, now)) {
        jobs.auto_copy.reset();
        jobs.status = settings::pick_ui_text("截图已改变，自动复制已取消；旧文字仍保留",
                                             "Capture changed; auto copy cancelled, text kept");
    }
    TextResultSession& session = jobs.session;
    // Sampled before the session drops its requests, so that the end of the sweep can tell that
    // the retry was withdrawn here.
    const bool retry_before = session.retry_request().has_value();
    if (!session.request() && !retry_before && !jobs.recognition.pending()) return {};

    SweepOutcome outcome;
    const auto [current, with_area] = key_for(KeyKind::Full, now);
    outcome.recognition_withdrawn = session.invalidate_requests(current, now.owner, with_area);

    if (const auto& pending = jobs.recognition.pending()) {
        const auto [key, area] = key_for(pending->request.kind, now);
        if (!key || !render::keyed_request_matches(pending->request, *key, area)) {
            withdraw(jobs.recognition, kStaleReason);
            outcome.recognition_withdrawn = true;
        }
    }

    // The flag was read before the sweep, so a recognition withdrawn just now no longer counts as
    // running.
    const bool running = now.recognition_running && !outcome.recognition_withdrawn;
    const std::string_view retrying = settings::pick_ui_text("正在本机重新识别文字…", "Recognizing text again locally…");
    // The message is replaced only while it still announces the retry; a newer status, such as the
    // cancelled copy above, stays.
    if (retry_before && !session.retry_request() && !running && jobs.status == retrying)
        jobs.status = settings::pick_ui_text("当前截图或结果文字已改变，保留当前结果",
                                             "The capture or result text changed; keeping the current result");
    return outcome;
}

}  // namespace brivanta::canvas
