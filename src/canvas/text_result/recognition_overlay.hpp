#pragma once

#include <cstdint>
#include <optional>

#include "canvas/text_result/capture_ocr_task.hpp"

// Which recognition overlay the capture canvas draws this frame, and the finished result of a
// recognition task that still belongs to the task's current request.
namespace brivanta::canvas {

// A worker's finished result with the identity of the request token it was started under.
template <class Result>
struct FinishedRecognition {
    const void* request = nullptr;
    Result result;
};

// The result when it answers the slot's pending request and that request was not cancelled.
template <class Request, class Result>
const Result* current_recognition_task_result(const OcrTaskSlot<Request>& slot,
                                              const std::optional<FinishedRecognition<Result>>& finished) {
    const auto& pending = slot.pending();
    if (!finished || !pending || finished->request != pending->token.identity() || pending->token.is_cancelled())
        return nullptr;
    return &finished->result;
}

enum class RecognitionOverlay : std::uint8_t {
    none,
    words,             // the recognition's word boxes
    first_regions,     // the detected regions of the registry's pending recognition
    second_regions,    // the detected regions of the view's own pending recognition
};

struct RecognitionOverlayFacts {
    bool finish_preview = false;
    bool area_drag = false;
    bool result_current = false;   // `capture_ocr_result_is_current`
    bool panel_closed = false;
    bool overlay_on = false;
    bool words_map = false;        // a current task result whose word boxes map onto the window
    // Each pending record's result matches the current key and its token is not cancelled.
    bool first_matches = false;
    bool second_matches = false;
};

RecognitionOverlay recognition_overlay_to_draw(const RecognitionOverlayFacts& facts);

}  // namespace brivanta::canvas
