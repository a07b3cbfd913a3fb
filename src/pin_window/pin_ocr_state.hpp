#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/cancel_token.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/recognition_layout.hpp"
#include "ocr/table/grid.hpp"
#include "ocr/text_layer.hpp"
#include "ui/window.hpp"

// What a pin keeps of its text recognition: the running job's record, the installed result with
// its text layer and selection, the caches that copying paragraphs and tables reads, and the
// generation that tells a late result from a current one. UI thread only; the worker holds
// nothing of it but the cancel token.
namespace brivanta::pin_window {

// The content a recognition belongs to. Any difference means the pin shows something else now.
struct PinOcrSignature {
    bool session = false;
    // The annotation document's revision (0 without a session).
    std::uint64_t revision = 0;
    // The pin's shown image, by identity.
    const void* image = nullptr;
    // The annotation session's identity and generation (zero without one).
    std::uint32_t entity_id = 0;
    std::uint32_t entity_generation = 0;
    bool crop = false;
    std::int32_t crop_x = 0, crop_y = 0, crop_width = 0, crop_height = 0;
    std::uint8_t annotations_visible = 0;
};

// Field by field; the session ids count as equal when both are zero or both non-zero and equal
// with equal generations; crop rectangles are compared only when both carry one.
bool same_pin_ocr_signature(const PinOcrSignature& a, const PinOcrSignature& b);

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

struct PinOcrState {
    std::optional<PinOcrTask> task;
    std::optional<PinOcrResult> installed;
    bool text_selection_on = false;
    std::optional<ocr::TextLayerRange> selection;
    bool selection_visible = true;
    bool tools_shown = false;
    std::optional<ocr::TextLayerSelection> keyboard;
    // The anchor of a text-selection drag under way.
    std::optional<std::uint64_t> drag_anchor;
    // The window holds the pointer for that drag.
    bool drag_capture = false;
    // The pointer is over a recognised glyph.
    bool pointer_on_text = false;
    std::optional<PinParagraphCache> paragraphs;
    std::optional<PinTableCache> table;
    // The next mark's colour (0xRRGGBB), when one was chosen.
    std::optional<std::uint32_t> mark_colour;
    // When the running job's progress display started.
    std::optional<std::chrono::steady_clock::time_point> progress_start;
    // Adds 1 at every reset, staying at the maximum once there.
    std::uint64_t generation = 0;
    // Ends a text drag of the installed result when the pin loses the focus (pin_ocr_blur).
    ui::Subscription blur_watch;
};

// Cancels a running job, clears result, layer, selection, drag and caches, adds 1 to the
// generation and turns text selection off. The chosen mark colour stays.
void reset_pin_ocr_state(PinOcrState& state);

// Registers a new job; any running one is cancelled first. Returns the job's record.
const PinOcrTask& register_pin_ocr_task(PinOcrState& state, const PinOcrSignature& signature);

// What a finished job's completion finds.
enum class PinTaskVerdict : std::uint8_t {
    // No record, or the record of another job: drop the result silently.
    foreign,
    // The content or the generation changed since the job started.
    stale,
    current,
};

// Takes the task record out of the state and judges the completion of `job`, started at
// `job_generation`, against the content now.
PinTaskVerdict take_pin_recognition_task(PinOcrState& state, const PinOcrSignature& now, const void* job,
                                         std::uint64_t job_generation);

// Drops a running job or an installed result that no longer belongs to the content. True when a
// running job was dropped (the caller tells the user the content changed).
bool check_pin_ocr_content_unchanged(PinOcrState& state, const PinOcrSignature& now);

// The installed result when it belongs to the content now.
const PinOcrResult* current_pin_ocr_result(const PinOcrState& state, const PinOcrSignature& now);

// Text selection is on, a layer exists and a selection range is set.
bool has_pin_text_selection(const PinOcrState& state);

// The selected text while text selection is on and a selection exists.
std::optional<std::string> selected_pin_text(const PinOcrState& state);

} // namespace brivanta::pin_window
