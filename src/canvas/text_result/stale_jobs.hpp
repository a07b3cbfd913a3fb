#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "canvas/text_result/capture_ocr_task.hpp"
#include "canvas/text_result/capture_text_result.hpp"
#include "render/capture_content_key.hpp"

// The other recognition request a capture view keeps (besides the text-result session's two),
// the pending automatic copy, and the sweep that withdraws whatever no longer matches the capture.
namespace brivanta::canvas {

// Receipts find this request by the identity of its cancel token, not by a number.
using RecognitionRequestSlot = OcrTaskSlot<render::KeyedRequest>;

// Registers a `Full` request for the key, withdrawing one still pending.
OcrTask<render::KeyedRequest> register_recognition_request(RecognitionRequestSlot& slot,
                                                           const render::CaptureContentKey& key);

// True, emptying the slot and releasing its task, when the slot's token has this identity.
bool claim_recognition_request(RecognitionRequestSlot& slot, const void* token_identity);

// The receipt's result when the slot is claimed; otherwise the result is dropped.
template <class Result>
std::optional<Result> claim_recognition_request_with_result(RecognitionRequestSlot& slot,
                                                            const void* token_identity, Result result) {
    if (!claim_recognition_request(slot, token_identity)) return std::nullopt;
    return result;
}

// A failed automatic copy kept for a retry, bound to the text result it installed.
struct AutoCopyRetry {
    render::KeyedRequest request{};
    std::uint64_t result_identity = 0;
};

// What the sweep reads of the view besides the state it changes.
struct CaptureNow {
    std::optional<render::CaptureContentKey> content_key{};    // `capture_content_key`
    std::optional<render::CaptureContentKey> selection_key{};  // `capture_selection_key`
    // In the state where the window resolves no output area: the key over the whole canvas
    // (no base layer, current revisions), used without comparing areas.
    bool without_area = false;
    std::optional<render::CaptureContentKey> whole_canvas_key{};
    std::uint64_t owner = 0;                            // `current_result_owner`
    std::optional<std::uint64_t> shown_result_identity{};  // the text result shown, if any
    bool full_text_edit_open = false;
    bool pin_editing = false;
    bool view_transform = false;
    bool recognition_running = false;
};

// What the sweep mutates on the view.
struct CaptureJobs {
    TextResultSession& session;
    RecognitionRequestSlot& recognition;
    std::optional<AutoCopyRetry>& auto_copy;
    std::string& status;
};

struct SweepOutcome {
    // The first recognition or the recognition request was withdrawn: the view stops a quick
    // action waiting on a recognition step, refreshes its area flags and clears its
    // recognition-running flag.
    bool recognition_withdrawn = false;
};

// Whether a pending automatic copy still belongs to what is shown and captured.
bool auto_copy_retry_valid(const AutoCopyRetry& retry, const CaptureNow& now);

SweepOutcome sweep_stale_capture_jobs(CaptureJobs jobs, const CaptureNow& now);

}  // namespace brivanta::canvas
