#pragma once
// The check of the chosen sound inputs before a recording: the ticked sources are captured without
// being played or kept, and every 50 ms their statuses (device, state, level of the last packet)
// are published for the recording window to show. The window only reads the shared state.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "core/named_thread.hpp"
#include "recording/pulse_audio_capture.hpp"

namespace brivanta::recording {

// What the window renders: a copy of the shared state.
struct AudioInputCheckSnapshot {
    std::vector<AudioSourceStatus> sources;        // in the order of the checked sources
    std::vector<core::BilingualText> start_notes;  // what the capture's start said about its sources
    std::optional<core::BilingualText> failure;    // the capture could not start
    std::uint64_t revision = 0;                    // +1 on every update
    bool starting = true;                          // until the first statuses or the failure arrive
    bool ended = false;                            // the check's thread has finished
};

class AudioInputCheck {
public:
    // Starts thread "brivanta-audio-input-check" on `sources` (system sound first, then the
    // microphone) with the two stored choices; `woken` is called on that thread when it ends.
    static core::Result<std::unique_ptr<AudioInputCheck>> start(std::vector<AudioSourceKind> sources,
                                                                 EndpointSelection system_output,
                                                                 EndpointSelection microphone_input,
                                                                 std::function<void()> woken = {});
    ~AudioInputCheck();
    AudioInputCheck(const AudioInputCheck&) = delete;
    AudioInputCheck& operator=(const AudioInputCheck&) = delete;

    // Asks the thread to stop; the last statuses stay readable. Later calls do nothing.
    void stop();
    AudioInputCheckSnapshot snapshot() const;

    struct Shared;

private:
    explicit AudioInputCheck(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    std::shared_ptr<Shared> shared_;
    core::NamedThread thread_;
};

}  // namespace brivanta::recording
