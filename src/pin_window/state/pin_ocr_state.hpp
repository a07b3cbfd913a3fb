#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pin_window/pin_ocr_records.hpp"
#include "pin_window/state/pin_ocr_install.hpp"
#include "pin_window/state/pin_ocr_run.hpp"
#include "pin_window/state/pin_ocr_panels.hpp"
#include "pin_window/state/pin_text_selection.hpp"

// What a pin keeps of its text recognition: the running job, the installed result, the selection
// on its text, the panels working on it, and the generation that tells a late result from a
// current one. UI thread only.
namespace brivanta::pin_window {

class PinOcrState {
public:
    explicit PinOcrState(std::uint64_t generation = 0) : generation_(generation) {}

    PinOcrRun& job() { return job_; }
    const PinOcrRun& job() const { return job_; }
    PinOcrInstall& result() { return result_; }
    const PinOcrInstall& result() const { return result_; }
    PinTextSelection& text() { return text_; }
    const PinTextSelection& text() const { return text_; }
    PinOcrPanels& panels() { return panels_; }
    const PinOcrPanels& panels() const { return panels_; }

    // Adds 1 at every reset, staying at the maximum once there.
    std::uint64_t generation() const { return generation_; }
    // Results, caches and panels made before are no longer current.
    void advance_generation();

    // Cancels a running job and a line retry, clears result, selection, drag, caches, the find
    // bar and the sensitive review with their cells, advances the generation and turns text
    // selection off. The chosen mark colour stays.
    void reset();

    // Registers a new job at the current generation; any running one is cancelled first.
    const PinOcrTask& register_task(const PinOcrSignature& signature) { return job_.start(signature, generation_); }

    // Takes the task record out and judges the completion of `job`, started at `job_generation`,
    // against the content now.
    PinTaskVerdict take_task(const PinOcrSignature& now, const void* job, std::uint64_t job_generation);

    // Drops a running job or an installed result that no longer belongs to the content. True when
    // a running job was dropped (the caller tells the user the content changed).
    bool check_content_unchanged(const PinOcrSignature& now);

    // The installed result when it belongs to the content now.
    const PinOcrResult* current_result(const PinOcrSignature& now) const;

    // Text selection is on, a layer exists and a selection range is set.
    bool has_text_selection() const;

    // The selected text while text selection is on and a selection exists.
    std::optional<std::string> selected_text() const;

private:
    PinOcrRun job_;
    PinOcrInstall result_;
    PinTextSelection text_;
    PinOcrPanels panels_;
    std::uint64_t generation_ = 0;
};

}  // namespace brivanta::pin_window
