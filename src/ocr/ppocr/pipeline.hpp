#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/ppocr/detection.hpp"
#include "ocr/ppocr/recognizer.hpp"
#include "ocr/ppocr/runtime.hpp"

namespace brivanta::ocr::ppocr {

struct LineModels {
    const OcrSession* classification = nullptr;
    const OcrSession* recognition = nullptr;
    LineModelShape shape;
    // How many lines are read side by side (the engine's thread count). A session runs concurrent
    // calls safely, and one line keeps the runtime's own threads only partly busy: its inputs are
    // small.
    int threads = 1;
};

// A view of BGRA pixels; the caller keeps them alive for the call.
struct BgraView {
    const std::uint8_t* pixels = nullptr;
    std::size_t byte_length = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Where a piece of a line lies along it, as fractions 0..1 of the line in reading order.
struct LineSection {
    double start;
    double end;
};
LineSection piece_section(const WordPiece& piece, const LineReading& reading);

// One recognition pass over detected boxes in reading order: lines that read well, cut into words,
// placed back in the image, with duplicate lines merged; with the lowest score of the kept lines
// (0 without lines).
struct RecognitionPass {
    OcrResult result;
    float lowest_score = 0;
    std::size_t kept_boxes = 0;              // boxes that became lines
    std::vector<std::size_t> rejected_boxes; // boxes whose reading was too weak
};
core::Result<RecognitionPass>
recognize_boxes(const LineModels& models, const OcrRunOptions& options, const OcrRgbImage& image,
                const std::vector<DetectedBox>& boxes, const std::vector<std::string>& dictionary,
                const core::CancelToken& token);

struct LocalModels {
    const OcrSession* detection = nullptr;
    DetectionNormalisation normalisation;
    LineModels lines;
    // Threads that share the call's own pixel work (the engine's thread count).
    int threads = 1;
};

core::Result<OcrResult> run_local_recognition(const LocalModels& models,
                                              const OcrRunOptions& options, const BgraView& image,
                                              const std::vector<std::string>& dictionary,
                                              const core::CancelToken& token);

core::Result<std::vector<DetectedBox>>
detect_text_only(const OcrSession& detection, const DetectionNormalisation& normalisation,
                 const OcrRunOptions& options, const BgraView& image,
                 const core::CancelToken& token, int threads);

// Drops line details past the budgets: all of them once the text passes 1 MiB, else any detail
// that would take the running character or grapheme totals past 32,768.
void trim_line_details(OcrResult& result);

// Whether a result keeps the promises every consumer relies on (texts, boxes, unions, indices).
bool result_satisfies_source_contract(const OcrResult& result, std::uint32_t width,
                                      std::uint32_t height);
// The stricter promise a single-line reading must keep before it replaces the full road.
bool single_line_result_is_sound(const OcrResult& result, std::uint32_t width,
                                 std::uint32_t height);

} // namespace brivanta::ocr::ppocr
