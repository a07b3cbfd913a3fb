#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "recording/audio_input_check.hpp"

// The window's hold on the audio input check: the running or finished check, whether its stop
// was asked for, and whether a recording's start waits until the check has let the devices go.
namespace brivanta::recording_window {

using InputCheckStarter = std::function<core::Result<std::unique_ptr<recording::AudioInputCheck>>(
    std::vector<recording::AudioSourceKind>, recording::EndpointSelection, recording::EndpointSelection)>;

// The check over the sound server.
InputCheckStarter system_input_check_starter();

class RecordingInputCheck {
public:
    bool present() const { return check_ != nullptr; }
    // A stop was asked for and the check has not ended yet.
    bool stopping() const { return stopping_; }
    // A recording starts as soon as the check has ended.
    bool start_waits() const { return start_after_release_; }
    // The check's thread has ended (it keeps its last statuses).
    bool finished() const;
    // The sources the check was started on, system sound first.
    const std::vector<recording::AudioSourceKind>& requested() const { return requested_; }
    std::optional<recording::AudioInputCheckSnapshot> snapshot() const;

    // Replaces any earlier check.
    core::Result<void> start(const InputCheckStarter& starter, std::vector<recording::AudioSourceKind> sources,
                             recording::EndpointSelection system_output, recording::EndpointSelection microphone_input);
    // Asks a present check to stop; a second request does nothing more.
    void stop();
    void drop();
    // Stops the check and lets the recording start once it has ended.
    void stop_then_start();
    void cancel_start_wait() { start_after_release_ = false; }
    // The tick: once a stopped check has ended, its stop is over; true when a start waited on it.
    bool collect_release();

private:
    std::unique_ptr<recording::AudioInputCheck> check_;
    std::vector<recording::AudioSourceKind> requested_;
    bool stopping_ = false;
    bool start_after_release_ = false;
};

}  // namespace brivanta::recording_window
