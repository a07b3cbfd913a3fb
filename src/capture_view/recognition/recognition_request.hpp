#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "image/pixel_rect.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"

// What a recognition of the capture window asks for and hands back, and the worker that runs it.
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

}  // namespace brivanta::capture_view
