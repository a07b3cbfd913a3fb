#pragma once

#include <functional>

#include "capture_view/capture_view.hpp"
#include "core/error.hpp"
#include "ocr/ocr_result.hpp"

// Recognition of the capture's selection: the pixels of the output area are read on a worker and
// the result comes back to the UI thread.
namespace brivanta::capture_view {

enum class RecognitionKind { Text, Table };

// Starts recognising the selection (a running one is replaced); `on_result` runs on the UI
// thread with the view, unless the view is gone or the recognition was replaced meanwhile.
void start_capture_recognition(CaptureView& view, RecognitionKind kind,
                               std::function<void(CaptureView&, core::Result<ocr::OcrResult>)> on_result);

}  // namespace brivanta::capture_view
