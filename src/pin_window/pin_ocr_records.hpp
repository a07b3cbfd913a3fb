#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/cancel_token.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/recognition_layout.hpp"
#include "ocr/table/grid.hpp"
#include "ocr/text_layer.hpp"
#include "pin_window/pin_ocr_signature.hpp"

// The plain records of a pin's text recognition: the running job, the installed result and the
// caches made from it. The state that holds them is state/pin_ocr_state.
namespace brivanta::pin_window {

// Where the installed result came from.
enum class PinOcrSource : std::uint8_t { local_text = 1, qr = 2, text_pin = 3 };

// The one running recognition of a pin.
struct PinOcrTask {
    PinOcrSignature signature;
    // Allocated per job and also held by its completion: a completion whose job is not this one
    // belongs to a job that was replaced.
    std::shared_ptr<const int> job;
    std::uint64_t generation = 0;
    core::CancelSource token;
};

// The copy layout of the installed result, kept for joining lines into paragraphs.
struct PinParagraphCache {
    PinOcrSignature signature;
    std::uint64_t generation = 0;
    std::string text;
    ocr::OcrTextLayout layout;
};

// The table found with the installed result (table recognition only).
struct PinTableCache {
    PinOcrSignature signature;
    std::uint64_t generation = 0;
    std::string text;
    std::optional<std::string> table_text;
    std::optional<ocr::TableGrid> grid;
};

struct PinOcrResult {
    std::shared_ptr<const ocr::OcrResult> result;
    PinOcrSource source = PinOcrSource::local_text;
    PinOcrSignature signature;
    // None when the result's text is not its lines joined (nothing to select then).
    std::shared_ptr<const ocr::OcrTextLayer> layer;
};

// What a finished job's completion finds.
enum class PinTaskVerdict : std::uint8_t {
    // No record, or the record of another job: drop the result silently.
    foreign,
    // The content or the generation changed since the job started.
    stale,
    current,
};

} // namespace brivanta::pin_window
