#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/cancel_token.hpp"
#include "ocr/marks/text_mark_session.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/recognition_layout.hpp"
#include "ocr/table/grid.hpp"
#include "ocr/text_layer.hpp"
#include "pin_window/pin_find_state.hpp"
#include "pin_window/pin_ocr_signature.hpp"
#include "pin_window/pin_retry_state.hpp"
#include "pin_window/pin_sensitive_state.hpp"
#include "ui/window.hpp"

// What a pin keeps of its text recognition: the running job's record, the installed result with
// its text layer and selection, the caches that copying paragraphs and tables reads, and the
// generation that tells a late result from a current one. UI thread only; the worker holds
// nothing of it but the cancel token.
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
    // The open find bar (pin_ocr_find) and the cell its clicks travel through. A reset makes a
    // new cell, so clicks on bars drawn before can never be taken.
    std::optional<PinFindBar> find;
    std::shared_ptr<PinFindCell> find_cell = std::make_shared<PinFindCell>();
    // The marks the find bar and the mark buttons made over the installed result.
    ocr::TextMarkSession marks;
    // The open sensitive-text review (pin_ocr_sensitive) and its panel's cell.
    std::optional<PinSensitiveReview> sensitive;
    std::shared_ptr<PinSensitiveCell> sensitive_cell = std::make_shared<PinSensitiveCell>();
    // The local line retry of the installed result (pin_ocr_local_retry); dropping it cancels a
    // running job.
    std::optional<PinLocalRetryState> retry;
};

// Cancels a running job, clears result, layer, selection, drag, caches, the find bar and the
// sensitive review with their cells, adds 1 to the generation and turns text selection off. The
// chosen mark colour stays.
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
