#pragma once

#include <utility>

#include "canvas/text_result/capture_ocr_task.hpp"
#include "capture_view/recognition/ocr_click_trace.hpp"
#include "capture_view/recognition/recognition_request.hpp"
#include "core/environment.hpp"
#include "ocr/ocr_result.hpp"

namespace brivanta::capture_view {

// The view's part that owns its recognitions: the worker the window lent it, the engine's
// environment and profile, the slot of the one running request and its click trace. A copy of the
// view takes the means but no running request: that stays the original's to receive.
class CaptureRecognition {
public:
    CaptureRecognition() = default;
    CaptureRecognition(const CaptureRecognition& other)
        : worker_(other.worker_), environment_(other.environment_), profile_(other.profile_) {}
    CaptureRecognition(CaptureRecognition&&) = default;
    // A view is built once and stays where it is; replacing one would orphan its request.
    CaptureRecognition& operator=(const CaptureRecognition&) = delete;
    CaptureRecognition& operator=(CaptureRecognition&&) = delete;

    // Empty until the window lends one: then nothing runs in the background.
    const RecognitionWorker& worker() const { return worker_; }
    void lend_worker(RecognitionWorker worker) { worker_ = std::move(worker); }
    const core::Environment& environment() const { return environment_; }
    void set_environment(core::Environment environment) { environment_ = std::move(environment); }
    ocr::OcrProfile profile() const { return profile_; }
    void set_profile(ocr::OcrProfile profile) { profile_ = profile; }

    // Destroying the slot cancels a request still running.
    canvas::OcrTaskSlot<PendingRecognition>& slot() { return slot_; }
    const canvas::OcrTaskSlot<PendingRecognition>& slot() const { return slot_; }

    // The click trace of the running request.
    const SharedClickTrace& trace() const { return trace_; }
    void follow(SharedClickTrace trace) { trace_ = std::move(trace); }
    void drop_trace() { trace_.reset(); }
    // The trace of the last result handed to the window: it follows that result to the screen.
    const SharedClickTrace& presenting() const { return presenting_; }
    void present(SharedClickTrace trace) { presenting_ = std::move(trace); }

private:
    RecognitionWorker worker_;
    core::Environment environment_;
    ocr::OcrProfile profile_ = ocr::OcrProfile::Tiny;
    canvas::OcrTaskSlot<PendingRecognition> slot_;
    SharedClickTrace trace_;
    SharedClickTrace presenting_;
};

}  // namespace brivanta::capture_view
