/*
 * Holds one audio input check and lets a recording's start wait until that check has ended.
 * `stop_then_start` requests the stop and notes the wait; `collect_release` must then be polled,
 * and reports the release once.
 */
#include "recording_window/recording_input_check.hpp"

namespace brivanta::recording_window {

InputCheckStarter system_input_check_starter() {
    return [](std::vector<recording::AudioSourceKind> sources, recording::EndpointSelection system_output,
              recording::EndpointSelection microphone_input) {
        return recording::AudioInputCheck::start(std::move(sources), std::move(system_output), std::move(microphone_input));
    };
}

bool RecordingInputCheck::finished() const { return check_ && check_->snapshot().ended; }

std::optional<recording::AudioInputCheckSnapshot> RecordingInputCheck::snapshot() const {
    if (!check_) return std::nullopt;
    return check_->snapshot();
}

core::Result<void> RecordingInputCheck::start(const InputCheckStarter& starter, std::vector<recording::AudioSourceKind> sources,
                                              recording::EndpointSelection system_output,
                                              recording::EndpointSelection microphone_input) {
    // The starter gets a copy of `sources`, because the original is moved into `requested_` below.
    BRIVANTA_TRY(auto check, starter(sources, std::move(system_output), std::move(microphone_input)));
    check_ = std::move(check);
    requested_ = std::move(sources);
    stopping_ = false;
    return core::ok();
}

void RecordingInputCheck::stop() {
    if (!check_) return;
    check_->stop();
    stopping_ = true;
}

void RecordingInputCheck::drop() {
    check_.reset();
    requested_.clear();
    stopping_ = false;
    start_after_release_ = false;
}

void RecordingInputCheck::stop_then_start() {
    stop();
    // Without a check there is no end to wait for, so the flag stays false and `collect_release`
    // would not report a start.
    start_after_release_ = check_ != nullptr;
}

bool RecordingInputCheck::collect_release() {
    // A check that ended without a stop request is not reported. `check_` is kept, so its last
    // snapshot stays readable until `drop` or a new start.
    if (!stopping_ || !finished()) return false;
    stopping_ = false;
    const bool start = start_after_release_;
    start_after_release_ = false;
    return start;
}

}  // namespace brivanta::recording_window
