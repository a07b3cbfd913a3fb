/*
 * Keeps the one running job and the installed result in step with what the pin shows. Signature
 * and generation bind a job to the state; a reset raises the generation, so work begun earlier no
 * longer counts as current.
 */
#include "pin_window/pin_ocr_state.hpp"

#include <limits>

#include "ocr/ocr_error.hpp"

namespace brivanta::pin_window {

void reset_pin_ocr_state(PinOcrState& state) {
    // Job and retry are cancelled first, as the assignment below discards their handles. Only the
    // mark colour and the generation outlive the reset.
    if (state.task) state.task->token.cancel_and_drop();
    if (state.retry) ocr::cancel_local_retry_slot(state.retry->slot);
    const auto colour = state.mark_colour;
    const std::uint64_t generation = state.generation;
    state = PinOcrState{};
    state.mark_colour = colour;
    // Stops at the maximum, since wrapping to 0 would repeat old generations.
    state.generation = generation == std::numeric_limits<std::uint64_t>::max() ? generation : generation + 1;
}

// The returned reference points into the state and lasts until the task is replaced, taken or
// reset.
const PinOcrTask& register_pin_ocr_task(PinOcrState& state, const PinOcrSignature& signature) {
    if (state.task) state.task->token.cancel_and_drop();
    state.task = PinOcrTask{signature, std::make_shared<const int>(0), state.generation,
                            core::CancelSource(ocr::ocr_cancel_messages())};
    return *state.task;
}

PinTaskVerdict take_pin_recognition_task(PinOcrState& state, const PinOcrSignature& now, const void* job,
                                         std::uint64_t job_generation) {
    // A foreign completion leaves the running task registered; a stale or current one removes it.
    if (!state.task || state.task->job.get() != job) return PinTaskVerdict::foreign;
    const PinOcrTask task = std::move(*state.task);
    state.task.reset();
    if (!same_pin_ocr_signature(task.signature, now) || task.generation != state.generation ||
        job_generation != state.generation) {
        return PinTaskVerdict::stale;
    }
    return PinTaskVerdict::current;
}

bool check_pin_ocr_content_unchanged(PinOcrState& state, const PinOcrSignature& now) {
    bool dropped_job = false;
    if (state.task && (!same_pin_ocr_signature(state.task->signature, now) || state.task->generation != state.generation)) {
        reset_pin_ocr_state(state);
        dropped_job = true;
    }
    // After a reset above nothing is installed, so this cannot reset twice.
    if (state.installed && !same_pin_ocr_signature(state.installed->signature, now)) reset_pin_ocr_state(state);
    return dropped_job;
}

const PinOcrResult* current_pin_ocr_result(const PinOcrState& state, const PinOcrSignature& now) {
    if (!state.installed || !same_pin_ocr_signature(state.installed->signature, now)) return nullptr;
    return &*state.installed;
}

bool has_pin_text_selection(const PinOcrState& state) {
    return state.text_selection_on && state.installed && state.installed->layer && state.selection.has_value();
}

std::optional<std::string> selected_pin_text(const PinOcrState& state) {
    if (!has_pin_text_selection(state)) return std::nullopt;
    const auto checked = checked_text_selection_range(*state.installed->layer, *state.selection);
    if (!checked) return std::nullopt;
    // The range is half-open: start 3 and end 7 give 4 bytes from offset 3.
    return state.installed->layer->text.substr(checked->start, checked->end - checked->start);
}

} // namespace brivanta::pin_window
