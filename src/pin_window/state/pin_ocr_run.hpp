#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "pin_window/pin_ocr_records.hpp"

// The pin's one running recognition and when its progress display started. The worker holds
// nothing of it but the cancel token.
namespace brivanta::pin_window {

class PinOcrRun {
public:
    using Clock = std::chrono::steady_clock;

    const std::optional<PinOcrTask>& task() const { return task_; }
    bool running() const { return task_.has_value(); }

    // Registers a new job started at `generation`; a running one is cancelled first.
    const PinOcrTask& start(const PinOcrSignature& signature, std::uint64_t generation);
    // Takes the record out, as a completion does.
    std::optional<PinOcrTask> take() { return std::exchange(task_, std::nullopt); }
    // Cancels a running job and forgets its record.
    void cancel();

    const std::optional<Clock::time_point>& progress_start() const { return progress_start_; }
    void start_progress(Clock::time_point at) { progress_start_ = at; }
    void stop_progress() { progress_start_.reset(); }

private:
    std::optional<PinOcrTask> task_;
    std::optional<Clock::time_point> progress_start_;
};

}  // namespace brivanta::pin_window
