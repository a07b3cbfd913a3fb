#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "capture_view/recognition/recognition_request.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "ocr/ocr_result.hpp"

// The capture window's recognition job: the pixels of the selection go to a worker, the window
// keeps drawing meanwhile, and the result comes back on the UI thread only while it still belongs
// to what the window shows. A window that closed never receives one.
namespace brivanta::capture_view {

struct CaptureView;

// Recognises the selection's pixels (annotations included) on a worker and calls `on_result` on the
// UI thread, never after the view closed; the status line says what runs meanwhile. A request
// started while one runs replaces it. Without a usable selection the status line says why and
// nothing starts.
void start_capture_recognition(CaptureView& view, RecognitionKind kind,
                               std::function<void(CaptureView&, core::Result<ocr::OcrResult>)> on_result);

// The same with the whole outcome (the table a table job found) and the host, for the window's own
// steps. False when nothing started (the status line says why).
bool start_recognition_job(CaptureView& view, RecognitionKind kind, RecognitionReceipt receipt);

// Whether a recognition runs, and which.
std::optional<RecognitionKind> running_recognition(const CaptureView& view);

// The click trace's note that the scan overlay of the running recognition was painted.
void trace_recognition_scan_paint(const CaptureView& view, std::uint64_t present_serial);

// Cancels a running recognition: its worker stops at its next check and its result is dropped.
void cancel_capture_recognition(CaptureView& view, const std::string& reason);

// "正在本机识别文字…" / "Recognizing text locally…", or the table's text.
core::BilingualText recognition_progress_text(RecognitionKind kind);

}  // namespace brivanta::capture_view
