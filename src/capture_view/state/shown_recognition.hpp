#pragma once

#include <optional>
#include <utility>

#include "capture_view/state/ocr_state.hpp"

// The recognition the view shows: the result installed with its text layer and panel, from its
// installation until it is closed or replaced. A recognition that runs meanwhile is the
// recognition part's (`running_recognition`).
namespace brivanta::capture_view {

class ShownRecognition {
public:
    // None while no result is shown.
    const CaptureOcrState* ocr() const { return ocr_ ? &*ocr_ : nullptr; }
    CaptureOcrState* ocr() { return ocr_ ? &*ocr_ : nullptr; }
    void install(CaptureOcrState state) { ocr_ = std::move(state); }
    void close() { ocr_.reset(); }

private:
    std::optional<CaptureOcrState> ocr_;
};

}  // namespace brivanta::capture_view
