/*
 * Keeps a pin's recognition job, result and selection in step with its content. A job is recorded
 * with a content signature and a generation, and its completion counts as current only if both
 * still match. A reset replaces the parts and advances the generation, so late completions can be
 * told apart.
 */
#include "pin_window/state/pin_ocr_state.hpp"

#include <limits>

#include "ocr/ocr_error.hpp"

namespace brivanta::pin_window {

const PinOcrTask& PinOcrRun::start(const PinOcrSignature& signature, std::uint64_t generation) {
    if (task_) task_->token.cancel_and_drop();
    // The address of this int, not its value, identifies the run when take_task compares jobs.
    task_ = PinOcrTask{signature, std::make_shared<const int>(0), generation,
                       core::CancelSource(ocr::ocr_cancel_messages())};
    return *task_;
}

void PinOcrRun::cancel() {
    if (task_) task_->token.cancel_and_drop();
    task_.reset();
}

void PinOcrState::advance_generation() {
    // Wrapping to 0 could make an old generation match again, so the counter stops at its maximum.
    if (generation_ != std::numeric_limits<std::uint64_t>::max()) ++generation_;
}

void PinOcrState::reset() {
    // Running work is cancelled while its records still exist; the assignments below discard them.
    job_.cancel();
    if (auto* retry = panels_.retry()) ocr::cancel_local_retry_slot(retry->slot);
    const auto colour = panels_.mark_colour();
    job_ = {};
    result_ = {};
    text_ = {};
    panels_ = {};
    if (colour) panels_.choose_mark_colour(*colour);
    advance_generation();
}

PinTaskVerdict PinOcrState::take_task(const PinOcrSignature& now, const void* job, std::uint64_t job_generation) {
    // A foreign completion leaves the record in place for the job that owns it.
    if (!job_.task() || job_.task()->job.get() != job) return PinTaskVerdict::foreign;
    // From here the record is gone even when the verdict is stale, so the job no longer counts as
    // running.
    const PinOcrTask task = std::move(*job_.take());
    if (!same_pin_ocr_signature(task.signature, now) || task.generation != generation_ ||
        job_generation != generation_) {
        return PinTaskVerdict::stale;
    }
    return PinTaskVerdict::current;
}

bool PinOcrState::check_content_unchanged(const PinOcrSignature& now) {
    bool dropped_job = false;
    const auto& task = job_.task();
    if (task && (!same_pin_ocr_signature(task->signature, now) || task->generation != generation_)) {
        reset();
        dropped_job = true;
    }
    const auto& installed = result_.installed();
    // After the reset above, nothing is installed and this one is skipped. Dropping only a result
    // leaves the return value false.
    if (installed && !same_pin_ocr_signature(installed->signature, now)) reset();
    return dropped_job;
}

const PinOcrResult* PinOcrState::current_result(const PinOcrSignature& now) const {
    const auto& installed = result_.installed();
    if (!installed || !same_pin_ocr_signature(installed->signature, now)) return nullptr;
    return &*installed;
}

bool PinOcrState::has_text_selection() const {
    const auto& installed = result_.installed();
    return text_.on() && installed && installed->layer && text_.range().has_value();
}

std::optional<std::string> PinOcrState::selected_text() const {
    if (!has_text_selection()) return std::nullopt;
    const auto& layer = *result_.installed()->layer;
    // The range is checked against the layer before cutting. substr takes a length, so 3 to 8
    // copies 5 bytes.
    const auto checked = checked_text_selection_range(layer, *text_.range());
    if (!checked) return std::nullopt;
    return layer.text.substr(checked->start, checked->end - checked->start);
}

} // namespace brivanta::pin_window
