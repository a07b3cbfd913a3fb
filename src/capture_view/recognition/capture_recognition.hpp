#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas/text_result/capture_ocr_task.hpp"
#include "capture_view/recognition/ocr_click_trace.hpp"
#include "core/bilingual_text.hpp"
#include "core/environment.hpp"
#include "core/error.hpp"
#include "image/pixel_rect.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"

// The capture window's recognition job: the pixels of the selection go to a worker, the window
// keeps drawing meanwhile, and the result comes back on the UI thread only while it still belongs
// to what the window shows. A window that closed never receives one.
namespace brivanta::capture_view {

struct CaptureView;
class CaptureHost;

enum class RecognitionKind { Text, Table };

// What a worker hands back: the recognised text and, for a table job, the table it found.
struct RecognitionFound {
    ocr::OcrResult result;
    std::optional<ocr::TableGrid> table;
    std::optional<std::vector<std::uint64_t>> table_lines;
    std::optional<core::BilingualText> note;
};
using RecognitionOutcome = core::Result<RecognitionFound>;
using RecognitionReceipt = std::function<void(CaptureView&, CaptureHost&, RecognitionOutcome)>;
// The window's side: runs `work` off the UI thread and hands its outcome to `receipt` on the UI
// thread with the view, never once the window has closed.
using RecognitionWorker = std::function<void(std::function<RecognitionOutcome()> work, RecognitionReceipt receipt)>;

// What the recognised pixels were: the area, the frozen image and the annotations at the start.
struct RecognitionStamp {
    image::PixelRect area;
    std::uint64_t source_stamp = 0;
    std::uint64_t document_stamp = 0;
    friend bool operator==(const RecognitionStamp&, const RecognitionStamp&) = default;
};

struct PendingRecognition {
    RecognitionKind kind = RecognitionKind::Text;
    RecognitionStamp stamp;
};

// The view's part that owns its recognitions: the worker the window lent it, the engine's
// environment and profile, the slot of the one running request and its click trace. A copy of the
// view takes the means but no running request: that stays the original's to receive.
struct CaptureRecognition {
    CaptureRecognition() = default;
    CaptureRecognition(const CaptureRecognition& other)
        : worker(other.worker), environment(other.environment), profile(other.profile) {}
    CaptureRecognition(CaptureRecognition&&) = default;
    // A view is built once and stays where it is; replacing one would orphan its request.
    CaptureRecognition& operator=(const CaptureRecognition&) = delete;
    CaptureRecognition& operator=(CaptureRecognition&&) = delete;

    RecognitionWorker worker;
    core::Environment environment;
    ocr::OcrProfile profile = ocr::OcrProfile::Tiny;
    // Destroying the slot cancels a request still running.
    canvas::OcrTaskSlot<PendingRecognition> slot;
    SharedClickTrace trace;
    // The trace of the last result handed to the window: it follows that result to the screen.
    SharedClickTrace presenting;
};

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
